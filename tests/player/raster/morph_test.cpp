// Morph shapes at a ratio.
#include <gtest/gtest.h>

#include "player/model/model.h"

namespace ws::player {
namespace {

// Checks MorphAt, which blends the start and end of a morph shape into an ordinary shape at a
// ratio from 0 to 65535. One sample shape serves all the tests, with most of its values different
// at the two ends, so a part left unblended shows. The parameterised test compares the result with
// plain linear interpolation at five ratios; the others cover exact end points, reuse of the
// output's memory and lists of unequal length.
Edge E(float x0, float y0, float x1, float y1, bool curved = false, float cx = 0, float cy = 0) {
  Edge e;
  e.x0 = x0, e.y0 = y0, e.x1 = x1, e.y1 = y1, e.curved = curved, e.cx = cx, e.cy = cy;
  e.fill1 = 1;
  e.line = 1;
  return e;
}

MorphShape Sample() {
  MorphShape m;
  // The order is xmin, xmax, ymin, ymax, so x runs from 0 to 100 and y from 0 to 200.
  m.start_bounds = {0, 100, 0, 200};
  m.end_bounds = {100, 300, -200, 0};
  MorphFillStyle f;
  f.kind = FillKind::LinearGradient;
  f.start_color = {0, 100, 200, 255};
  f.end_color = {255, 0, 100, 55};
  f.start_matrix = Matrix{1, 0, 0, 1, 0, 0};
  f.end_matrix = Matrix{3, 2, -2, 5, 100, -50};
  f.start_stops = {{0, {0, 0, 0, 255}}, {100, {255, 255, 255, 255}}};
  f.end_stops = {{50, {100, 0, 0, 0}}, {255, {0, 0, 255, 255}}};
  m.fills.push_back(f);
  // Start and end width come first, then the start and end colour.
  m.lines.push_back({20, 120, {10, 10, 10, 255}, {30, 50, 70, 90}});
  // A straight edge becoming a curve, a curve becoming a straight edge, and a plain move.
  m.start_edges = {E(0, 0, 100, 0), E(100, 0, 100, 100, true, 150, 50), E(100, 100, 0, 0)};
  m.end_edges = {E(0, 0, 200, 0, true, 100, -100), E(200, 0, 200, 200), E(200, 200, 0, 0)};
  m.start_edges[2].fill0 = 2;  // style indices come from the start edges
  // This 9 must never reach the result, which has to keep the start edge's 2.
  m.end_edges[2].fill0 = 9;
  return m;
}

// t is ratio / 65535, the fraction of the way from start to end.
struct RatioCase {
  uint16_t ratio;
  double t;
};

class MorphRatios : public ::testing::TestWithParam<RatioCase> {};

TEST_P(MorphRatios, InterpolatesEveryPart) {
  const auto [ratio, t] = GetParam();
  const MorphShape m = Sample();
  Shape s;
  MorphAt(m, ratio, s);
  // At ratio 23593, t is about 0.36, so the line width goes from 20 towards 120 and comes to about
  // 56.
  auto lerp = [t](double a, double b) { return a + (b - a) * t; };

  EXPECT_NEAR(s.bounds.xmin, lerp(0, 100), 0.5);
  EXPECT_NEAR(s.bounds.ymin, lerp(0, -200), 0.5);
  EXPECT_NEAR(s.bounds.xmax, lerp(100, 300), 0.5);

  // The size checks are ASSERTs because the lines after them index into the list.
  ASSERT_EQ(s.fills.size(), 1u);
  const FillStyle& f = s.fills[0];
  EXPECT_EQ(f.kind, FillKind::LinearGradient);
  // Colours, stop ratios and widths may be rounded to whole numbers, up to half a unit from the
  // exact value; the extra 0.01 absorbs floating-point error. Matrices are held to 1e-9 instead.
  EXPECT_NEAR(f.color.r, lerp(0, 255), 0.51);
  EXPECT_NEAR(f.color.g, lerp(100, 0), 0.51);
  EXPECT_NEAR(f.color.a, lerp(255, 55), 0.51);
  EXPECT_NEAR(f.matrix.a, lerp(1, 3), 1e-9);
  EXPECT_NEAR(f.matrix.c, lerp(0, -2), 1e-9);
  EXPECT_NEAR(f.matrix.ty, lerp(0, -50), 1e-9);
  ASSERT_EQ(f.stops.size(), 2u);
  EXPECT_NEAR(f.stops[0].ratio, lerp(0, 50), 0.51);
  EXPECT_NEAR(f.stops[1].color.r, lerp(255, 0), 0.51);
  EXPECT_NEAR(f.stops[0].color.a, lerp(255, 0), 0.51);

  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_NEAR(s.lines[0].width, lerp(20, 120), 0.51);
  EXPECT_NEAR(s.lines[0].color.b, lerp(10, 70), 0.51);

  ASSERT_EQ(s.edges.size(), 3u);
  // Straight to curve: the start's control point is its middle (50, 0).
  EXPECT_TRUE(s.edges[0].curved);
  EXPECT_NEAR(s.edges[0].x1, lerp(100, 200), 1e-3);
  EXPECT_NEAR(s.edges[0].cx, lerp(50, 100), 1e-3);
  EXPECT_NEAR(s.edges[0].cy, lerp(0, -100), 1e-3);
  // Curve to straight: the end's control point is its middle (200, 100).
  EXPECT_TRUE(s.edges[1].curved);
  EXPECT_NEAR(s.edges[1].cx, lerp(150, 200), 1e-3);
  EXPECT_NEAR(s.edges[1].cy, lerp(50, 100), 1e-3);
  EXPECT_NEAR(s.edges[2].x0, lerp(100, 200), 1e-3);
  EXPECT_NEAR(s.edges[2].y0, lerp(100, 200), 1e-3);
  EXPECT_EQ(s.edges[2].fill0, 2);
  EXPECT_EQ(s.edges[2].fill1, 1);
  EXPECT_EQ(s.edges[2].line, 1);
}

INSTANTIATE_TEST_SUITE_P(Ratios, MorphRatios,
                         ::testing::Values(RatioCase{0, 0.0}, RatioCase{23593, 23593 / 65535.0},
                                           RatioCase{32768, 32768 / 65535.0},
                                           RatioCase{62915, 62915 / 65535.0},
                                           RatioCase{65535, 1.0}));

// Compares with EXPECT_EQ and no tolerance: at both ends the blend must give back the stored
// values, without rounding left over from the interpolation. The second call writes into the same
// shape and must replace what the first one left.
TEST(Morph, EndpointsReproduceTheOutlinesExactly) {
  const MorphShape m = Sample();
  Shape s;
  MorphAt(m, 0, s);
  EXPECT_EQ(s.edges[1].x1, m.start_edges[1].x1);
  EXPECT_EQ(s.fills[0].color, m.fills[0].start_color);
  EXPECT_EQ(s.fills[0].matrix, m.fills[0].start_matrix);
  MorphAt(m, 65535, s);
  EXPECT_EQ(s.edges[1].x1, m.end_edges[1].x1);
  EXPECT_EQ(s.fills[0].color, m.fills[0].end_color);
  EXPECT_EQ(s.fills[0].matrix, m.fills[0].end_matrix);
  EXPECT_EQ(s.fills[0].stops, m.fills[0].end_stops);
}

TEST(Morph, ReusesTheOutputStorage) {
  const MorphShape m = Sample();
  Shape s;
  MorphAt(m, 100, s);
  // The addresses are taken after the first morph has sized the lists. If a later morph of the
  // same shape at another ratio reallocated them, playing it would allocate on each step.
  const Edge* edges = s.edges.data();
  const GradientStop* stops = s.fills[0].stops.data();
  MorphAt(m, 40000, s);
  EXPECT_EQ(s.edges.data(), edges);
  EXPECT_EQ(s.fills[0].stops.data(), stops);
}

TEST(Morph, MismatchedListsKeepOnlyTheCommonPart) {
  MorphShape m = Sample();
  // Leaves two end edges against three start edges, and one end stop against two. Entries without
  // a partner must be dropped, not read past the end of the shorter list.
  m.end_edges.pop_back();
  m.fills[0].end_stops.pop_back();
  Shape s;
  s.edges.resize(10);  // leftovers from an earlier, bigger morph must go
  MorphAt(m, 30000, s);
  EXPECT_EQ(s.edges.size(), 2u);
  EXPECT_EQ(s.fills[0].stops.size(), 1u);
}

}  // namespace
}  // namespace ws::player
