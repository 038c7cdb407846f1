// Engine-internal header.
// The painting work of one frame, or of one backdrop, held to its budget while it lives: the
// budget grows with the pixels it may paint (player/budgets.h), the painter stops at its limit,
// and afterwards it tells what was used and whether a budget cut the drawing short.
#pragma once

#include <cstdint>

#include "player/budgets.h"
#include "player/raster/painter.h"

namespace ws::player {

class FrameWork {
 public:
  FrameWork(Painter& painter, int64_t pixels)
      : painter_(painter),
        start_(painter.Work()),
        shapes_cut_before_(painter.ShapesCut()),
        budget_(budget::FrameWork(static_cast<uint64_t>(pixels > 0 ? pixels : 0))) {
    painter_.SetWorkLimit(limit());
  }
  ~FrameWork() { painter_.SetWorkLimit(UINT64_MAX); }
  FrameWork(const FrameWork&) = delete;
  FrameWork& operator=(const FrameWork&) = delete;

  uint64_t budget() const { return budget_; }
  // The painter's work count at which the drawing stops.
  uint64_t limit() const { return start_ + budget_; }
  uint64_t used() const { return painter_.Work() - start_; }
  // The work budget ran out: not everything was drawn.
  bool ran_out() const { return used() >= budget_; }
  // A shape needed more coverage cells than its budget allows, and was left out.
  bool shapes_cut() const { return painter_.ShapesCut() != shapes_cut_before_; }

 private:
  Painter& painter_;
  uint64_t start_;
  uint64_t shapes_cut_before_;
  uint64_t budget_;
};

}  // namespace ws::player
