// Pixels that a platform lends the player to draw into when it cannot lend the shown image
// itself: one buffer of the player's size, or of the part of it that the player paints. Nothing
// writes it before the player's first full redraw; on Linux its pages come in one step, large pages
// where the system allows them, rather than by one fault per page while the first frame is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "gfx/frame_buffer.h"

namespace ws::platform {

class Surface {
 public:
  Surface() = default;
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // A buffer of width x height pixels (sizes below one count as none); true when it is new
  // and its contents undefined, false when it holds what was drawn into it before.
  bool Reserve(int width, int height) { return Reserve(gfx::IntRect{0, 0, width, height}); }
  // The same for the part `area` of a larger view: the buffer's frame holds the view's pixels
  // from (area.x0, area.y0) on. Moved to another part, it holds nothing of it.
  bool Reserve(const gfx::IntRect& area);
  gfx::FrameBuffer& frame() { return frame_; }
  const gfx::FrameBuffer& frame() const { return frame_; }

 private:
  void Free();

  void* memory_ = nullptr;
  size_t bytes_ = 0;
  gfx::FrameBuffer frame_;
};

// The part of a window of `whole` (its pixels) that a platform lends the one who draws into it
// (a child window, a hack): where it has one background colour and says where it paints
// anything else (`painted`), that part within `whole`, when some of it is; else all of it.
inline gfx::IntRect LentPart(const gfx::IntRect& whole, const std::optional<uint32_t>& background,
                             const std::optional<gfx::IntRect>& painted) {
  if (!background || !painted) return whole;
  const gfx::IntRect part = gfx::Intersect(*painted, whole);
  return part.Empty() ? whole : part;
}

// Asks the system to back `bytes` at `memory` with pages now, in one step, rather than on first
// touch, one fault a page. Where it cannot, the pages come on first touch as usual.
void PreparePages(void* memory, size_t bytes);
// PreparePages, then one write to each page of `bytes` at `memory` (page-aligned), of the byte
// it holds: on some virtual machines the first write to a page costs nearly as much again as
// its fault. What the memory holds stays as it was.
void ReadyPages(void* memory, size_t bytes);

}  // namespace ws::platform
