// Engine-internal header.
// Where a drawing of plain colours changes: the pixels at which two drawings of a shape (before
// and after it moved, turned, morphed or was replaced) cover differently, fill by fill and line
// by line, computed with the painter's own edges and coverage. Over those pixels alone the two
// drawings can differ; a shape painted with gradients or images changes wherever it lies.
#pragma once

#include <cstdint>
#include <vector>

#include "player/frame_buffer.h"
#include "player/model/model.h"
#include "player/raster/coverage.h"
#include "player/raster/geometry.h"

namespace ws::player::raster {

class CoverageDiff {
 public:
  // Whether the two can be compared: every fill is a plain colour (the same colour paints the
  // same wherever it lands), and the lines are the same in number and colour.
  static bool Comparable(const Shape& before, const Shape& after);

  // Appends to `out`, as rectangles one row high, every pixel of `box` at which `before` drawn
  // through `mb` and `after` drawn through `ma` (either may be null: nothing drawn) differ in
  // the coverage of any colour of their fills or of any of their lines.
  void Append(const Shape* before, const Matrix& mb, const Shape* after, const Matrix& ma,
              const IntRect& box, bool antialias, std::vector<IntRect>& out);

 private:
  struct Side {
    Rasterizer rast;
    std::vector<uint8_t> cov;  // slots x box width, zero outside the cells of the row
  };
  // Coverage of the fills of `shape`, one slot per colour.
  void AddFills(Side& side, const Shape* shape, const Matrix& m);
  void AddLine(Side& side, const Shape* shape, const Matrix& m, size_t line);
  // The coverage of row y into side.cov (slot-major); the touched columns widen [lo, hi).
  void RowCoverage(Side& side, int y, bool by_slot, int& lo, int& hi);
  // Compares the rows of both sides: per slot (fills), or as one plane (a line's pieces).
  void CompareRows(int slots, bool by_slot, std::vector<IntRect>& out);

  IntRect box_;
  bool antialias_ = true;
  std::vector<uint32_t> colors_;  // the colour of each slot
  std::vector<PointD> pts_;
  std::vector<Span> spans_;
  std::vector<uint8_t> mask_;
  Side a_, b_;
};

}  // namespace ws::player::raster
