// Our painter against the Cairo reference painter on a table of small fixtures.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/player/raster/model_shapes.h"
#include "tools/png.h"
#include "tools/raster/cairo_painter.h"

namespace ws::player::testing {
namespace {

// Draws each fixture with our painter and with Cairo's and compares the two pictures pixel by
// pixel. EdgeMask first sorts the pixels into those near an outline and the rest, because the two
// may round partial coverage differently but must nearly agree inside. The inside is held to a
// small mean and a worst pixel, the edges to a looser mean. A second test checks colour transforms
// against numbers worked out by arithmetic. Shapes are in twips, 20 to a pixel, and each draw's
// matrix takes them to pixels.
struct Case {
  std::string name;
  int width = 64, height = 64;
  // Called inside the test, so the draws are not built with the table. The lambdas in Cases()
  // capture by value, which keeps the shared bitmaps alive after that function returns.
  std::function<std::vector<Draw>()> make;
  int worst = 6;  // the largest difference of one channel of one pixel away from edges
};

Draw Make(Shape s, Matrix m, ColorTransform cx = {}) {
  Draw d;
  d.shape = std::move(s);
  d.matrix = m;
  d.cx = cx;
  return d;
}

// Four multipliers come first, then four amounts to add on the 0 to 255 scale, both in the order
// red, green, blue, alpha. With rm = 0.5 and ra = 40, a red of 220 becomes 150.
ColorTransform Cx(float rm, float gm, float bm, float am, float ra, float ga, float ba, float aa) {
  ColorTransform t;
  t.rm = rm, t.gm = gm, t.bm = bm, t.am = am, t.ra = ra, t.ga = ga, t.ba = ba, t.aa = aa;
  return t;
}

// The 1 passed to AddRect is a style index that counts from one, so it names the fill just pushed;
// 0 would mean no fill.
Shape RectShape(FillStyle fill, double x0, double y0, double x1, double y1) {
  Shape s;
  s.fills.push_back(std::move(fill));
  AddRect(s, x0, y0, x1, y1, 1);
  return s;
}

// Then applies its second argument first: twips are scaled to pixels, turned about the shape's own
// origin, and only then moved to (cx, cy). At scale 1.1 a half-width of 400 twips reaches 400 *
// 1.1 / 20 = 22 pixels from that centre.
Matrix CentredRotation(double deg, double scale, double cx, double cy) {
  return Then(Matrix::Translate(cx, cy), Then(Rotate(deg), Matrix::Scale(scale / 20, scale / 20)));
}

MorphShape BarMorph() {
  MorphShape m;
  MorphFillStyle f;
  f.start_color = {255, 0, 0, 255};
  f.end_color = {0, 0, 255, 128};
  m.fills.push_back(f);
  // A rectangle that turns into a triangle bulging on its bottom side.
  m.start_edges = {Line(0, 0, 1000, 0, 0, 1), Line(1000, 0, 1000, 400, 0, 1),
                   Line(1000, 400, 0, 400, 0, 1), Line(0, 400, 0, 0, 0, 1)};
  // MorphAt pairs edges by index and drops those without a partner, so the vanished left side
  // stays in the list as an edge of zero length. The bottom curve runs straight to (0, 0), which
  // keeps the end outline closed.
  m.end_edges = {Line(0, 0, 1000, 0, 0, 1), Line(1000, 0, 1000, 400, 0, 1),
                 Curve(1000, 400, 500, 900, 0, 0, 0, 1), Line(0, 0, 0, 0, 0, 1)};
  return m;
}

// Ratio 0 gives the start outline and 65535 the end; the 21845 used below is exactly a third,
// where the fill's red has dropped from 255 to 170.
Shape MorphShapeAt(uint16_t ratio) {
  Shape s;
  MorphAt(BarMorph(), ratio, s);
  return s;
}

std::vector<Case> Cases() {
  const RGBA red{220, 30, 40, 255}, blue{20, 60, 200, 255};
  auto bmp = TestBitmap(16, 12, false);
  auto opaque = TestBitmap(20, 16, true);
  std::vector<Case> cases = {
      {"rotated_solid", 64, 64,
       [=] {
         return std::vector{Make(RectShape(SolidFill(red), -400, -300, 400, 300),
                                 CentredRotation(30, 1.1, 32, 32))};
       }},
      {"skewed_translucent", 64, 64,
       [=] {
         // The order is a, b, c, d, tx, ty, with x' = a*x + c*y + tx and y' = b*x + d*y + ty. The
         // far corner (700, 800) lands on (35 + 20 + 8, 7 + 36 + 10) = (63, 53), just inside the
         // picture.
         const Matrix skew{1.0 / 20, 0.2 / 20, 0.5 / 20, 0.9 / 20, 8, 10};
         return std::vector{Make(RectShape(SolidFill({10, 200, 90, 140}), 0, 0, 700, 800), skew)};
       }},
      {"colour_transform_add_alpha", 64, 64,
       [=] {
         return std::vector{
             Make(RectShape(SolidFill(blue), 0, 0, 1000, 1000),
                  Then(Matrix::Translate(4, 4), Px())),
             Make(RectShape(SolidFill(red), 0, 0, 800, 800), CentredRotation(15, 1, 36, 36),
                  Cx(0.5f, 1, 0, 0.6f, 40, -10, 255, 0))};
       }},
      {"linear_gradient", 64, 64,
       [=] {
         // The scale turns 32768 gradient units into 900 twips, less than the rectangle's 1120, so
         // the picture also shows how each painter colours what lies past the ends of the ramp.
         auto g =
             GradientFill(FillKind::LinearGradient,
                          {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 255}}, {255, {0, 0, 255, 255}}},
                          Then(Rotate(25), Matrix::Scale(900 / 32768.0, 900 / 32768.0)));
         return std::vector{
             Make(RectShape(g, -560, -560, 560, 560), Then(Matrix::Translate(32, 32), Px()))};
       }},
      {"radial_gradient_alpha_skewed", 64, 64,
       [=] {
         // Both stops are white and differ in opacity alone, so over the blue square a fault in
         // blending alpha shows as a wrong tint. The last stop sits at 180, which leaves the rest
         // of the range up to 255 without a stop of its own.
         auto g = GradientFill(FillKind::RadialGradient,
                               {{0, {255, 255, 255, 0}}, {180, {255, 255, 255, 255}}},
                               Matrix{0.03, -0.02, 0.015, 0.04, 0, 0});
         return std::vector{
             Make(RectShape(SolidFill(blue), 0, 0, 1280, 1280), Px()),
             Make(RectShape(g, -600, -600, 600, 600), Then(Matrix::Translate(32, 32), Px()))};
       }},
      {"radial_gradient_transformed_colours", 64, 64,
       [=] {
         auto g = GradientFill(
             FillKind::RadialGradient,
             {{0, {250, 200, 40, 255}}, {120, {30, 120, 60, 255}}, {255, {90, 20, 160, 255}}},
             Matrix::Scale(0.035, 0.035));
         return std::vector{Make(RectShape(g, -560, -560, 560, 560),
                                 Then(Matrix::Translate(32, 32), Px()),
                                 Cx(0.8f, 1, 1, 1, 0, 30, -20, 0))};
       }},
      {"bitmap_clipped_smooth_rotated", 64, 64,
       [=] {
         // Each bitmap pixel covers 20 twips, so the 16 x 12 picture spans 320 x 240. The
         // rectangle reaches past it on all four sides, where a bitmap that does not repeat has no
         // pixels of its own.
         return std::vector{Make(
             RectShape(BitmapFill(bmp, Matrix::Scale(20, 20), false, true), -200, -150, 520, 400),
             CentredRotation(20, 2.3, 22, 16))};
       }},
      {"bitmap_axis_aligned_smooth", 64, 64,
       [=] {
         // The rectangle is exactly the picture's 20 x 16 pixels in twips. The uneven scales and
         // fractional offset keep sample points off the source pixel centres, and the picture's
         // sides off whole screen pixels.
         return std::vector{
             Make(RectShape(BitmapFill(opaque, Matrix::Scale(20, 20), false, true), 0, 0, 400, 320),
                  Then(Matrix::Translate(3.3, 5.1), Matrix::Scale(1.47 / 20, 1.61 / 20)))};
       }},
      {"bitmap_shrunk_axis_aligned", 64, 64,
       [=] {
         auto big = TestBitmap(90, 100, true);
         return std::vector{
             Make(RectShape(BitmapFill(big, Matrix::Scale(20, 20), false, true), 0, 0, 1800, 2000),
                  Then(Matrix::Translate(1.3, 0.6), Matrix::Scale(0.6 / 20, 0.55 / 20)))};
       }},
      {"bitmap_shrunk_far_axis_aligned", 64, 64,
       [=] {
         // One screen pixel spans 1 / 0.27, about 3.7 source pixels, so blending only the nearest
         // two along each axis would skip some of them; the case above shrinks by less than half.
         auto big = TestBitmap(200, 180, true);
         return std::vector{
             Make(RectShape(BitmapFill(big, Matrix::Scale(20, 20), false, true), 0, 0, 4000, 3600),
                  Then(Matrix::Translate(2.1, 3.4), Matrix::Scale(0.27 / 20, 0.3 / 20)))};
       }},
      {"bitmap_repeating_smooth", 64, 64,
       [=] {
         // One tile is 320 x 240 twips against a rectangle of 1200 x 1200, so several seams
         // between tiles, tilted by 10 degrees, fall inside the picture.
         return std::vector{
             Make(RectShape(BitmapFill(bmp, Then(Rotate(10), Matrix::Scale(20, 20)), true, true), 0,
                            0, 1200, 1200),
                  Then(Matrix::Translate(2.2, 1.7), Px()))};
       }},
      {"bitmap_repeating_nearest", 64, 64,
       [=] {
         return std::vector{Make(
             RectShape(BitmapFill(opaque, Matrix::Scale(20, 20), true, false), 0, 0, 1200, 1200),
             Then(Matrix::Translate(1.1, 2.3), Matrix::Scale(1.37 / 20, 1.29 / 20)))};
       }},
      {"opaque_bitmap_faded_over_solid", 64, 64,
       [=] {
         // The bitmap is opaque and only the transform makes it translucent. Copying its pixels
         // because the source has no alpha would hide the blue that must show through.
         return std::vector{
             Make(RectShape(SolidFill(blue), 0, 0, 1280, 1280), Px()),
             Make(RectShape(BitmapFill(opaque, Matrix::Scale(20, 20), false, true), 0, 0, 400, 320),
                  Then(Matrix::Translate(2, 3), Matrix::Scale(2.5 / 20, 2.5 / 20)),
                  Cx(1, 1, 1, 0.5f, 0, 0, 0, 0))};
       }},
      {"bitmap_colour_transform", 64, 64,
       [=] {
         return std::vector{
             Make(RectShape(BitmapFill(bmp, Matrix::Scale(20, 20), false, true), 0, 0, 320, 240),
                  Then(Matrix::Translate(4.5, 6.5), Matrix::Scale(3.1 / 20, 3.1 / 20)),
                  Cx(0.7f, 1.2f, 0.4f, 0.8f, 30, 0, 60, 10))};
       }},
      {"thick_lines_round_joins", 64, 64,
       [=] {
         // Both fill indices of every edge are 0 and the line index is 1, so only the stroke is
         // drawn, 100 twips or 5 pixels wide.
         Shape s;
         s.lines.push_back({100, {30, 30, 30, 255}});
         s.edges = {Line(100, 100, 1000, 200, 0, 0, 1), Line(1000, 200, 300, 1100, 0, 0, 1),
                    Curve(300, 1100, 1200, 1200, 1100, 700, 0, 0, 1)};
         return std::vector{Make(s, Px())};
       }},
      {"thin_line_kept_one_pixel", 64, 64,
       [=] {
         // At 2 twips the line would be a tenth of a pixel wide; both painters are expected to
         // widen it to a full pixel rather than let it fade.
         Shape s;
         s.lines.push_back({2, {200, 0, 0, 255}});
         s.edges = {Line(40, 100, 1200, 900, 0, 0, 1), Line(1200, 900, 200, 1200, 0, 0, 1)};
         return std::vector{Make(s, Px())};
       }},
      {"filled_outlined_curves", 64, 64,
       [=] {
         // The squash to 0.6 comes after the rotation and the scaling to pixels, so it also makes
         // the stroke's width vary round the rim: about 2 pixels at the sides and 1.2 at top and
         // bottom.
         Shape s;
         s.fills.push_back(SolidFill({240, 180, 20, 255}));
         s.lines.push_back({40, {0, 0, 0, 200}});
         AddCircle(s, 0, 0, 500, 1, 1);
         return std::vector{Make(s, Then(Matrix::Translate(32, 32),
                                         Then(Matrix::Scale(1, 0.6), Then(Rotate(30), Px()))))};
       },
       16},  // the squashed stroke's rim, where the two painters round its width apart
      {"two_fills_with_hole", 64, 64,
       [=] {
         Shape s;
         s.fills = {SolidFill(red), SolidFill(blue)};
         AddCircle(s, 640, 640, 560, 1);
         // An inner square: fill 2 inside, fill 1 outside (reversed edges carry fill0 = 1).
         const std::vector<Point> sq{{440, 440}, {840, 440}, {840, 840}, {440, 840}};
         // Each side of the square is a single edge that carries both fills, so the two areas meet
         // along the same line; the modulo joins the last corner to the first.
         for (size_t i = 0; i < 4; ++i) {
           const Point a = sq[i], b = sq[(i + 1) % 4];
           s.edges.push_back(Line(static_cast<float>(a.x), static_cast<float>(a.y),
                                  static_cast<float>(b.x), static_cast<float>(b.y), 1, 2));
         }
         return std::vector{Make(s, Px())};
       }},
      {"glyph_solid_override", 64, 64,
       [=] {
         // The outline lies above its baseline, at negative y. The matrix below puts the centre at
         // 4 + 500 * 0.055 = 31.5 across and 60 - 27.5 = 32.5 down.
         Shape glyph;
         glyph.fills.push_back(SolidFill({0, 0, 0, 255}));
         AddCircle(glyph, 500, -500, 380, 1);
         // The counter: an inner circle run the other way round.
         Shape inner;
         AddCircle(inner, 500, -500, 200, 1);
         // Swapping the end points reverses an arc without changing its curve, since the control
         // point serves both directions. The inner contour then winds against the outer one, and
         // the two cancel to zero in the middle, leaving a hole.
         for (Edge e : inner.edges) {
           std::swap(e.x0, e.x1);
           std::swap(e.y0, e.y1);
           glyph.edges.push_back(e);
         }
         Draw d = Make(glyph, Then(Matrix::Translate(4, 60), Matrix::Scale(0.055, 0.055)),
                       Cx(0, 0, 0, 1, 124, 124, 124, 0));
         d.has_solid = true;
         d.solid = {0, 0, 0, 255};
         return std::vector{d};
       }},
      {"morph_start", 64, 64,
       [=] { return std::vector{Make(MorphShapeAt(0), Then(Matrix::Translate(4, 4), Px()))}; }},
      {"morph_third", 64, 64,
       [=] { return std::vector{Make(MorphShapeAt(21845), Then(Matrix::Translate(4, 4), Px()))}; }},
      {"morph_end", 64, 64,
       [=] { return std::vector{Make(MorphShapeAt(65535), Then(Matrix::Translate(4, 4), Px()))}; }},
  };
  return cases;
}

// A copy of the shape with every fill and line in opaque white: its picture marks edges.
Draw Silhouette(const Draw& d) {
  Draw s = d;
  // Replacing the whole style, not just its colour, keeps clear parts of gradients and bitmaps
  // from being taken for outlines.
  for (FillStyle& f : s.shape.fills) f = SolidFill({255, 255, 255, 255});
  for (LineStyle& l : s.shape.lines) l.color = {255, 255, 255, 255};
  // A fade left in place would turn the inside grey, and EdgeMask would then count all of it as
  // edge.
  s.cx = {};
  s.has_solid = false;
  return s;
}

// Pixels within a pixel of any partly covered pixel of any draw.
std::vector<bool> EdgeMask(const std::vector<Draw>& draws, int w, int h) {
  std::vector<bool> edge(static_cast<size_t>(w) * h, false);
  // The mask comes from Cairo alone, so a misplaced outline of ours cannot widen it and excuse
  // itself.
  auto cairo = MakeCairoPainter(Quality::High);
  for (const Draw& d : draws) {
    // Each draw gets its own black picture, so an outline is still found where another draw covers
    // it.
    const Image sil = Render(*cairo, {Silhouette(d)}, w, h, {0, 0, 0, 255});
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        bool seen_on = false, seen_off = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            // Clamping repeats the border pixels, so a shape that runs off the picture gets no
            // edge along the picture's border.
            const int xx = std::clamp(x + dx, 0, w - 1), yy = std::clamp(y + dy, 0, h - 1);
            // White over black is grey at any coverage, so one channel is enough to read it.
            const int v = Channel(sil.at(xx, yy), 0);
            if (v != 0) seen_on = true;
            if (v != 255) seen_off = true;
          }
        }
        // One partly covered pixel, say 100, sets both flags by itself. So do a 0 and a 255 side
        // by side, which means outlines lying exactly on pixel borders are masked too.
        if (seen_on && seen_off) edge[static_cast<size_t>(y) * w + x] = true;
      }
    }
  }
  return edge;
}

class CompareWithCairo : public ::testing::TestWithParam<Case> {};

TEST_P(CompareWithCairo, MatchesAwayFromEdgesAndCloselyAtEdges) {
  const Case& c = GetParam();
  const std::vector<Draw> draws = c.make();
  auto ours = MakePainter(Quality::High);
  // Cairo enlarges pictures bilinearly: ours does the same here (its sharper enlargement has
  // tests of its own, in painter_test).
  ours->SetUpscaleFilter(UpscaleFilter::Bilinear);
  auto cairo = MakeCairoPainter(Quality::High);
  const Image a = Render(*ours, draws, c.width, c.height);
  const Image b = Render(*cairo, draws, c.width, c.height);
  const std::vector<bool> edge = EdgeMask(draws, c.width, c.height);
  // RASTER_DUMP_DIR=dir keeps both pictures for a look.
  if (const char* dir = std::getenv("RASTER_DUMP_DIR")) {
    Image ca = a, cb = b;
    tool::WritePng(std::string(dir) + "/" + c.name + "_ours.png", ca.Buffer(), nullptr);
    tool::WritePng(std::string(dir) + "/" + c.name + "_cairo.png", cb.Buffer(), nullptr);
  }

  double sum_in = 0, sum_edge = 0;
  size_t n_in = 0, n_edge = 0;
  int worst_in = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const uint32_t p = a.at(x, y), q = b.at(x, y);
      int d = 0;
      for (int ch = 0; ch < 4; ++ch) d += std::abs(Channel(p, ch) - Channel(q, ch));
      if (edge[static_cast<size_t>(y) * c.width + x]) {
        sum_edge += d;
        ++n_edge;
      } else {
        sum_in += d;
        ++n_in;
        worst_in = std::max(worst_in, MaxChannelDiff(p, q));
      }
    }
  }
  ASSERT_GT(n_in, 0u);
  const double mean_in = sum_in / (4.0 * static_cast<double>(n_in));
  const double mean_edge = n_edge ? sum_edge / (4.0 * static_cast<double>(n_edge)) : 0;
  RecordProperty("interior_mean", std::to_string(mean_in));
  RecordProperty("edge_mean", std::to_string(mean_edge));
  EXPECT_LE(mean_in, 1.0) << "interior mean difference per channel";
  EXPECT_LE(worst_in, c.worst) << "the worst pixel away from edges";
  EXPECT_LE(mean_edge, 6.0) << "edge mean difference per channel over " << n_edge << " pixels";
  // The fixture must draw something: a blank picture would match trivially.
  size_t changed = 0;
  for (uint32_t p : b.pixels) changed += p != 0xFFFFFFFFu;
  EXPECT_GT(changed, static_cast<size_t>(c.width * c.height / 20));
}

// GoogleTest wants these names unique and made of letters, digits and underscores, so a new
// fixture's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(Fixtures, CompareWithCairo, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& p) { return p.param.name; });

// The reference painter computes colour transforms the way ours does, so agreeing with it
// proves nothing about them: a square of each paint under a transform, over white, against the
// colour worked out by hand (channel * mult + add, clamped; then over white).
TEST(ColourTransforms, MatchValuesWorkedOutByHand) {
  // The wanted colour is what ends up in the picture after compositing over opaque white, so its
  // alpha is 255 even where the transform makes the paint translucent.
  struct Row {
    const char* name;
    FillStyle fill;
    ColorTransform cx;
    RGBA want;
  };
  auto flat = std::make_shared<Bitmap>();
  flat->width = flat->height = 4;
  flat->pixels.assign(16, 0xFF6496C8u);  // (100, 150, 200), opaque
  const Row rows[] = {
      // (220, 30, 40) -> (150, 20, 255) at alpha 153, premultiplied (90, 12, 153), over white
      // + 255 * 102 / 255 = 102 each.
      {"solid, half red, blue added past full, alpha 0.6",
       SolidFill({220, 30, 40, 255}),
       Cx(0.5f, 1, 0, 0.6f, 40, -10, 255, 0),
       {192, 114, 255, 255}},
      // (100, 150, 200) -> (60, 250, 0): -100 clamps to 0; opaque.
      {"bitmap, green doubled, blue taken away",
       BitmapFill(flat, Matrix::Scale(20, 20), true, false),
       Cx(0.5f, 2, 1, 1, 10, -50, -300, 0),
       {60, 250, 0, 255}},
      // (80, 40, 20) -> (120, 140, 20) at alpha 127 (127.5 cut), premultiplied (60, 70, 10),
      // over white + 128.
      {"gradient of one colour, alpha halved",
       GradientFill(FillKind::LinearGradient, {{0, {80, 40, 20, 255}}, {255, {80, 40, 20, 255}}},
                    Matrix::Scale(0.05, 0.05)),
       Cx(1.5f, 1, 1, 0.5f, 0, 100, 0, 0),
       {188, 198, 138, 255}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto ours = MakePainter(Quality::High);
    // 640 twips make a square of 32 pixels, so the probed pixel (16, 16) is far from any
    // antialiased side.
    const Image img = Render(*ours, {Make(RectShape(r.fill, 0, 0, 640, 640), Px(), r.cx)}, 48, 48);
    const uint32_t p = img.at(16, 16);
    // Channels count from the low byte, so red is 2 and blue is 0. The tolerance of 1 allows for
    // rounding, as with an alpha of 127.5; alpha itself must be exact.
    EXPECT_NEAR(Channel(p, 2), r.want.r, 1);
    EXPECT_NEAR(Channel(p, 1), r.want.g, 1);
    EXPECT_NEAR(Channel(p, 0), r.want.b, 1);
    EXPECT_EQ(Channel(p, 3), r.want.a);
  }
}

}  // namespace
}  // namespace ws::player::testing
