// Small shapes built directly in the model, and helpers that render and compare them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "player/model/model.h"
#include "player/raster/painter.h"

namespace ws::player::testing {

inline Edge Line(float x0, float y0, float x1, float y1, uint16_t fill0, uint16_t fill1,
                 uint16_t line = 0) {
  Edge e;
  e.x0 = x0, e.y0 = y0, e.x1 = x1, e.y1 = y1;
  e.fill0 = fill0, e.fill1 = fill1, e.line = line;
  return e;
}

inline Edge Curve(float x0, float y0, float cx, float cy, float x1, float y1, uint16_t fill0,
                  uint16_t fill1, uint16_t line = 0) {
  Edge e = Line(x0, y0, x1, y1, fill0, fill1, line);
  e.curved = true;
  e.cx = cx, e.cy = cy;
  return e;
}

// A closed polygon, clockwise on screen, with `fill` on its inside (right-hand side).
inline void AddPolygon(Shape& s, const std::vector<Point>& pts, uint16_t fill, uint16_t line = 0) {
  for (size_t i = 0; i < pts.size(); ++i) {
    const Point a = pts[i], b = pts[(i + 1) % pts.size()];
    s.edges.push_back(Line(static_cast<float>(a.x), static_cast<float>(a.y),
                           static_cast<float>(b.x), static_cast<float>(b.y), 0, fill, line));
  }
}

inline void AddRect(Shape& s, double x0, double y0, double x1, double y1, uint16_t fill,
                    uint16_t line = 0) {
  AddPolygon(s, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, fill, line);
}

// A circle of eight quadratic arcs, clockwise on screen.
inline void AddCircle(Shape& s, double cx, double cy, double r, uint16_t fill, uint16_t line = 0) {
  const double k = r / std::cos(std::numbers::pi / 8);
  for (int i = 0; i < 8; ++i) {
    const double a0 = i * std::numbers::pi / 4, a1 = (i + 1) * std::numbers::pi / 4;
    const double am = (a0 + a1) / 2;
    s.edges.push_back(
        Curve(static_cast<float>(cx + r * std::cos(a0)), static_cast<float>(cy + r * std::sin(a0)),
              static_cast<float>(cx + k * std::cos(am)), static_cast<float>(cy + k * std::sin(am)),
              static_cast<float>(cx + r * std::cos(a1)), static_cast<float>(cy + r * std::sin(a1)),
              0, fill, line));
  }
}

inline FillStyle SolidFill(RGBA c) {
  FillStyle f;
  f.color = c;
  return f;
}

inline FillStyle GradientFill(FillKind kind, std::vector<GradientStop> stops, Matrix m) {
  FillStyle f;
  f.kind = kind;
  f.stops = std::move(stops);
  f.matrix = m;
  return f;
}

// A w x h image of smoothly varying, partly transparent premultiplied pixels with a few
// sharp features, so that sampling faults show.
inline std::shared_ptr<const Bitmap> TestBitmap(int w, int h, bool opaque) {
  auto b = std::make_shared<Bitmap>();
  b->width = w;
  b->height = h;
  b->pixels.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t a =
          opaque ? 255u : static_cast<uint32_t>(120 + (x * 135) / std::max(1, w - 1));
      uint32_t r = static_cast<uint32_t>(x * 255 / std::max(1, w - 1));
      uint32_t g = static_cast<uint32_t>(y * 255 / std::max(1, h - 1));
      uint32_t bl = ((x / 4 + y / 4) % 2) ? 220u : 30u;
      r = r * a / 255, g = g * a / 255, bl = bl * a / 255;
      b->pixels[static_cast<size_t>(y) * w + x] = (a << 24) | (r << 16) | (g << 8) | bl;
    }
  }
  return b;
}

inline FillStyle BitmapFill(std::shared_ptr<const Bitmap> bmp, Matrix m, bool repeat, bool smooth) {
  FillStyle f;
  f.kind = FillKind::Bitmap;
  f.bitmap = std::move(bmp);
  f.matrix = m;
  f.bitmap_repeat = repeat;
  f.bitmap_smooth = smooth;
  return f;
}

// Rotation by `deg` degrees, clockwise on screen, about the origin.
inline Matrix Rotate(double deg) {
  const double r = deg * std::numbers::pi / 180;
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}

// Matrix product: the first applied last (a(b(c(p)))).
inline Matrix Then(const Matrix& outer, const Matrix& inner) {
  return Matrix::Concat(outer, inner);
}

// Pixels of the twips-to-pixels map at 1:1 (20 twips per pixel).
inline Matrix Px() {
  return Matrix::Scale(1.0 / 20, 1.0 / 20);
}

struct Draw {
  Shape shape;
  Matrix matrix;
  ColorTransform cx;
  bool has_solid = false;
  RGBA solid;
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  FrameBuffer Buffer() { return {pixels.data(), width, height, width}; }
};

inline Image Render(Painter& painter, const std::vector<Draw>& draws, int w, int h,
                    RGBA background = {255, 255, 255, 255}) {
  Image img{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0)};
  FrameBuffer fb = img.Buffer();
  painter.Begin(fb, {0, 0, w, h}, background);
  for (const Draw& d : draws)
    painter.DrawShape(d.shape, d.matrix, d.cx, d.has_solid ? &d.solid : nullptr);
  painter.End();
  return img;
}

inline int Channel(uint32_t p, int c) {
  return static_cast<int>((p >> (8 * c)) & 0xFF);
}

inline int MaxChannelDiff(uint32_t p, uint32_t q) {
  int m = 0;
  for (int c = 0; c < 4; ++c) m = std::max(m, std::abs(Channel(p, c) - Channel(q, c)));
  return m;
}

}  // namespace ws::player::testing
