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

// Replaces `pts` with the edge mapped through `m` and flattened: its first point, then the
// end of each segment. A curve that lies wholly outside `box` becomes its chord.
void FlattenEdge(const Edge& e, const Matrix& m, const IntRect& box, std::vector<PointD>& pts);

// Adds the outline of a line `width` pixels wide along the polyline, with round joins and
// round caps, as closed contours of one orientation (so the non-zero rule unites them).
void StrokePolyline(Rasterizer& rast, int32_t style, std::span<const PointD> pts, double width);

}  // namespace ws::player::raster
