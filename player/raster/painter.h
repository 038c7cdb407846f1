// The painter: what the engine asks of a drawing back end.
//
// Two painters implement it: ours (the sparse scanline rasterizer) and a reference painter on
// Cairo that only tests and the benchmark use.
#pragma once

#include <cstdint>
#include <memory>

#include "player/model/model.h"

namespace ws::player {

// Half-open pixel rectangle [x0, x1) x [y0, y1).
struct IntRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  int Width() const { return x1 - x0; }
  int Height() const { return y1 - y0; }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

// 32-bit premultiplied 0xAARRGGBB pixels; stride counts pixels, not bytes.
struct FrameBuffer {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
};

enum class Quality : uint8_t { Low, High };  // High: anti-aliased edges, smoothed bitmaps

class Painter {
 public:
  virtual ~Painter() = default;

  // Starts a frame. Until End, drawing touches only pixels inside `clip` (clamped to the
  // target), which is first filled with `background`.
  virtual void Begin(FrameBuffer& target, IntRect clip, RGBA background) = 0;

  // Draws a shape. `to_pixels` maps shape space (twips) to target pixels; `cx` applies to
  // every paint of the shape, bitmaps included. With `solid` set, every fill of the shape is
  // painted in that colour instead (glyphs take the text's colour this way).
  virtual void DrawShape(const Shape& shape, const Matrix& to_pixels, const ColorTransform& cx,
                         const RGBA* solid = nullptr) = 0;

  virtual void End() = 0;
};

// Our own painter.
std::unique_ptr<Painter> MakePainter(Quality quality);

}  // namespace ws::player
