/*
 * Turns a shape's edges and line styles into device-space outlines. FlattenEdge maps an edge to
 * pixels and replaces its curve by chords; StrokePolyline takes points in that space and feeds one
 * quad per usable segment and one disc per point to the rasterizer, under consecutive style slots.
 * Both use the target box to skip work that cannot reach it. ShapeReach bounds the same geometry
 * beforehand, padding by the width StrokeWidth gives.
 */
#include "player/raster/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace ws::player::raster {

bool UsableMatrix(const Matrix& m) {
  for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
    if (!std::isfinite(v)) return false;
  // Finite coefficients can still overflow here: a uniform scale of 1e200 gives an infinite
  // determinant. A uniform scale of 1e-7 gives 1e-14 and counts as collapsed.
  const double det = m.Determinant();
  return std::isfinite(det) && std::fabs(det) > 1e-12;
}

double StrokeWidth(double width, const Matrix& m) {
  // Width 3 under scales 2 and 8 gives 3 * sqrt(16) = 12; width 0 becomes a one-pixel hairline.
  return std::max(1.0, width * std::sqrt(std::fabs(m.Determinant())));
}

IntRect ShapeReach(const Shape& shape, const Matrix& m) {
  constexpr int kFar = 100'000'000;
  BoundsBuilder box;
  for (const Edge& e : shape.edges) {
    box.Add(m.Apply(e.x0, e.y0));
    box.Add(m.Apply(e.x1, e.y1));
    if (e.curved) box.Add(m.Apply(e.cx, e.cy));
  }
  if (!box.any) return {};
  double pad = 1;
  for (const LineStyle& l : shape.lines) pad = std::max(pad, StrokeWidth(l.width, m) / 2 + 1);
  const double x0 = box.x0 - pad, y0 = box.y0 - pad, x1 = box.x1 + pad, y1 = box.y1 + pad;
  // Written as a negated comparison so that NaN fails it too; converting such values to int would
  // be undefined.
  for (const double v : {x0, y0, x1, y1})
    if (!(std::fabs(v) < kFar)) return {-kFar, -kFar, kFar, kFar};
  return {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
          static_cast<int>(std::ceil(x1)), static_cast<int>(std::ceil(y1))};
}

namespace {

bool OutsideBox(double xmin, double ymin, double xmax, double ymax, const IntRect& box) {
  return xmax <= box.x0 || xmin >= box.x1 || ymax <= box.y0 || ymin >= box.y1;
}

}  // namespace

void FlattenEdge(const Edge& e, const Matrix& m, const IntRect& box, std::vector<PointD>& pts) {
  pts.clear();
  const Point p0 = m.Apply(e.x0, e.y0);
  const Point p1 = m.Apply(e.x1, e.y1);
  pts.push_back({p0.x, p0.y});
  if (e.curved) {
    const Point c = m.Apply(e.cx, e.cy);
    const double xmin = std::min({p0.x, c.x, p1.x}), xmax = std::max({p0.x, c.x, p1.x});
    const double ymin = std::min({p0.y, c.y, p1.y}), ymax = std::max({p0.y, c.y, p1.y});
    if (!OutsideBox(xmin, ymin, xmax, ymax, box)) {
      // A quadratic cut into n equal steps strays at most |p0 - 2c + p1| / (8 n^2).
      const double ddx = p0.x - 2 * c.x + p1.x, ddy = p0.y - 2 * c.y + p1.y;
      const double dd = std::sqrt(ddx * ddx + ddy * ddy);
      // For a second difference of 80 pixels this is sqrt(80 / 0.8) = 10 steps, which stray at
      // most 80 / 800 = 0.1.
      double steps = std::ceil(std::sqrt(dd / (8.0 * kFlatness)));
      // A zero or NaN second difference ends as one step, which adds no inner points.
      if (!(steps >= 1)) steps = 1;
      const int n = static_cast<int>(std::min(steps, 512.0));
      for (int i = 1; i < n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1 - t;
        pts.push_back({u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
                       u * u * p0.y + 2 * u * t * c.y + t * t * p1.y});
      }
    }
  }
  // Pushed as mapped, not evaluated at t = 1, so an edge that starts at the same coordinates
  // begins at exactly this point.
  pts.push_back({p1.x, p1.y});
}

namespace {

// The corners of a regular polygon on the unit circle, from angle 0 on, with enough sides that
// each chord of the circle of radius r strays less than the flatness from it. A line's round
// joins and caps use the same few circles again and again: the last one is kept.
class UnitCircle {
 public:
  std::span<const PointD> Corners(double r) {
    if (r == r_) return corners_;
    r_ = r;
    int n = 8;
    // Below this radius the acos argument would be negative and, under half the flatness, out of
    // range. For r = 10 the step is 0.283 radians, giving 23 corners.
    if (r > kFlatness) {
      const double step = 2 * std::acos(1 - kFlatness / r);
      n = static_cast<int>(std::clamp(std::ceil(2 * std::numbers::pi / step), 8.0, 256.0));
    }
    if (static_cast<size_t>(n) != corners_.size()) {
      corners_.resize(static_cast<size_t>(n));
      for (int i = 1; i <= n; ++i) {
        const double t = 2 * std::numbers::pi * i / n;
        corners_[static_cast<size_t>(i - 1)] = {std::cos(t), std::sin(t)};
      }
    }
    return corners_;
  }

 private:
  double r_ = -1;  // the radius the corners were last asked for
  std::vector<PointD> corners_;
};

void AddCircle(Rasterizer& rast, int32_t style, PointD p, double r,
               std::span<const PointD> corners) {
  const IntRect& box = rast.Box();
  if (OutsideBox(p.x - r, p.y - r, p.x + r, p.y + r, box)) return;
  const size_t n = corners.size();
  double px = p.x + r, py = p.y;
  for (size_t i = 1; i <= n; ++i) {
    const PointD c = corners[i - 1];
    // The last corner is the start point itself: computed cosines and sines of a full turn are not
    // exact, and the contour must close.
    const double qx = i == n ? p.x + r : p.x + r * c.x;
    const double qy = i == n ? p.y : p.y + r * c.y;
    rast.AddLine(style, px, py, qx, qy);
    px = qx;
    py = qy;
  }
}

}  // namespace

void StrokePolyline(Rasterizer& rast, int32_t* next_style, std::span<const PointD> pts,
                    double width, bool first_disc_drawn) {
  if (pts.empty() || !(width > 0) || !std::isfinite(width)) return;
  const double r = width * 0.5;
  const IntRect& box = rast.Box();
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const PointD a = pts[i], b = pts[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Without length there is no normal; the point still gets its disc below, so a one-point line
    // draws a dot.
    if (!(len > 0) || !std::isfinite(len)) continue;
    if (OutsideBox(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
                   std::max(a.y, b.y) + r, box))
      continue;
    // From (0,0) to (10,0) at width 4, n is (0,2) and the quad runs (0,-2), (10,-2), (10,2),
    // (0,2).
    const double nx = -dy / len * r, ny = dx / len * r;
    // a - n, b - n, b + n, a + n: the same turning sense as the circles below.
    const PointD q[4] = {
        {a.x - nx, a.y - ny}, {b.x - nx, b.y - ny}, {b.x + nx, b.y + ny}, {a.x + nx, a.y + ny}};
    const int32_t style = (*next_style)++;
    for (int k = 0; k < 4; ++k)
      rast.AddLine(style, q[k].x, q[k].y, q[(k + 1) % 4].x, q[(k + 1) % 4].y);
  }
  thread_local UnitCircle unit;
  const std::span<const PointD> corners = unit.Corners(r);
  for (size_t i = first_disc_drawn ? 1 : 0; i < pts.size(); ++i)
    AddCircle(rast, (*next_style)++, pts[i], r, corners);
}

}  // namespace ws::player::raster
