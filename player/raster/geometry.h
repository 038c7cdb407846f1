// Engine-internal header.
// Geometry: shape edges to device-space segments, and line styles to outlines.
#pragma once

#include <span>
#include <vector>

#include "player/model/model.h"
#include "player/raster/coverage.h"

namespace ws::player::raster {

struct PointD {
  double x = 0, y = 0;
};

// Largest distance, in device pixels, between a curve and the segments that replace it.
inline constexpr double kFlatness = 0.1;

// True when every coefficient is finite and the map does not collapse the plane.
bool UsableMatrix(const Matrix& m);

// A line style's width in device pixels under `m` (its mean scale), never under one pixel.
double StrokeWidth(double width, const Matrix& m);

// Every pixel that the shape's fills and lines can cover under `m`: the box of its edges' ends
// and control points, grown by its widest line and a pixel for antialiasing. Unbounded when a
// coordinate is not finite.
IntRect ShapeReach(const Shape& shape, const Matrix& m);

// Replaces `pts` with the edge mapped through `m` and flattened: its first point, then the
// end of each segment. A curve that lies wholly outside `box` becomes its chord.
void FlattenEdge(const Edge& e, const Matrix& m, const IntRect& box, std::vector<PointD>& pts);

// Adds the outline of a line `width` pixels wide along the polyline, with round joins and
// round caps: one rectangle per segment and one disc per point, each a closed contour under
// its own style slot, numbered upwards from `*next_style`. The pieces overlap; whoever draws
// them unites them per pixel (the largest coverage of any piece), which keeps the outer
// boundary exact where a plain sum of overlapping contours would darken it. With
// `first_disc_drawn`, the disc at the first point is left out: the polyline before ended there
// with the same disc, and a second one would change no pixel's largest coverage.
void StrokePolyline(Rasterizer& rast, int32_t* next_style, std::span<const PointD> pts,
                    double width, bool first_disc_drawn = false);

}  // namespace ws::player::raster
