// Pixels the engine draws into and the rectangles it reports: the one vocabulary that the
// painters, the engine and the platforms share.
#pragma once

#include <cstdint>

namespace ws::player {

// Half-open pixel rectangle [x0, x1) x [y0, y1).
struct IntRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

// 32-bit premultiplied 0xAARRGGBB pixels; stride counts pixels, not bytes. The buffer holds
// the pixels of the view from (x0, y0) on: view pixel (x, y) is
// pixels[(y - y0) * stride + (x - x0)].
struct FrameBuffer {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
  int x0 = 0, y0 = 0;
};

}  // namespace ws::player
