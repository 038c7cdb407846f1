// Pixel regions: the union of rectangles, less or within a rectangle, against the same sets
// kept pixel by pixel.
#include "gfx/region.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ws::gfx {
namespace {

constexpr int kSize = 40;  // the grid the sets live in

// A set of pixels of the grid, one bool each.
struct Pixels {
  std::vector<bool> in = std::vector<bool>(kSize * kSize, false);
  // Rectangles leave out their right and bottom edges, so an empty one adds nothing; parts beyond
  // the grid are cut off. With value false it takes pixels away, the counterpart of
  // Region::Subtract.
  void Add(const IntRect& r, bool value = true) {
    for (int y = std::max(r.y0, 0); y < std::min(r.y1, kSize); ++y)
      for (int x = std::max(r.x0, 0); x < std::min(r.x1, kSize); ++x) in[y * kSize + x] = value;
  }
  // The counterpart of Region::Intersect. An empty rectangle clears the whole set.
  void Keep(const IntRect& r) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (x < r.x0 || x >= r.x1 || y < r.y0 || y >= r.y1) in[y * kSize + x] = false;
  }
  int64_t Count() const { return std::count(in.begin(), in.end(), true); }
};

// The region's pixels, each covered once by its rectangles; and its bands as few as can be.
Pixels Of(const Region& r) {
  Pixels p;
  std::vector<IntRect> rects;
  r.AppendRects(rects);
  for (const IntRect& rect : rects) {
    for (int y = rect.y0; y < rect.y1; ++y)
      for (int x = rect.x0; x < rect.x1; ++x) {
        // Looked at before it is set, so that a second rectangle over the same pixel is reported.
        // The index is not clamped: the rectangles have to lie within the grid, which the bounds
        // given to the builder see to.
        EXPECT_FALSE(p.in[y * kSize + x]) << "pixel " << x << "," << y << " twice";
        p.in[y * kSize + x] = true;
      }
  }
  const auto bands = r.bands();
  for (size_t i = 1; i < bands.size(); ++i) {
    // Only touching bands can be joined: rows 0-4 and 4-9 that both span 0-4 have to be one band,
    // while the same spans with a gap of rows between them stay two.
    const bool touching = bands[i - 1].y1 == bands[i].y0;
    const auto a = r.SpansOf(bands[i - 1]), b = r.SpansOf(bands[i]);
    EXPECT_FALSE(touching && std::equal(a.begin(), a.end(), b.begin(), b.end()))
        << "bands " << i - 1 << " and " << i << " could be one";
  }
  return p;
}

IntRect RandomRect(std::mt19937& rng) {
  // Corners from -5 to 45 and sizes from 0 to 15 give empty rectangles too, and ones partly or
  // wholly off the grid.
  std::uniform_int_distribution<int> at(-5, kSize + 5), size(0, 15);
  const int x = at(rng), y = at(rng);
  return {x, y, x + size(rng), y + size(rng)};
}

TEST(Region, UnionLessAndWithinMatchPixelSets) {
  std::mt19937 rng(7);
  // The builder and the region are kept from round to round, so Reset and Build have to leave
  // nothing of the round before.
  RegionBuilder builder;
  Region region;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    builder.Reset({0, 0, kSize, kSize});
    Pixels want;
    const int n = 1 + round % 9;
    for (int i = 0; i < n; ++i) {
      const IntRect r = RandomRect(rng);
      builder.Add(r);
      want.Add(r);
    }
    builder.Build(region);
    // Asserted, not just expected, because the steps below go on changing this same pair.
    ASSERT_EQ(Of(region).in, want.in);
    EXPECT_EQ(region.Area(), want.Count());
    EXPECT_EQ(region.Empty(), want.Count() == 0);
    for (int k = 0; k < 3; ++k) {
      const IntRect cut = RandomRect(rng);
      EXPECT_EQ(region.Intersects(cut), [&] {
        Pixels both = want;
        both.Keep(cut);
        return both.Count() > 0;
      }());
      region.Subtract(cut);
      want.Add(cut, false);
      ASSERT_EQ(Of(region).in, want.in) << "less " << k;
    }
    // The bounds of what lies within a rectangle: those of the pixels in both.
    const IntRect look = RandomRect(rng);
    Pixels seen = want;
    seen.Keep(look);
    // Starts inside out, so that the first pixel sets all four sides: pixel 3,4 alone gives 3,4 -
    // 4,5. With no pixel it would stay that way, hence the empty rectangle below.
    IntRect expect{kSize, kSize, 0, 0};
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (seen.in[y * kSize + x])
          expect = {std::min(expect.x0, x), std::min(expect.y0, y), std::max(expect.x1, x + 1),
                    std::max(expect.y1, y + 1)};
    if (seen.Count() == 0) expect = {};
    const IntRect got = region.BoundsWithin(look);
    EXPECT_TRUE(got == expect) << "bounds within " << look.x0 << "," << look.y0 << " - " << look.x1
                               << "," << look.y1;
    const IntRect within = RandomRect(rng);
    region.Intersect(within);
    want.Keep(within);
    ASSERT_EQ(Of(region).in, want.in);
    // The bounds hold every pixel and touch the set on each side.
    const IntRect b = region.Bounds();
    Pixels outside = want;
    outside.Add(b, false);
    EXPECT_EQ(outside.Count(), 0);
    if (!region.Empty()) {
      // One-pixel strips along the left, right, top and bottom sides; a bound drawn too wide
      // leaves one of them without a pixel.
      for (const IntRect edge :
           {IntRect{b.x0, b.y0, b.x0 + 1, b.y1}, IntRect{b.x1 - 1, b.y0, b.x1, b.y1},
            IntRect{b.x0, b.y0, b.x1, b.y0 + 1}, IntRect{b.x0, b.y1 - 1, b.x1, b.y1}}) {
        Pixels on = want;
        on.Keep(edge);
        EXPECT_GT(on.Count(), 0);
      }
    }
  }
}

TEST(Region, LessAndWithinAnotherRegionMatchPixelSets) {
  std::mt19937 rng(11);
  RegionBuilder builder;
  // Adds the same n rectangles to both. The pixels are not cleared first, so they have to come in
  // empty; with n of 0 both stay empty.
  const auto random_region = [&](Region& out, Pixels& pixels, int n) {
    builder.Reset({0, 0, kSize, kSize});
    for (int i = 0; i < n; ++i) {
      const IntRect r = RandomRect(rng);
      builder.Add(r);
      pixels.Add(r);
    }
    builder.Build(out);
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    Region a, b;
    Pixels pa, pb;
    // The two counts run through all 42 pairs of 0 to 6 and 0 to 5 rectangles: round 10 has 3 and
    // 1.
    random_region(a, pa, round % 7);  // empty ones too
    random_region(b, pb, (round / 7) % 6);
    Region less = a, within = a;
    less.Subtract(b);
    within.Intersect(b);
    Pixels want_less = pa, want_within = pa;
    for (int p = 0; p < kSize * kSize; ++p) {
      if (pb.in[p]) want_less.in[p] = false;
      if (!pb.in[p]) want_within.in[p] = false;
    }
    ASSERT_EQ(Of(less).in, want_less.in);
    ASSERT_EQ(Of(within).in, want_within.in);
  }
}

TEST(Region, RowsAndParts) {
  RegionBuilder builder;
  builder.Reset({0, 0, 100, 100});
  builder.Add({10, 10, 30, 20});
  builder.Add({50, 10, 60, 30});
  builder.Add({25, 12, 40, 14});  // joins the first in rows 12 and 13
  Region r;
  builder.Build(r);
  RegionRows rows(r);
  struct Case {
    int y;
    std::vector<Region::Span> spans;
  };
  // A rectangle's y1 is not one of its rows: row 14 is already past the third one, so its span is
  // 10-30 again, and row 30 is past the last. Rows 5 and 30 lie outside every band and give no
  // spans.
  for (const Case& c : {Case{5, {}}, Case{10, {{10, 30}, {50, 60}}}, Case{12, {{10, 40}, {50, 60}}},
                        Case{14, {{10, 30}, {50, 60}}}, Case{25, {{50, 60}}}, Case{30, {}}}) {
    const auto got = rows.Row(c.y);
    EXPECT_EQ(std::vector<Region::Span>(got.begin(), got.end()), c.spans) << "row " << c.y;
  }
  std::vector<std::pair<int, int>> parts;
  const Region::Span row[] = {{10, 40}, {50, 60}};
  ForEachPart(0, 55, row, [&](int a, int b) { parts.emplace_back(a, b); });
  EXPECT_EQ(parts, (std::vector<std::pair<int, int>>{{10, 40}, {50, 55}}));
  parts.clear();
  // Exactly the gap between the spans: the first ends before 40 and the second starts at 50, so
  // the function is not called at all.
  ForEachPart(40, 50, row, [&](int a, int b) { parts.emplace_back(a, b); });
  EXPECT_TRUE(parts.empty());
}

// Known unions and differences, rectangle by rectangle: bands top to bottom, spans left to
// right, touching rows of the same spans joined.
TEST(Region, RectanglesOfKnownCases) {
  struct Case {
    const char* name;
    std::vector<IntRect> add;
    IntRect less;  // subtracted after the union (empty: nothing)
    std::vector<IntRect> want;
  };
  // In the overlapping case rows 3 to 5 hold 0-6 and 3-9, which join to 0-9, while the rows above
  // and below keep one square's span each, so three bands come out.
  const Case cases[] = {
      {"one", {{2, 3, 7, 9}}, {}, {{2, 3, 7, 9}}},
      {"empty and clipped away", {{5, 5, 5, 9}, {-9, -9, -1, -1}}, {}, {}},
      {"clipped to the bounds", {{-5, 30, 10, 60}}, {}, {{0, 30, 10, 40}}},
      {"apart in one row", {{0, 0, 4, 4}, {10, 0, 14, 4}}, {}, {{0, 0, 4, 4}, {10, 0, 14, 4}}},
      {"side by side join", {{0, 0, 4, 4}, {4, 0, 9, 4}}, {}, {{0, 0, 9, 4}}},
      {"stacked join", {{0, 0, 4, 4}, {0, 4, 4, 9}}, {}, {{0, 0, 4, 9}}},
      {"overlapping", {{0, 0, 6, 6}, {3, 3, 9, 9}}, {}, {{0, 0, 6, 3}, {0, 3, 9, 6}, {3, 6, 9, 9}}},
      {"two boxes of a turning hand stay apart",
       {{10, 10, 14, 30}, {20, 12, 24, 32}},
       {},
       {{10, 10, 14, 12}, {10, 12, 14, 30}, {20, 12, 24, 30}, {20, 30, 24, 32}}},
      {"a hole punched",
       {{0, 0, 9, 9}},
       {3, 3, 6, 6},
       {{0, 0, 9, 3}, {0, 3, 3, 6}, {6, 3, 9, 6}, {0, 6, 9, 9}}},
      {"less all", {{1, 1, 5, 5}, {7, 1, 9, 5}}, {0, 0, 40, 40}, {}},
      {"less beside it", {{1, 1, 5, 5}}, {5, 1, 9, 5}, {{1, 1, 5, 5}}},
  };
  RegionBuilder builder;
  Region region;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    builder.Reset({0, 0, kSize, kSize});
    for (const IntRect& r : c.add) builder.Add(r);
    builder.Build(region);
    // Called for every case, so an empty rectangle has to leave the region as it was.
    region.Subtract(c.less);
    std::vector<IntRect> got;
    region.AppendRects(got);
    EXPECT_EQ(got, c.want);
  }
}

}  // namespace
}  // namespace ws::gfx
