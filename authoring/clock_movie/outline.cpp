/*
 * Turns contours into SWF shape records. Edges transforms a contour and rounds it to whole
 * coordinates, and RecordSink writes the edges as relative moves with style changes only where a
 * style differs. RegionRecords first pairs edges that two regions share, so that one edge carries
 * both fills, while LeftFilledRecords writes every edge as it comes.
 */
#include "authoring/clock_movie/outline.h"

#include <cmath>
#include <cstddef>

namespace ws::authoring::clock_movie {
namespace {

swf::Point Round(PointF p) {
  return {static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))};
}

struct Edge {
  swf::Point from, control, to;
  bool curve = false;
  uint32_t fill = 0, line = 0;
  // The exact comparison works because the points are already rounded to integers.
  bool Reverses(const Edge& o) const {
    return curve == o.curve && from == o.to && to == o.from && (!curve || control == o.control);
  }
};

// Appends the style change (when needed) and the edge record. Styles start at 0 (none).
class RecordSink {
 public:
  void Edge(const Edge& e, uint32_t fill0, uint32_t fill1, uint32_t line) {
    swf::ShapeRecord sc;
    // The first edge needs a move even from the origin; later ones only where the path breaks.
    if (!started_ || !(e.from == pen_)) {
      sc.has_move = true;
      sc.move = e.from;
    }
    if (fill0 != fill0_) {
      sc.has_fill0 = true;
      sc.fill0 = fill0;
    }
    if (fill1 != fill1_) {
      sc.has_fill1 = true;
      sc.fill1 = fill1;
    }
    if (line != line_) {
      sc.has_line = true;
      sc.line = line;
    }
    if (sc.has_move || sc.has_fill0 || sc.has_fill1 || sc.has_line) out_.push_back(sc);
    started_ = true;
    fill0_ = fill0;
    fill1_ = fill1;
    line_ = line;
    if (e.curve) {
      // The end point is relative to the control point, not to the start: (0,0), (10,0), (10,10)
      // gives 10, 0, 0, 10.
      out_.push_back(swf::ShapeRecord::Curve(e.control.x - e.from.x, e.control.y - e.from.y,
                                             e.to.x - e.control.x, e.to.y - e.control.y));
    } else {
      out_.push_back(swf::ShapeRecord::Line(e.to.x - e.from.x, e.to.y - e.from.y));
    }
    pen_ = e.to;
  }
  std::vector<swf::ShapeRecord> Take() { return std::move(out_); }

 private:
  std::vector<swf::ShapeRecord> out_;
  bool started_ = false;
  swf::Point pen_;
  uint32_t fill0_ = 0, fill1_ = 0, line_ = 0;
};

std::vector<Edge> Edges(const Contour& c, const Affine& t, uint32_t fill, uint32_t line) {
  std::vector<Edge> out;
  // Absolute points are rounded, not differences, so errors do not add up and a closed contour
  // stays closed.
  swf::Point at = Round(t(c.start));
  for (const auto& s : c.segments) {
    Edge e;
    e.from = at;
    e.curve = s.curve;
    e.control = s.curve ? Round(t(s.control)) : swf::Point{};
    e.to = Round(t(s.to));
    e.fill = fill;
    e.line = line;
    at = e.to;
    if (e.from == e.to && (!e.curve || e.control == e.from)) continue;  // nothing to draw
    out.push_back(e);
  }
  return out;
}

}  // namespace

Contour Reversed(const Contour& c) {
  Contour r;
  r.start = c.End();
  for (size_t i = c.segments.size(); i-- > 0;) {
    // Each segment now ends where its predecessor ended: A to B to C becomes C to B to A. Control
    // points stay with their segments.
    const PointF to = i == 0 ? c.start : c.segments[i - 1].to;
    r.segments.push_back({c.segments[i].curve, c.segments[i].control, to});
  }
  return r;
}

Contour MirroredX(const Contour& c) {
  Contour m;
  m.start = {-c.start.x, c.start.y};
  for (const auto& s : c.segments)
    m.segments.push_back({s.curve, {-s.control.x, s.control.y}, {-s.to.x, s.to.y}});
  // Mirroring flips the winding; reversing restores it, so the fill stays on the same side.
  return Reversed(m);
}

std::vector<swf::ShapeRecord> RegionRecords(const std::vector<Region>& regions) {
  std::vector<Edge> edges;
  for (const auto& r : regions)
    for (const auto& c : r.contours) {
      auto e = Edges(c, Affine{}, r.fill, r.line);
      edges.insert(edges.end(), e.begin(), e.end());
    }
  RecordSink sink;
  for (size_t i = 0; i < edges.size(); ++i) {
    const Edge& e = edges[i];
    size_t twin = edges.size();
    for (size_t j = 0; j < edges.size(); ++j)
      if (j != i && e.Reverses(edges[j])) twin = j;
    if (twin == edges.size()) {
      // An unshared edge is an outer boundary: nothing on one side, the region's fill on the
      // other, plus its line.
      sink.Edge(e, 0, e.fill, e.line);
    } else if (twin > i && edges[twin].fill != e.fill) {
      sink.Edge(e, edges[twin].fill, e.fill, 0);
    }
  }
  return sink.Take();
}

std::vector<swf::ShapeRecord> LeftFilledRecords(const std::vector<Contour>& contours,
                                                const Affine& t) {
  RecordSink sink;
  for (const auto& c : contours)
    for (const auto& e : Edges(c, t, 1, 0)) sink.Edge(e, 1, 0, 0);
  return sink.Take();
}

}  // namespace ws::authoring::clock_movie
