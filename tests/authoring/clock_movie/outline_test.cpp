// Outlines of the clock movie's drawings: shared edges between regions, mirroring, rounding.
#include "authoring/clock_movie/outline.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace ws::authoring::clock_movie {
namespace {

using swf::ShapeRecord;

// Replays records into absolute edges with the styles in force on each.
struct DrawnEdge {
  int32_t x0, y0, x1, y1;
  uint32_t fill0, fill1, line;
  bool operator<(const DrawnEdge& o) const {
    return std::tie(x0, y0, x1, y1, fill0, fill1, line) <
           std::tie(o.x0, o.y0, o.x1, o.y1, o.fill0, o.fill1, o.line);
  }
};

// The pen starts at the origin with all three styles at 0. A style change overwrites just the
// parts its has_ flags name, so the others stay in force for the edges that follow.
std::vector<DrawnEdge> Replay(const std::vector<ShapeRecord>& records) {
  std::vector<DrawnEdge> out;
  int32_t x = 0, y = 0;
  uint32_t f0 = 0, f1 = 0, ln = 0;
  for (const auto& r : records) {
    if (r.kind == ShapeRecord::kStyleChange) {
      // The move is taken as an absolute position, whereas edges below add to the pen.
      if (r.has_move) x = r.move.x, y = r.move.y;
      if (r.has_fill0) f0 = r.fill0;
      if (r.has_fill1) f1 = r.fill1;
      if (r.has_line) ln = r.line;
      continue;
    }
    // A curve's two deltas run from start to control point and from there to the end, so both are
    // added. The control point itself is dropped: a curve is recorded as its chord.
    const int32_t nx = x + r.dx + (r.kind == ShapeRecord::kCurved ? r.dx2 : 0);
    const int32_t ny = y + r.dy + (r.kind == ShapeRecord::kCurved ? r.dy2 : 0);
    out.push_back({x, y, nx, ny, f0, f1, ln});
    x = nx;
    y = ny;
  }
  return out;
}

// The fourth LineTo returns to the start, so a square gives four edges. Its right side runs from
// y0 to y0 + size, which the seam checks below rely on.
Contour Square(double x0, double y0, double size) {
  Contour c{{x0, y0}, {}};
  c.LineTo(x0 + size, y0).LineTo(x0 + size, y0 + size).LineTo(x0, y0 + size).LineTo(x0, y0);
  return c;
}

TEST(RegionRecords, SharedEdgesCarryBothFillsOrVanish) {
  struct Case {
    const char* what;
    uint32_t left_fill, right_fill, line;
    size_t edges;
    size_t shared_edges;  // edges with a fill on both sides
  } cases[] = {
      {"two colours", 1, 2, 0, 7, 1},
      {"one colour: the seam is left out", 1, 1, 0, 6, 0},
      {"outline only: no stroke inside", 0, 0, 1, 6, 0},
  };
  // Two separate squares have eight edges. Merging the common side leaves 7, and leaving it out
  // altogether leaves 6.
  for (const auto& c : cases) {
    const auto edges = Replay(RegionRecords({Region{{Square(0, 0, 10)}, c.left_fill, c.line},
                                             Region{{Square(10, 0, 10)}, c.right_fill, c.line}}));
    EXPECT_EQ(edges.size(), c.edges) << c.what;
    size_t shared = 0;
    for (const auto& e : edges) {
      if (e.fill0 != 0 && e.fill1 != 0) {
        ++shared;
        EXPECT_EQ(e.x0, 10) << c.what;  // the seam is x = 10
        EXPECT_EQ(e.x1, 10) << c.what;
        EXPECT_EQ(e.fill1, c.left_fill) << c.what;  // the left square walks it downwards
        EXPECT_EQ(e.fill0, c.right_fill) << c.what;
        EXPECT_EQ(e.line, 0u) << c.what;
      } else {
        EXPECT_EQ(e.line, c.line) << c.what;
        // Both ends are tested because the horizontal edges also touch x = 10, but with one end
        // only.
        EXPECT_FALSE(e.x0 == 10 && e.x1 == 10) << c.what << ": the seam drawn as an outer edge";
      }
    }
    EXPECT_EQ(shared, c.shared_edges) << c.what;
  }
}

TEST(RegionRecords, HoleTakesTheInnerFillOnItsRight) {
  const Contour inner = Square(2, 2, 4);
  // The hole's boundary and the inner square coincide, so 4 outer and 4 inner edges are expected
  // instead of 12.
  const auto edges = Replay(
      RegionRecords({Region{{Square(0, 0, 10), Reversed(inner)}, 1, 0}, Region{{inner}, 2, 0}}));
  ASSERT_EQ(edges.size(), 8u);
  int inner_edges = 0;
  for (const auto& e : edges)
    if (e.x0 >= 2 && e.x0 <= 6 && e.y0 >= 2 && e.y0 <= 6) {
      ++inner_edges;
      // Fills 1 and 2 sum to 3 whichever side each is on, so the check does not depend on the
      // direction in which the edge is stored.
      EXPECT_EQ(e.fill0 + e.fill1, 3u);  // one side each
    }
  EXPECT_EQ(inner_edges, 4);
}

TEST(Contours, MirrorKeepsTheTurnAndReverseRunsBack) {
  Contour c{{0, -10}, {}};
  c.LineTo(4, 0).CurveTo(4, 5, 0, 5);
  // The reversed path is (0, 5), a curve by control (4, 5) to (4, 0), then a line to (0, -10). The
  // curve flag and control point must travel with their segment.
  const Contour r = Reversed(c);
  EXPECT_EQ(r.start.x, 0);
  EXPECT_EQ(r.start.y, 5);
  ASSERT_EQ(r.segments.size(), 2u);
  EXPECT_TRUE(r.segments[0].curve);
  EXPECT_EQ(r.segments[0].control.x, 4);
  EXPECT_EQ(r.segments[0].to.x, 4);
  EXPECT_EQ(r.segments[1].to.y, -10);

  // Negating x alone would flip the turn and put the fill on the other side, so the mirrored path
  // is also run backwards.
  const Contour m = MirroredX(c);  // runs from (0, 5) through (-4, 0) to (0, -10)
  EXPECT_EQ(m.start.y, 5);
  EXPECT_EQ(m.segments[0].to.x, -4);
  EXPECT_EQ(m.segments[0].control.x, -4);
  EXPECT_EQ(m.segments[1].to.y, -10);
}

TEST(LeftFilledRecords, RoundsAndChainsWithoutDrift) {
  // Many small steps of a third of a twip: rounding each absolute point keeps the end exact.
  Contour c{{0, 0}, {}};
  // Points are computed as i / 3.0 rather than summed, so the input has no drift of its own and
  // the thirtieth lands on 10.
  for (int i = 1; i <= 30; ++i) c.LineTo(i / 3.0, 0);
  c.LineTo(10, 10).LineTo(0, 0);
  const auto edges = Replay(LeftFilledRecords({c}, Affine{2, -1, 5, 0}));
  ASSERT_FALSE(edges.empty());
  EXPECT_EQ(edges.front().x0, 5);
  // The contour closes on its start, so the last edge must end at (5, 0) again. Replay sums the
  // relative steps, so any rounding error left in them would pile up here.
  EXPECT_EQ(edges.back().x1, 5);
  EXPECT_EQ(edges.back().y1, 0);
  for (const auto& e : edges) {
    EXPECT_EQ(e.fill0, 1u);
    EXPECT_EQ(e.fill1, 0u);
  }
  // Steps that round to nothing are dropped rather than written as empty edges.
  for (const auto& e : edges) EXPECT_FALSE(e.x0 == e.x1 && e.y0 == e.y1);
}

}  // namespace
}  // namespace ws::authoring::clock_movie
