// Outlines for the clock movie's drawings: contours of straight and quadratic segments in
// floating point, turned into shape records with whole-twip coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "authoring/swf_writer/swf_writer.h"

namespace ws::authoring::clock_movie {

struct PointF {
  double x = 0, y = 0;
};

struct Segment {
  bool curve = false;
  PointF control;  // curves only
  PointF to;
};

struct Contour {
  PointF start;
  std::vector<Segment> segments;
  Contour& LineTo(double x, double y) {
    segments.push_back({false, {}, {x, y}});
    return *this;
  }
  Contour& CurveTo(double cx, double cy, double x, double y) {
    segments.push_back({true, {cx, cy}, {x, y}});
    return *this;
  }
  PointF End() const { return segments.empty() ? start : segments.back().to; }
};

// The same contour traversed the other way.
Contour Reversed(const Contour& c);
// Mirrored about the y axis and reversed, so that a clockwise contour stays clockwise.
Contour MirroredX(const Contour& c);

// x' = sx·x + ox, y' = sy·y + oy.
struct Affine {
  double sx = 1, sy = 1, ox = 0, oy = 0;
  PointF operator()(PointF p) const { return {sx * p.x + ox, sy * p.y + oy}; }
};

// A filled (and/or stroked) area: its contours run clockwise on screen (y down), holes the
// other way. Styles are 1-based indices into the shape's arrays, 0 = none.
struct Region {
  std::vector<Contour> contours;
  uint32_t fill = 0;
  uint32_t line = 0;
};

// Shape records for regions that meet along shared edges: an edge that two regions share is
// written once, with the fill on each side (fill 1 on the right, fill 0 on the left), and left
// out where both sides have the same fill; only outer edges carry the line style.
std::vector<swf::ShapeRecord> RegionRecords(const std::vector<Region>& regions);

// Records for contours that all fill with style 1 on their left (fill style 0), as glyphs and
// the wordmark use them, after `t` and rounding to whole twips.
std::vector<swf::ShapeRecord> LeftFilledRecords(const std::vector<Contour>& contours,
                                                const Affine& t);

}  // namespace ws::authoring::clock_movie
