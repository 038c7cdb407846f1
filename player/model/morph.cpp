// Interpolation of a morph shape to one ratio.
#include <algorithm>
#include <cmath>

#include "player/model/model.h"

namespace ws::player {
namespace {

// Computes the in-between shape of a morph by moving each number linearly from its start to its
// end value. MorphAt turns the ratio into a fraction, fills the caller's shape with blended
// bounds, fills and lines, and leaves each edge to MorphEdgeAt. MorphStylesConstant looks only at
// the two ends, to tell whether the styles vary at all.
uint8_t LerpByte(uint8_t a, uint8_t b, double t) {
  const double v = a + (static_cast<double>(b) - a) * t;
  // Rounds to the nearest value instead of cutting off: 0 to 255 at ratio 32768 gives about
  // 127.502, stored as 128.
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

float LerpF(float a, float b, double t) {
  return static_cast<float>(a + (static_cast<double>(b) - a) * t);
}

double LerpD(double a, double b, double t) {
  return a + (b - a) * t;
}

int32_t LerpI(int32_t a, int32_t b, double t) {
  // The difference is taken in double, since two far-apart int32 values could overflow an integer
  // subtraction.
  return static_cast<int32_t>(std::lround(a + (static_cast<double>(b) - a) * t));
}

RGBA LerpColor(RGBA a, RGBA b, double t) {
  return {LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t),
          LerpByte(a.a, b.a, t)};
}

Matrix LerpMatrix(const Matrix& a, const Matrix& b, double t) {
  // Each entry moves by itself, so a turn is not kept rigid: from the identity to a half turn, a
  // and d pass from 1 to -1 and come close to 0 midway.
  return {LerpD(a.a, b.a, t), LerpD(a.b, b.b, t),   LerpD(a.c, b.c, t),
          LerpD(a.d, b.d, t), LerpD(a.tx, b.tx, t), LerpD(a.ty, b.ty, t)};
}

}  // namespace

void MorphAt(const MorphShape& morph, uint16_t ratio, Shape& out) {
  // Dividing by 65535, not 65536, makes the top ratio exactly 1, so the end shape is reached.
  const double t = ratio / 65535.0;

  out.bounds = {LerpI(morph.start_bounds.xmin, morph.end_bounds.xmin, t),
                LerpI(morph.start_bounds.xmax, morph.end_bounds.xmax, t),
                LerpI(morph.start_bounds.ymin, morph.end_bounds.ymin, t),
                LerpI(morph.start_bounds.ymax, morph.end_bounds.ymax, t)};

  // Resizing keeps the old entries and their stop storage for reuse, so every field must be
  // assigned below or a value from an earlier call would show through.
  out.fills.resize(morph.fills.size());
  for (size_t i = 0; i < morph.fills.size(); ++i) {
    const MorphFillStyle& m = morph.fills[i];
    FillStyle& f = out.fills[i];
    f.kind = m.kind;
    f.color = LerpColor(m.start_color, m.end_color, t);
    f.matrix = LerpMatrix(m.start_matrix, m.end_matrix, t);
    const size_t n = std::min(m.start_stops.size(), m.end_stops.size());
    f.stops.resize(n);
    for (size_t s = 0; s < n; ++s) {
      f.stops[s].ratio = LerpByte(m.start_stops[s].ratio, m.end_stops[s].ratio, t);
      f.stops[s].color = LerpColor(m.start_stops[s].color, m.end_stops[s].color, t);
    }
    f.bitmap = m.bitmap;
    f.bitmap_repeat = m.bitmap_repeat;
    f.bitmap_smooth = m.bitmap_smooth;
  }

  out.lines.resize(morph.lines.size());
  for (size_t i = 0; i < morph.lines.size(); ++i) {
    const MorphLineStyle& m = morph.lines[i];
    out.lines[i].width = static_cast<uint16_t>(std::clamp(
        std::lround(m.start_width + (static_cast<double>(m.end_width) - m.start_width) * t), 0L,
        65535L));
    out.lines[i].color = LerpColor(m.start_color, m.end_color, t);
  }

  // The reader pairs the edges one to one; a damaged pair of lists draws only the common part.
  const size_t n = std::min(morph.start_edges.size(), morph.end_edges.size());
  out.edges.resize(n);
  for (size_t i = 0; i < n; ++i)
    out.edges[i] = MorphEdgeAt(morph.start_edges[i], morph.end_edges[i], ratio);
}

Edge MorphEdgeAt(const Edge& a, const Edge& b, uint16_t ratio) {
  const double t = ratio / 65535.0;
  Edge e;
  // One curved end is enough. With a straight edge from (0, 0) to (100, 0) and a curve whose
  // control point is (50, 40), the control point starts at (50, 0) and is near (50, 20) midway.
  e.curved = a.curved || b.curved;
  // A straight edge that moves to a curve bends from its middle.
  const float acx = a.curved ? a.cx : (a.x0 + a.x1) * 0.5f;
  const float acy = a.curved ? a.cy : (a.y0 + a.y1) * 0.5f;
  const float bcx = b.curved ? b.cx : (b.x0 + b.x1) * 0.5f;
  const float bcy = b.curved ? b.cy : (b.y0 + b.y1) * 0.5f;
  e.x0 = LerpF(a.x0, b.x0, t);
  e.y0 = LerpF(a.y0, b.y0, t);
  e.cx = LerpF(acx, bcx, t);
  e.cy = LerpF(acy, bcy, t);
  e.x1 = LerpF(a.x1, b.x1, t);
  e.y1 = LerpF(a.y1, b.y1, t);
  e.fill0 = a.fill0;
  e.fill1 = a.fill1;
  e.line = a.line;
  return e;
}

bool MorphStylesConstant(const MorphShape& morph) {
  for (const MorphFillStyle& f : morph.fills) {
    // Kind, bitmap and the bitmap flags are stored once for both ends, so they cannot vary and
    // need no test. Bounds are not compared and may still move.
    if (f.start_color != f.end_color || f.start_matrix != f.end_matrix ||
        f.start_stops != f.end_stops)
      return false;
  }
  for (const MorphLineStyle& l : morph.lines) {
    if (l.start_width != l.end_width || l.start_color != l.end_color) return false;
  }
  return true;
}

}  // namespace ws::player
