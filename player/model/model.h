// The drawable characters of a movie, as the reader hands them to the painter.
//
// Coordinates are twips (1/20 pixel at the movie's own scale) unless a name says otherwise.
// Everything here is plain data: the reader fills it, the painter and the engine read it.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ws::player {

// The movie format's unit: twips to a pixel at the movie's own scale.
inline constexpr int kTwipsPerPixel = 20;

struct RGBA {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const RGBA&, const RGBA&) = default;
};
// The colour as 0xRRGGBB, when it is opaque.
inline std::optional<uint32_t> OpaqueRgb(const RGBA& c) {
  if (c.a != 255) return std::nullopt;
  return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// An axis-aligned rectangle in twips, as the format stores it.
struct Rect {
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  double x = 0, y = 0;
};

// An affine map: a point (x, y) lands at (a*x + c*y + tx, b*x + d*y + ty).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1;
  double tx = 0, ty = 0;

  Point Apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  Point Apply(Point p) const { return Apply(p.x, p.y); }

  // outer(inner(p)): place `inner` inside the space that `outer` maps.
  static Matrix Concat(const Matrix& outer, const Matrix& inner) {
    Matrix m;
    m.a = outer.a * inner.a + outer.c * inner.b;
    m.b = outer.b * inner.a + outer.d * inner.b;
    m.c = outer.a * inner.c + outer.c * inner.d;
    m.d = outer.b * inner.c + outer.d * inner.d;
    m.tx = outer.a * inner.tx + outer.c * inner.ty + outer.tx;
    m.ty = outer.b * inner.tx + outer.d * inner.ty + outer.ty;
    return m;
  }

  static Matrix Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Matrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }

  double Determinant() const { return a * d - b * c; }

  // The inverse map; false when the matrix is singular (nothing drawn through it is visible).
  bool Invert(Matrix& out) const {
    const double det = Determinant();
    if (det == 0 || !std::isfinite(det)) return false;
    out.a = d / det;
    out.b = -b / det;
    out.c = -c / det;
    out.d = a / det;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
  }

  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// A box that grows to hold rectangles mapped through matrices.
struct BoundsBuilder {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  void Add(Point p) {
    if (!any) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
    }
    x0 = p.x < x0 ? p.x : x0;
    y0 = p.y < y0 ? p.y : y0;
    x1 = p.x > x1 ? p.x : x1;
    y1 = p.y > y1 ? p.y : y1;
  }
  // The four corners of `r` mapped through `m`.
  void Add(const Rect& r, const Matrix& m) {
    Add(m.Apply(r.xmin, r.ymin));
    Add(m.Apply(r.xmax, r.ymin));
    Add(m.Apply(r.xmin, r.ymax));
    Add(m.Apply(r.xmax, r.ymax));
  }
};

// channel' = channel * mult + add, on 0..255 channel values (mult 1 is the format's 256).
struct ColorTransform {
  float rm = 1, gm = 1, bm = 1, am = 1;
  float ra = 0, ga = 0, ba = 0, aa = 0;

  // A channel to 0..255; what is not a number (an infinite multiplier times 0) counts as 0.
  static uint8_t Clamp(float v) {
    return v > 0 ? (v < 255 ? static_cast<uint8_t>(v) : uint8_t{255}) : uint8_t{0};
  }
  RGBA Apply(RGBA c) const {
    return {Clamp(c.r * rm + ra), Clamp(c.g * gm + ga), Clamp(c.b * bm + ba), Clamp(c.a * am + aa)};
  }
  // outer(inner(c)).
  static ColorTransform Concat(const ColorTransform& outer, const ColorTransform& inner) {
    ColorTransform t;
    t.rm = inner.rm * outer.rm;
    t.gm = inner.gm * outer.gm;
    t.bm = inner.bm * outer.bm;
    t.am = inner.am * outer.am;
    t.ra = inner.ra * outer.rm + outer.ra;
    t.ga = inner.ga * outer.gm + outer.ga;
    t.ba = inner.ba * outer.bm + outer.ba;
    t.aa = inner.aa * outer.am + outer.aa;
    return t;
  }
  bool IsIdentity() const {
    return rm == 1 && gm == 1 && bm == 1 && am == 1 && ra == 0 && ga == 0 && ba == 0 && aa == 0;
  }
  friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

// A decoded image: premultiplied 0xAARRGGBB pixels, row after row, no padding.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // Whether every pixel is opaque, once a painter has looked (-1: not yet). An image's pixels
  // do not change once decoded, so one look serves every fill that uses it.
  mutable int8_t opaque = -1;
};

enum class FillKind : uint8_t { Solid, LinearGradient, RadialGradient, Bitmap };

struct GradientStop {
  uint8_t ratio = 0;  // 0..255 along the gradient
  RGBA color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct FillStyle {
  FillKind kind = FillKind::Solid;
  RGBA color;  // Solid
  // Gradient: maps the gradient square (-16384..16384 on both axes) into shape space.
  // Bitmap: maps image pixels into shape space (20 twips per pixel at scale 1).
  Matrix matrix;
  std::vector<GradientStop> stops;       // gradients: 1 to 8 stops, rising ratios
  std::shared_ptr<const Bitmap> bitmap;  // Bitmap: null when the id names no image
  bool bitmap_repeat = true;             // false: clipped (edge pixels extend outwards)
  bool bitmap_smooth = true;             // bilinear filtering when the quality allows it
};

struct LineStyle {
  uint16_t width = 20;  // twips
  RGBA color;
};

// One edge of a shape in shape space. A straight edge has curved == false and its control
// point is ignored. Style indices are 1-based into the shape's own tables (0 = none), after
// the reader has folded every "new styles" record into one table per kind.
// fill0 is the fill on the left of the edge as it runs from (x0, y0) to (x1, y1) in y-down
// space; fill1 is the fill on its right.
struct Edge {
  float x0 = 0, y0 = 0;
  float cx = 0, cy = 0;
  float x1 = 0, y1 = 0;
  bool curved = false;
  uint16_t fill0 = 0, fill1 = 0, line = 0;
};

struct Shape {
  Rect bounds;
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  std::vector<Edge> edges;
};

struct MorphFillStyle {
  FillKind kind = FillKind::Solid;
  RGBA start_color, end_color;
  Matrix start_matrix, end_matrix;
  std::vector<GradientStop> start_stops, end_stops;  // same count
  std::shared_ptr<const Bitmap> bitmap;
  bool bitmap_repeat = true;
  bool bitmap_smooth = true;
};

struct MorphLineStyle {
  uint16_t start_width = 20, end_width = 20;
  RGBA start_color, end_color;
};

// start_edges[i] moves to end_edges[i]; the reader guarantees equal counts (a straight edge
// paired with a curve is stored as a curve with its control point at its middle). Style
// indices come from the start edges.
struct MorphShape {
  Rect start_bounds, end_bounds;
  std::vector<MorphFillStyle> fills;
  std::vector<MorphLineStyle> lines;
  std::vector<Edge> start_edges, end_edges;
};

// The shape at `ratio` (0..65535) of the way from start to end. `out` is reused so that a
// morph drawn every frame allocates nothing once its tables have grown.
void MorphAt(const MorphShape& morph, uint16_t ratio, Shape& out);
// One edge of a morph at `ratio`, as MorphAt places it.
Edge MorphEdgeAt(const Edge& start, const Edge& end, uint16_t ratio);
// Whether every fill and line style is the same at every ratio: then only the edges move.
bool MorphStylesConstant(const MorphShape& morph);

// A glyph is a shape of one fill (index 1) on the 1024-unit em square; the text colour paints it.
struct Font {
  std::string name;
  uint8_t flags = 0;
  std::vector<Shape> glyphs;
  std::vector<uint16_t> codes;  // code of each glyph, from the font info; empty when none
};

struct TextGlyph {
  uint16_t index = 0;   // into the font's glyphs
  int32_t advance = 0;  // twips to the next glyph's origin
};

// One run of glyphs with everything the format's style records set resolved in it.
struct TextRun {
  uint16_t font_id = 0;
  std::shared_ptr<const Font> font;  // null when the id names no font
  RGBA color;
  float x = 0, y = 0;  // origin of the first glyph, text space (y is the baseline)
  float height = 240;  // twips: glyphs are scaled by height / 1024
  std::vector<TextGlyph> glyphs;
};

struct Text {
  Rect bounds;
  Matrix matrix;
  std::vector<TextRun> runs;
};

}  // namespace ws::player
