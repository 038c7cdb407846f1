// Pixels and rectangles: the one vocabulary that the painters, the engine and the platforms
// share. Nothing here knows a movie or an operating system.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ws::gfx {

// Half-open pixel rectangle [x0, x1) x [y0, y1).
struct IntRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
  // The number of pixels; 0 when empty.
  int64_t Area() const { return Empty() ? 0 : int64_t{Width()} * Height(); }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

// The pixels in both (an empty rectangle, possibly with its corners crossed, when none are).
inline IntRect Intersect(const IntRect& a, const IntRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
// The smallest rectangle holding both; an empty one adds nothing.
inline IntRect Union(const IntRect& a, const IntRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Whether every pixel of `inner` lies in `outer` (an empty `inner` always does).
inline bool Contains(const IntRect& outer, const IntRect& inner) {
  return inner.Empty() || (outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 &&
                           inner.y1 <= outer.y1);
}
// Calls use(part) for each rectangle of `r` less `hole` (at most four: the rows above the hole,
// the rows below it, and left and right of it in between).
template <typename Use>
inline void ForEachPartOutside(const IntRect& r, const IntRect& hole, Use&& use) {
  if (r.Empty()) return;
  const IntRect h = Intersect(r, hole);
  if (h.Empty()) {
    use(r);
    return;
  }
  const IntRect parts[4] = {{r.x0, r.y0, r.x1, h.y0},
                            {r.x0, h.y1, r.x1, r.y1},
                            {r.x0, h.y0, h.x0, h.y1},
                            {h.x1, h.y0, r.x1, h.y1}};
  for (const IntRect& part : parts)
    if (!part.Empty()) use(part);
}

// Whether the point (x, y), in pixels with fractions, lies in `r`.
inline bool Contains(const IntRect& r, float x, float y) {
  return x >= static_cast<float>(r.x0) && x < static_cast<float>(r.x1) &&
         y >= static_cast<float>(r.y0) && y < static_cast<float>(r.y1);
}

// 32-bit premultiplied 0xAARRGGBB pixels; stride counts pixels, not bytes. The buffer holds
// the pixels of a view from (x0, y0) on: view pixel (x, y) is
// pixels[(y - y0) * stride + (x - x0)].
struct FrameBuffer {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
  int x0 = 0, y0 = 0;
};

// The pixels of the view that the buffer holds.
inline IntRect Bounds(const FrameBuffer& fb) {
  return {fb.x0, fb.y0, fb.x0 + fb.width, fb.y0 + fb.height};
}

}  // namespace ws::gfx
