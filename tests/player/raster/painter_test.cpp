// Our painter on its own: seams, clipping, coverage, quality and hostile input.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "player/raster/geometry.h"
#include "tests/player/raster/model_shapes.h"
#include "tools/raster/cairo_painter.h"

namespace ws::player::testing {
namespace {

Draw Make(Shape s, Matrix m) {
  Draw d;
  d.shape = std::move(s);
  d.matrix = m;
  return d;
}

// The shape drawn on white within `clip` of a size x size image that is transparent elsewhere.
Image DrawWithin(Painter& painter, const Shape& s, const Matrix& m, int size, const Region& clip) {
  Image part{size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size, 0)};
  FrameBuffer fb = part.Buffer();
  painter.Begin(fb, clip, {255, 255, 255, 255});
  painter.DrawShape(s, m, {});
  painter.End();
  return part;
}

// ---- A colour over itself -------------------------------------------------------------

// Where the painter says a colour painted over pixels of that colour leaves them as they were,
// it does: at every coverage of curved and tilted edges, where two contours of one fill
// overlap, and for gradients between opacities of the colour.
TEST(ColourOverItself, LeavesThePixelsExactlyAsTheyWere) {
  struct Case {
    const char* name;
    RGBA colour;
    FillStyle fill;
    bool translucent;
  };
  const Matrix spread{0.02, 0.01, -0.01, 0.02, 500, 500};
  const Case cases[] = {
      {"white", {255, 255, 255, 255}, SolidFill({255, 255, 255, 255}), false},
      {"black", {0, 0, 0, 255}, SolidFill({0, 0, 0, 255}), false},
      {"any opaque colour", {200, 120, 41, 255}, SolidFill({200, 120, 41, 255}), false},
      {"half-clear cyan", {0, 255, 255, 255}, SolidFill({0, 255, 255, 100}), true},
      {"white from clear to opaque",
       {255, 255, 255, 255},
       GradientFill(FillKind::RadialGradient,
                    {{0, {255, 255, 255, 0}}, {255, {255, 255, 255, 255}}}, spread),
       true},
      {"black between two opacities",
       {0, 0, 0, 255},
       GradientFill(FillKind::LinearGradient, {{0, {0, 0, 0, 30}}, {255, {0, 0, 0, 200}}}, spread),
       true},
  };
  auto painter = MakePainter(Quality::High);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(painter->KeepsColourUnderItself(c.colour, c.translucent));
    Shape s;
    s.fills = {c.fill};
    AddCircle(s, 500, 500, 370, 1);
    AddRect(s, 200, 150, 900, 420, 1);  // overlaps the circle: coverage adds up there
    const Image img =
        Render(*painter, {Make(s, Then(Matrix::Translate(3.3, 2.7), Then(Rotate(17), Px())))}, 64,
               64, c.colour);
    const uint32_t plain =
        0xFF000000u | (uint32_t{c.colour.r} << 16) | (uint32_t{c.colour.g} << 8) | c.colour.b;
    size_t differing = 0;
    for (const uint32_t px : img.pixels) differing += px != plain;
    EXPECT_EQ(differing, 0u);
  }
  // Painted over another colour, the same shapes do show (the case is not vacuous).
  Shape s;
  s.fills = {SolidFill({255, 255, 255, 255})};
  AddCircle(s, 500, 500, 370, 1);
  const Image on_grey = Render(*painter, {Make(s, Px())}, 64, 64, {128, 128, 128, 255});
  EXPECT_NE(on_grey.at(25, 25), 0xFF808080u);
}

// ---- Seams between neighbouring fills of one shape ------------------------------------

// A square from (0,0) to (s,s) split down its middle: fill `left` on the left half, `right`
// on the right; the shared middle edge carries both.
Shape SplitSquare(double s, FillStyle left, FillStyle right) {
  Shape sh;
  sh.fills = {std::move(left), std::move(right)};
  const float h = static_cast<float>(s / 2), f = static_cast<float>(s);
  sh.edges = {Line(0, 0, h, 0, 0, 1), Line(h, 0, f, 0, 0, 2), Line(f, 0, f, f, 0, 2),
              Line(f, f, h, f, 0, 2), Line(h, f, 0, f, 0, 1), Line(0, f, 0, 0, 0, 1),
              // The middle, run downwards: its right-hand side is the left half.
              Line(h, 0, h, f, 2, 1)};
  return sh;
}

struct SeamCase {
  std::string name;
  FillStyle left, right;
  Matrix matrix;
};

class Seam : public ::testing::TestWithParam<SeamCase> {};

TEST_P(Seam, SplitSquareDrawsLikeTheWholeSquare) {
  const SeamCase& c = GetParam();
  Shape whole;
  whole.fills = {c.left};
  AddRect(whole, 0, 0, 1000, 1000, 1);
  auto painter = MakePainter(Quality::High);
  const Image split = Render(*painter, {Make(SplitSquare(1000, c.left, c.right), c.matrix)}, 64, 64,
                             {0, 0, 0, 255});
  const Image full = Render(*painter, {Make(whole, c.matrix)}, 64, 64, {0, 0, 0, 255});
  int worst = 0, changed = 0;
  for (size_t i = 0; i < split.pixels.size(); ++i) {
    worst = std::max(worst, MaxChannelDiff(split.pixels[i], full.pixels[i]));
    changed += full.pixels[i] != 0xFF000000u;
  }
  EXPECT_LE(worst, 2);
  EXPECT_GT(changed, 400);
}

const auto kBmp = TestBitmap(8, 8, true);
const Matrix kTilted =
    Then(Matrix::Translate(30, 6), Then(Rotate(33.7), Matrix::Scale(0.041, 0.041)));
const Matrix kOffPixel = Then(Matrix::Translate(7.3, 9.6), Matrix::Scale(0.047, 0.047));

INSTANTIATE_TEST_SUITE_P(
    Fills, Seam,
    ::testing::Values(SeamCase{"same_solid_tilted", SolidFill({200, 120, 40, 255}),
                               SolidFill({200, 120, 40, 255}), kTilted},
                      SeamCase{"same_solid_off_pixel", SolidFill({200, 120, 40, 255}),
                               SolidFill({200, 120, 40, 255}), kOffPixel},
                      SeamCase{"same_bitmap_as_two_styles_tilted",
                               BitmapFill(kBmp, Matrix::Scale(125, 125), false, true),
                               BitmapFill(kBmp, Matrix::Scale(125, 125), false, true), kTilted},
                      SeamCase{"same_gradient_as_two_styles_off_pixel",
                               GradientFill(FillKind::LinearGradient,
                                            {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}},
                                            Matrix{0.03, 0, 0, 0.03, 500, 500}),
                               GradientFill(FillKind::LinearGradient,
                                            {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}},
                                            Matrix{0.03, 0, 0, 0.03, 500, 500}),
                               kOffPixel}),
    [](const ::testing::TestParamInfo<SeamCase>& i) { return i.param.name; });

TEST(SeamOfDifferentColours, LeavesNoBackgroundShowingThrough) {
  // Red and blue halves on a transparent background: every pixel well inside the square
  // must be opaque, the seam included.
  auto painter = MakePainter(Quality::High);
  const Image img = Render(
      *painter,
      {Make(SplitSquare(1000, SolidFill({255, 0, 0, 255}), SolidFill({0, 0, 255, 255})), kTilted)},
      64, 64, {0, 0, 0, 0});
  // Inside: the square's centre region in device space.
  int checked = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      Matrix inv;
      ASSERT_TRUE(kTilted.Invert(inv));
      const Point p = inv.Apply(x + 0.5, y + 0.5);
      if (p.x < 60 || p.x > 940 || p.y < 60 || p.y > 940) continue;
      ++checked;
      EXPECT_GE(Channel(img.at(x, y), 3), 254) << "pixel " << x << "," << y;
    }
  }
  EXPECT_GT(checked, 500);
}

// ---- Coverage ---------------------------------------------------------------------------

struct CoverageCase {
  std::string name;
  double x0, y0, x1, y1;  // rectangle in pixels
  int px, py;             // a probed pixel
  int expected_alpha;     // its coverage x 255
};

class Coverage : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(Coverage, IsTheExactAreaCovered) {
  const CoverageCase& c = GetParam();
  Shape s;
  s.fills = {SolidFill({255, 255, 255, 255})};
  AddRect(s, c.x0 * 20, c.y0 * 20, c.x1 * 20, c.y1 * 20, 1);
  auto painter = MakePainter(Quality::High);
  const Image img = Render(*painter, {Make(s, Px())}, 16, 16, {0, 0, 0, 0});
  EXPECT_NEAR(Channel(img.at(c.px, c.py), 3), c.expected_alpha, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rects, Coverage,
    ::testing::Values(CoverageCase{"aligned_inside", 2, 2, 6, 6, 3, 3, 255},
                      CoverageCase{"aligned_outside", 2, 2, 6, 6, 6, 3, 0},
                      CoverageCase{"half_left", 2.5, 2, 6, 6, 2, 3, 128},
                      CoverageCase{"quarter_corner", 2.5, 2.5, 6, 6, 2, 2, 64},
                      CoverageCase{"thin_sliver", 3.1, 0, 3.3, 16, 3, 8, 51},
                      CoverageCase{"past_left_side", -5, 1, 3.25, 6, 0, 3, 255},
                      CoverageCase{"end_in_right_pixel", -5, 1, 3.25, 6, 3, 3, 64},
                      CoverageCase{"beyond_right_side", 14.5, 1, 40, 6, 15, 3, 255},
                      CoverageCase{"beyond_bottom", 1, 15.75, 6, 40, 2, 15, 64}),
    [](const ::testing::TestParamInfo<CoverageCase>& i) { return i.param.name; });

TEST(Coverage, OverlappingContoursOfOneFillDoNotDoubleUp) {
  // Two overlapping squares of the same fill, same orientation: non-zero, so the overlap is
  // painted once (a translucent colour shows any double painting).
  Shape s;
  s.fills = {SolidFill({0, 0, 0, 128})};
  AddRect(s, 20, 20, 200, 200, 1);
  AddRect(s, 100, 100, 280, 280, 1);
  auto painter = MakePainter(Quality::High);
  const Image img = Render(*painter, {Make(s, Px())}, 16, 16, {255, 255, 255, 255});
  EXPECT_EQ(img.at(2, 2), img.at(7, 7));
  EXPECT_EQ(img.at(7, 7), img.at(12, 12));
  EXPECT_NE(img.at(7, 7), 0xFFFFFFFFu);
}

TEST(Coverage, FillsThatClaimTheSameAreaShareIt) {
  // Damaged data: two fills of one shape over the very same square. Their paints share each
  // pixel instead of adding up to a colour neither has.
  Shape s;
  s.fills = {SolidFill({255, 0, 0, 255}), SolidFill({0, 0, 255, 255})};
  AddRect(s, 40, 40, 280, 280, 1);
  AddRect(s, 40, 40, 280, 280, 2);
  auto painter = MakePainter(Quality::High);
  const Image img = Render(*painter, {Make(s, Px())}, 16, 16, {0, 255, 0, 255});
  const uint32_t p = img.at(7, 7);
  EXPECT_EQ(Channel(p, 3), 255);
  EXPECT_EQ(Channel(p, 1), 0);
  EXPECT_NEAR(Channel(p, 2), 128, 1);
  EXPECT_NEAR(Channel(p, 0), 128, 1);
}

TEST(LowQuality, PaintsNoPartialPixels) {
  Shape s;
  s.fills = {SolidFill({10, 20, 30, 255})};
  AddCircle(s, 300, 300, 260, 1);
  auto painter = MakePainter(Quality::Low);
  const Image img = Render(*painter, {Make(s, Px())}, 32, 32);
  int inside = 0;
  for (uint32_t p : img.pixels) {
    EXPECT_TRUE(p == 0xFFFFFFFFu || p == 0xFF0A141Eu) << std::hex << p;
    inside += p == 0xFF0A141Eu;
  }
  // A circle of radius 13 px covers about 531 pixels.
  EXPECT_NEAR(inside, 531, 25);
}

TEST(LowQuality, NeighbouringFillsShareNoPixel) {
  // Without anti-aliasing every pixel of a red and blue split square is one or the other,
  // the seam included: never a mixture, never the background.
  auto painter = MakePainter(Quality::Low);
  const Image img = Render(
      *painter,
      {Make(SplitSquare(1000, SolidFill({255, 0, 0, 255}), SolidFill({0, 0, 255, 255})), kTilted)},
      64, 64, {0, 255, 0, 255});
  int red = 0, blue = 0;
  for (uint32_t p : img.pixels) {
    EXPECT_TRUE(p == 0xFFFF0000u || p == 0xFF0000FFu || p == 0xFF00FF00u) << std::hex << p;
    red += p == 0xFFFF0000u;
    blue += p == 0xFF0000FFu;
  }
  EXPECT_NEAR(red, blue, red / 10);
  EXPECT_GT(red, 300);
}

TEST(Lines, HairlinesStayAtLeastOnePixelWide) {
  // A horizontal line 1 twip wide, scaled down further: still one full pixel of ink per
  // column, whichever painter.
  Shape s;
  s.lines.push_back({1, {0, 0, 0, 255}});
  s.edges = {Line(40, 200, 560, 200, 0, 0, 1)};
  for (auto* make : {&MakePainter, &MakeCairoPainter}) {
    auto painter = (*make)(Quality::High);
    const Image img = Render(*painter, {Make(s, Matrix::Scale(0.04, 0.04))}, 32, 32);
    // Column 10 is well inside the line (x from 1.6 to 22.4 px).
    int ink = 0;
    for (int y = 0; y < 32; ++y) ink += 255 - Channel(img.at(10, y), 0);
    EXPECT_NEAR(ink, 255, 8);
  }
}

TEST(Lines, AStrokeDrawsTheSamePixelsWhicheverWayItsEdgesRun) {
  // A translucent polyline with a curve and joints at odd angles: as a path, each edge goes on
  // from where the one before ended; with every edge turned round, none does. The union of the
  // pieces (caps at both ends included), and so every pixel, is the same.
  const std::vector<Edge> path = {
      Line(40, 60, 300, 140, 0, 0, 1), Curve(300, 140, 420, 20, 520, 230, 0, 0, 1),
      Line(520, 230, 90, 250, 0, 0, 1), Line(90, 250, 95, 251, 0, 0, 1)};
  for (const uint16_t width : {uint16_t{20}, uint16_t{37}, uint16_t{90}}) {
    Shape along, turned;
    along.lines = turned.lines = {{width, {20, 40, 200, 160}}};
    along.edges = turned.edges = path;
    for (Edge& e : turned.edges) {
      std::swap(e.x0, e.x1);
      std::swap(e.y0, e.y1);
    }
    auto painter = MakePainter(Quality::High);
    const Image a = Render(*painter, {Make(along, Px())}, 32, 16);
    const Image b = Render(*painter, {Make(turned, Px())}, 32, 16);
    EXPECT_EQ(a.pixels, b.pixels) << "width " << width;
    EXPECT_NE(a.at(2, 3), 0xFFFFFFFFu);   // the first point's cap
    EXPECT_NE(a.at(4, 12), 0xFFFFFFFFu);  // the last point's
  }
}

// ---- Images resampled once and reused ---------------------------------------------------

Shape PhotoRect(std::shared_ptr<const Bitmap> bmp) {
  Shape s;
  s.fills = {BitmapFill(std::move(bmp), Matrix::Scale(20, 20), false, true)};
  AddRect(s, 0, 0, 20.0 * 30, 20.0 * 26, 1);
  return s;
}

TEST(ImageCache, RepeatedPlacementsDrawAsAFreshPainterDoes) {
  // One long-lived painter draws each placement three times (the image is resampled on the
  // second sight and copied on the third); a fresh painter filters directly. Both filter
  // bilinearly here: enlarged pictures are resampled on first sight by default (below).
  const auto bmp = TestBitmap(30, 26, true);
  const Shape photo = PhotoRect(bmp);
  const Matrix base = Matrix::Scale(1.5 / 20, 1.5 / 20);
  const std::vector<Matrix> placements = {
      Then(Matrix::Translate(3.25, 2.5), base),
      Then(Matrix::Translate(7.25, -4.5), base),    // whole pixels away: the same samples
      Then(Matrix::Translate(-20.25, 30.5), base),  // partly outside the target
      Then(Matrix::Translate(3.75, 2.5), base),     // another sub-pixel phase
      Then(Matrix::Translate(3.25, 2.5), Matrix::Scale(1.25 / 20, 1.5 / 20)),     // another scale
      Then(Matrix::Translate(50.25, 40.5), Matrix::Scale(-1.5 / 20, -1.5 / 20)),  // mirrored
  };
  auto kept = MakePainter(Quality::High);
  kept->SetUpscaleFilter(UpscaleFilter::Bilinear);
  for (size_t i = 0; i < placements.size(); ++i) {
    Image last;
    for (int k = 0; k < 3; ++k) last = Render(*kept, {Make(photo, placements[i])}, 48, 48);
    auto fresh = MakePainter(Quality::High);
    fresh->SetUpscaleFilter(UpscaleFilter::Bilinear);
    const Image direct = Render(*fresh, {Make(photo, placements[i])}, 48, 48);
    int worst = 0;
    for (size_t p = 0; p < last.pixels.size(); ++p)
      worst = std::max(worst, MaxChannelDiff(last.pixels[p], direct.pixels[p]));
    EXPECT_LE(worst, 1) << "placement " << i;
  }
}

// ---- Enlarged pictures: resampled once, sharply, without halos ---------------------------

// A picture enlarged `scale` times at a sub-pixel offset, as a long-lived painter shows it once
// it keeps the resampled picture (the third time it is drawn).
Image Enlarged(std::shared_ptr<const Bitmap> bmp, double scale, UpscaleFilter filter, int size) {
  Shape s;
  s.fills = {BitmapFill(bmp, Matrix::Scale(20, 20), false, true)};
  AddRect(s, 0, 0, 20.0f * static_cast<float>(bmp->width), 20.0f * static_cast<float>(bmp->height),
          1);
  auto painter = MakePainter(Quality::High);
  painter->SetUpscaleFilter(filter);
  const Matrix m = Then(Matrix::Translate(0.25, 0.25), Matrix::Scale(scale / 20, scale / 20));
  Image img;
  for (int k = 0; k < 3; ++k) img = Render(*painter, {Make(s, m)}, size, size);
  return img;
}

// Dark square on a white ground, edges on whole source pixels.
std::shared_ptr<const Bitmap> SquareOnWhite(int n, int x0, int x1, uint32_t ink) {
  auto b = std::make_shared<Bitmap>();
  b->width = b->height = n;
  b->pixels.assign(static_cast<size_t>(n) * n, 0xFFFFFFFFu);
  for (int y = x0; y < x1; ++y)
    for (int x = x0; x < x1; ++x) b->pixels[static_cast<size_t>(y) * n + x] = ink;
  return b;
}

TEST(Upscale, SharperThanBilinearWithoutHalos) {
  // A hard edge enlarged 2.3 times: fewer pixels in the blur between dark and white, and not one
  // pixel outside the range of the source (a ringing filter would draw a light halo brighter
  // than nothing can be here, or a dark fringe darker than the ink).
  const uint32_t ink = 0xFF402010u;
  const auto bmp = SquareOnWhite(24, 8, 16, ink);
  const Image sharp = Enlarged(bmp, 2.3, UpscaleFilter::CatmullRom, 56);
  const Image soft = Enlarged(bmp, 2.3, UpscaleFilter::Bilinear, 56);
  const auto blurred = [](const Image& img) {
    int n = 0;
    for (int x = 0; x < 56; ++x) {
      const int g = Channel(img.at(x, 28), 1);  // green runs from 0x20 (ink) to 0xFF
      n += g > 0x20 + 20 && g < 0xFF - 20;
    }
    return n;
  };
  EXPECT_LT(blurred(sharp), blurred(soft));
  for (const uint32_t p : sharp.pixels) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_GE(Channel(p, c), Channel(ink, c));
      EXPECT_LE(Channel(p, c), 255);
    }
  }
}

TEST(Upscale, SmoothAndTranslucentPicturesStayTrue) {
  // A linear ramp is reproduced (the filter is exact on straight lines), a flat picture stays
  // flat, and translucent premultiplied pixels stay valid.
  auto ramp = std::make_shared<Bitmap>();
  ramp->width = ramp->height = 20;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const auto v = static_cast<uint32_t>(40 + 8 * x);
      ramp->pixels.push_back(0xFF000000u | (v << 16) | (v << 8) | v);
    }
  const Image img = Enlarged(ramp, 2.0, UpscaleFilter::CatmullRom, 48);
  // Between the first and last source pixel centres: v = 40 + 8 * (u - 0.5), u the source
  // coordinate of the pixel centre.
  for (int x = 4; x < 36; ++x) {
    const double u = (x + 0.5 - 0.25) / 2.0;
    EXPECT_NEAR(Channel(img.at(x, 10), 0), 40 + 8 * (u - 0.5), 1.0) << x;
  }
  auto flat = std::make_shared<Bitmap>();
  flat->width = flat->height = 12;
  flat->pixels.assign(144, 0x80402010u);
  const Image over = Enlarged(flat, 3.0, UpscaleFilter::CatmullRom, 40);
  // Inside the picture, premultiplied 0x80402010 over white.
  EXPECT_EQ(over.at(18, 18), Enlarged(flat, 3.0, UpscaleFilter::Bilinear, 40).at(18, 18));
  const Image seen = Enlarged(TestBitmap(30, 26, false), 1.7, UpscaleFilter::CatmullRom, 56);
  for (const uint32_t p : seen.pixels)
    for (int c = 0; c < 3; ++c) EXPECT_LE(Channel(p, c), Channel(p, 3));
}

// What a painter is told will last is drawn at once as it keeps a placement that comes back,
// not the quicker way it draws one seen once.
TEST(ImageCache, AnEnlargedPictureShowsTheKeptPictureAtOnce) {
  // Whatever came before: the first draw of a fresh painter, lasting or not, shows what a
  // painter that has kept the resampled picture shows. Bilinear pictures are kept from their
  // second sight, and a lasting draw keeps them at once.
  const auto bmp = SquareOnWhite(24, 8, 16, 0xFF402010u);
  Shape s;
  s.fills = {BitmapFill(bmp, Matrix::Scale(20, 20), false, true)};
  AddRect(s, 0, 0, 480, 480, 1);
  const Matrix m = Then(Matrix::Translate(0.25, 0.25), Matrix::Scale(2.3 / 20, 2.3 / 20));
  const std::pair<UpscaleFilter, bool> cases[] = {{UpscaleFilter::CatmullRom, false},
                                                  {UpscaleFilter::CatmullRom, true},
                                                  {UpscaleFilter::Bilinear, true}};
  for (const auto& [filter, lasting] : cases) {
    const Image kept = Enlarged(bmp, 2.3, filter, 56);
    auto fresh = MakePainter(Quality::High);
    fresh->SetUpscaleFilter(filter);
    fresh->SetLasting(lasting);
    EXPECT_EQ(Render(*fresh, {Make(s, m)}, 56, 56).pixels, kept.pixels)
        << "Catmull-Rom " << (filter == UpscaleFilter::CatmullRom) << ", lasting " << lasting;
  }
}

TEST(ImageCache, AnImageReplacedAtTheSamePlacementShowsTheNewPixels) {
  auto kept = MakePainter(Quality::High);
  const Matrix m = Then(Matrix::Translate(2.5, 2.5), Matrix::Scale(1.5 / 20, 1.5 / 20));
  for (uint32_t colour : {0xFF204080u, 0xFFC08020u, 0xFF10F010u}) {
    auto bmp = std::make_shared<Bitmap>();
    bmp->width = 30;
    bmp->height = 26;
    bmp->pixels.assign(30 * 26, colour);
    const Shape photo = PhotoRect(bmp);
    Image img;
    for (int k = 0; k < 3; ++k) img = Render(*kept, {Make(photo, m)}, 48, 48);
    EXPECT_EQ(img.at(20, 20), colour);
  }
}

TEST(ImageCache, APictureAfterAReleasedOneShowsItsOwnPixels) {
  // The engine lets go of a picture's pixels when it no longer shows it; the next picture is
  // resampled into the memory the first one's resampled pixels held, and must show nothing of
  // them. Enlarged and shrunk, each against a fresh painter.
  for (const double scale : {2.2, 0.8}) {
    auto first = std::make_shared<Bitmap>(*TestBitmap(30, 26, true));
    auto second = std::make_shared<Bitmap>();
    second->width = 30;
    second->height = 26;
    for (int i = 0; i < 30 * 26; ++i)
      second->pixels.push_back(0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8));
    const Matrix m = Then(Matrix::Translate(1.25, 2.5), Matrix::Scale(scale / 20, scale / 20));
    auto kept = MakePainter(Quality::High);
    for (int k = 0; k < 3; ++k) (void)Render(*kept, {Make(PhotoRect(first), m)}, 72, 64);
    std::vector<uint32_t>().swap(first->pixels);
    Image again;
    for (int k = 0; k < 3; ++k) again = Render(*kept, {Make(PhotoRect(second), m)}, 72, 64);
    auto fresh = MakePainter(Quality::High);
    Image direct;
    for (int k = 0; k < 3; ++k) direct = Render(*fresh, {Make(PhotoRect(second), m)}, 72, 64);
    EXPECT_EQ(again.pixels, direct.pixels) << "scale " << scale;
  }
}

TEST(ImageCache, ColourTransformAppliesToCachedRows) {
  const auto bmp = TestBitmap(30, 26, true);
  const Shape photo = PhotoRect(bmp);
  const Matrix m = Then(Matrix::Translate(1.5, 1.5), Matrix::Scale(1.5 / 20, 1.5 / 20));
  ColorTransform dim;
  dim.rm = dim.gm = dim.bm = 0.5f;
  auto kept = MakePainter(Quality::High);
  for (int k = 0; k < 3; ++k) Render(*kept, {Make(photo, m)}, 48, 48);
  Draw d = Make(photo, m);
  d.cx = dim;
  const Image cached = Render(*kept, {d}, 48, 48);
  auto fresh = MakePainter(Quality::High);
  const Image direct = Render(*fresh, {d}, 48, 48);
  int worst = 0;
  for (size_t p = 0; p < cached.pixels.size(); ++p)
    worst = std::max(worst, MaxChannelDiff(cached.pixels[p], direct.pixels[p]));
  EXPECT_LE(worst, 1);
  EXPECT_NE(cached.at(20, 20), Render(*fresh, {Make(photo, m)}, 48, 48).at(20, 20));
}

// ---- Clip --------------------------------------------------------------------------------

TEST(Clip, PixelsOutsideTheClipAreUntouched) {
  constexpr uint32_t kSentinel = 0x12345678u;
  Shape big;
  big.fills = {SolidFill({0, 200, 0, 255})};
  big.lines = {{200, {0, 0, 0, 255}}};
  AddRect(big, -100, -100, 2000, 2000, 1, 1);
  for (auto* make : {&MakePainter, &MakeCairoPainter}) {
    auto painter = (*make)(Quality::High);
    Image img{48, 40, std::vector<uint32_t>(48 * 40, kSentinel)};
    FrameBuffer fb = img.Buffer();
    const IntRect clip{10, 7, 30, 33};
    painter->Begin(fb, clip, {255, 0, 0, 255});
    painter->DrawShape(big, Then(Matrix::Translate(1.5, 1.5), Px()), {});
    painter->End();
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 48; ++x) {
        const bool in = x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
        if (in) {
          EXPECT_EQ(img.at(x, y), 0xFF00C800u) << x << "," << y;
        } else {
          EXPECT_EQ(img.at(x, y), kSentinel) << x << "," << y;
        }
      }
    }
  }
}

// Redrawing a region must give the pixels a full redraw gives there: shapes cut by the clip
// on every side, curves, lines, a bitmap and a gradient.
TEST(Clip, ARegionRedrawMatchesTheFullDraw) {
  Shape s;
  s.fills = {
      SolidFill({200, 40, 40, 255}),
      BitmapFill(TestBitmap(12, 10, false), Then(Rotate(20), Matrix::Scale(60, 60)), true, true),
      GradientFill(FillKind::RadialGradient, {{0, {0, 0, 255, 255}}, {255, {0, 255, 0, 90}}},
                   Matrix::Scale(0.02, 0.02))};
  s.lines = {{60, {0, 0, 0, 255}}, {3, {255, 255, 255, 255}}};
  AddCircle(s, 500, 500, 420, 1, 1);
  AddRect(s, 150, 600, 900, 950, 2, 2);
  AddCircle(s, 700, 300, 260, 3);
  const Matrix m = Then(Matrix::Translate(3.3, 2.7), Then(Rotate(7), Matrix::Scale(0.05, 0.05)));
  auto painter = MakePainter(Quality::High);
  const Image full = Render(*painter, {Make(s, m)}, 56, 56);
  for (const IntRect clip : {IntRect{0, 0, 56, 56}, IntRect{10, 12, 30, 41}, IntRect{27, 0, 28, 56},
                             IntRect{0, 30, 56, 31}, IntRect{33, 33, 56, 56}}) {
    const Image part = DrawWithin(*painter, s, m, 56, Region(clip));
    int worst = 0;
    for (int y = clip.y0; y < clip.y1; ++y)
      for (int x = clip.x0; x < clip.x1; ++x)
        worst = std::max(worst, MaxChannelDiff(part.at(x, y), full.at(x, y)));
    EXPECT_LE(worst, 1) << "clip " << clip.x0 << "," << clip.y0 << " - " << clip.x1 << ","
                        << clip.y1;
  }
}

// A frame buffer that holds only part of the view (its origin away from the view's corner)
// gets the pixels the whole view gets there, from either painter; a clip beyond it is cut to
// it (the buffer is its own allocation: a write past it is caught by the address sanitizer).
// Drawing over what a clip holds composites onto those pixels instead of a fresh background.
TEST(Clip, PartOfTheViewAndDrawingOverDrawAsTheWholeView) {
  Shape s;
  s.fills = {SolidFill({200, 40, 40, 160}),
             BitmapFill(TestBitmap(12, 10, false), Matrix::Scale(60, 60), true, true),
             GradientFill(FillKind::RadialGradient, {{0, {0, 0, 255, 255}}, {255, {0, 255, 0, 90}}},
                          Matrix::Scale(0.02, 0.02))};
  s.lines = {{60, {0, 0, 0, 255}}};
  AddCircle(s, 500, 500, 420, 1, 1);
  AddRect(s, 150, 600, 900, 950, 2);
  AddCircle(s, 700, 300, 260, 3);
  const Matrix m = Then(Matrix::Translate(3.3, 2.7), Then(Rotate(7), Matrix::Scale(0.05, 0.05)));
  const RGBA bg{250, 240, 200, 255};
  for (auto* make : {&MakePainter, &MakeCairoPainter}) {
    auto painter = (*make)(Quality::High);
    const int tolerance = make == &MakePainter ? 0 : 1;
    // Drawn three times: the enlarged picture as the painter keeps it from then on.
    Image full;
    for (int k = 0; k < 3; ++k) full = Render(*painter, {Make(s, m)}, 56, 56, bg);
    constexpr int kX0 = 13, kY0 = 9, kW = 30, kH = 25;
    std::vector<uint32_t> part(static_cast<size_t>(kW) * kH, 0);
    FrameBuffer fb{part.data(), kW, kH, kW, kX0, kY0};
    painter->Begin(fb, {0, 0, 56, 56}, bg);
    painter->DrawShape(s, m, {});
    painter->End();
    int worst = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        worst = std::max(worst, MaxChannelDiff(part[static_cast<size_t>(y) * kW + x],
                                               full.at(x + kX0, y + kY0)));
    EXPECT_LE(worst, tolerance) << "part of the view";

    Image over{56, 56, std::vector<uint32_t>(56 * 56, 0xFFFAF0C8u)};  // bg, opaque
    FrameBuffer whole = over.Buffer();
    const Region all(IntRect{0, 0, 56, 56});
    painter->BeginOver(whole, all);
    painter->DrawShape(s, m, {});
    painter->End();
    worst = 0;
    for (size_t i = 0; i < over.pixels.size(); ++i)
      worst = std::max(worst, MaxChannelDiff(over.pixels[i], full.pixels[i]));
    EXPECT_LE(worst, tolerance) << "drawn over";
  }
}

// A stroked curve just outside a clip still reaches into it: it is followed as closely there
// as in a full draw, not cut short to its chord. The clip's left edge steps across a stroked
// circle.
TEST(Clip, AStrokedCurveBesideTheClipDrawsAsInAFullDraw) {
  Shape s;
  s.lines = {{60, {0, 0, 0, 255}}};
  AddCircle(s, 500, 500, 420, 0, 1);
  const Matrix m = Then(Matrix::Translate(3.3, 2.7), Then(Rotate(7), Matrix::Scale(0.05, 0.05)));
  auto painter = MakePainter(Quality::High);
  const Image full = Render(*painter, {Make(s, m)}, 56, 56);
  int worst = 0;
  for (int x0 = 1; x0 < 50; ++x0) {
    const Image part = DrawWithin(*painter, s, m, 56, Region(IntRect{x0, 0, 56, 56}));
    for (int y = 0; y < 56; ++y)
      for (int x = x0; x < 56; ++x)
        worst = std::max(worst, MaxChannelDiff(part.at(x, y), full.at(x, y)));
  }
  EXPECT_EQ(worst, 0);
}

// A clip region whose parts lie far apart (a strip across the shape, a block away from it): the
// shape is drawn only over the rows and columns it can reach, with the pixels of a full draw;
// every pixel a full draw paints lies within what the shape can reach, thick lines round
// bulging curves included.
TEST(Clip, AShapeDrawsOnlyWhereItReachesAsInAFullDraw) {
  Shape s;
  s.fills = {SolidFill({200, 40, 40, 255})};
  s.lines = {{40, {0, 0, 0, 255}}, {200, {0, 0, 160, 255}}};
  AddCircle(s, 500, 500, 300, 1, 1);
  AddRect(s, 300, 650, 700, 900, 1, 2);
  const Matrix m = Then(Matrix::Translate(2.4, 1.3), Then(Rotate(11), Matrix::Scale(0.05, 0.05)));
  auto painter = MakePainter(Quality::High);
  const Image full = Render(*painter, {Make(s, m)}, 80, 80);
  // What the Cairo painter paints, which knows nothing of the reach, lies within it.
  const Image cairo = Render(*MakeCairoPainter(Quality::High), {Make(s, m)}, 80, 80);
  const IntRect reach = raster::ShapeReach(s, m);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) {
      if (cairo.at(x, y) == 0xFFFFFFFFu) continue;
      ASSERT_TRUE(x >= reach.x0 && x < reach.x1 && y >= reach.y0 && y < reach.y1)
          << "painted pixel " << x << "," << y << " outside the reach";
    }
  }
  EXPECT_LT(reach.x1, 70);  // the far block lies beyond it
  for (const IntRect strip : {IntRect{0, 30, 80, 33}, IntRect{20, 0, 22, 80}}) {
    RegionBuilder builder;
    builder.Reset({0, 0, 80, 80});
    builder.Add(strip);
    builder.Add({72, 72, 80, 80});
    Region clip;
    builder.Build(clip);
    const Image part = DrawWithin(*painter, s, m, 80, clip);
    int worst = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x) {
        const bool in = (x >= strip.x0 && x < strip.x1 && y >= strip.y0 && y < strip.y1) ||
                        (x >= 72 && y >= 72);
        if (in) worst = std::max(worst, MaxChannelDiff(part.at(x, y), full.at(x, y)));
      }
    EXPECT_EQ(worst, 0) << "strip " << strip.x0 << "," << strip.y0;
  }
}

TEST(Clip, ClipBeyondTheTargetIsClampedToIt) {
  auto painter = MakePainter(Quality::High);
  Image img{8, 8, std::vector<uint32_t>(64, 0)};
  FrameBuffer fb = img.Buffer();
  painter->Begin(fb, {-50, -50, 500, 500}, {1, 2, 3, 255});
  Shape s;
  s.fills = {SolidFill({9, 9, 9, 255})};
  AddRect(s, -1e6, -1e6, 1e6, 1e6, 1);
  painter->DrawShape(s, Px(), {});
  painter->End();
  for (uint32_t p : img.pixels) EXPECT_EQ(p, 0xFF090909u);
}

// ---- Hostile input -----------------------------------------------------------------------

struct HostileCase {
  std::string name;
  std::function<Shape()> shape;
  Matrix matrix;
  bool draws;  // whether the shape must show at all (else the buffer stays background)
  bool reference_too = true;  // Cairo handles it too (it cannot take astronomic coordinates)
};

Shape PlainSquare() {
  Shape s;
  s.fills = {SolidFill({0, 0, 0, 255})};
  AddRect(s, 100, 100, 500, 500, 1);
  return s;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, DrawsSafelyOrNotAtAll) {
  const HostileCase& c = GetParam();
  for (auto* make : {&MakePainter, &MakeCairoPainter}) {
    if (make == &MakeCairoPainter && !c.reference_too) continue;
    auto painter = (*make)(Quality::High);
    const Image img = Render(*painter, {Make(c.shape(), c.matrix)}, 32, 32);
    size_t changed = 0;
    for (uint32_t p : img.pixels) changed += p != 0xFFFFFFFFu;
    if (c.draws) {
      EXPECT_GT(changed, 0u);
    } else {
      EXPECT_EQ(changed, 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Input, Hostile,
    ::testing::Values(
        HostileCase{"empty_shape", [] { return Shape{}; }, Px(), false},
        HostileCase{"styles_without_edges",
                    [] {
                      Shape s = PlainSquare();
                      s.edges.clear();
                      return s;
                    },
                    Px(), false},
        HostileCase{"zero_matrix", PlainSquare, Matrix{0, 0, 0, 0, 5, 5}, false},
        HostileCase{"collapsed_matrix", PlainSquare, Matrix{0.05, 0.05, 0.05, 0.05, 0, 0}, false},
        HostileCase{"nan_in_matrix", PlainSquare, Matrix{0.05, 0, 0, kNaN, 0, 0}, false},
        HostileCase{"infinite_translation", PlainSquare, Matrix{0.05, 0, 0, 0.05, kInf, 0}, false},
        HostileCase{"fill_index_out_of_range",
                    [] {
                      Shape s = PlainSquare();
                      for (Edge& e : s.edges) e.fill1 = 7;
                      return s;
                    },
                    Px(), false},
        HostileCase{"line_index_out_of_range",
                    [] {
                      Shape s = PlainSquare();
                      for (Edge& e : s.edges) {
                        e.fill1 = 0;
                        e.line = 3;
                      }
                      return s;
                    },
                    Px(), false},
        HostileCase{"bitmap_fill_without_image",
                    [] {
                      Shape s = PlainSquare();
                      s.fills[0] = BitmapFill(nullptr, Matrix::Scale(20, 20), false, true);
                      return s;
                    },
                    Px(), false},
        HostileCase{"gradient_without_stops",
                    [] {
                      Shape s = PlainSquare();
                      s.fills[0] = GradientFill(FillKind::LinearGradient, {}, Matrix{});
                      return s;
                    },
                    Px(), false},
        HostileCase{"gradient_with_collapsed_matrix",
                    [] {
                      Shape s = PlainSquare();
                      s.fills[0] = GradientFill(FillKind::RadialGradient, {{0, {0, 0, 0, 255}}},
                                                Matrix{0, 0, 0, 0, 0, 0});
                      return s;
                    },
                    Px(), false},
        HostileCase{"nan_edge_among_good_ones",
                    [] {
                      Shape s = PlainSquare();
                      s.edges.push_back(
                          Line(std::numeric_limits<float>::quiet_NaN(), 0, 5, 5, 0, 1));
                      return s;
                    },
                    Px(), true},
        HostileCase{"huge_coordinates_cover_everything",
                    [] {
                      Shape s;
                      s.fills = {SolidFill({0, 0, 0, 255})};
                      AddRect(s, -3e38, -3e38, 3e38, 3e38, 1);
                      return s;
                    },
                    Px(), true, false},
        HostileCase{"huge_scale_curve",
                    [] {
                      Shape s;
                      s.fills = {SolidFill({0, 0, 0, 255})};
                      s.lines = {{20, {0, 0, 0, 255}}};
                      AddCircle(s, 0, 0, 1000, 1, 1);
                      return s;
                    },
                    Matrix{1e12, 0, 0, 1e12, 16, 16}, true, false},
        HostileCase{"far_away_shape", PlainSquare, Matrix{0.05, 0, 0, 0.05, -1e15, 1e15}, false,
                    false},
        HostileCase{"tiny_scale", PlainSquare, Matrix{1e-9, 0, 0, 1e-9, 3, 3}, false}),
    [](const ::testing::TestParamInfo<HostileCase>& i) { return i.param.name; });

TEST(Hostile, EmptyClipLeavesTheTargetAlone) {
  for (const IntRect clip : {IntRect{5, 5, 5, 9}, IntRect{9, 9, 3, 3}, IntRect{40, 40, 50, 50}}) {
    auto painter = MakePainter(Quality::High);
    Image img{16, 16, std::vector<uint32_t>(256, 0x11223344u)};
    FrameBuffer fb = img.Buffer();
    painter->Begin(fb, clip, {0, 0, 0, 255});
    painter->DrawShape(PlainSquare(), Px(), {});
    painter->End();
    for (uint32_t p : img.pixels) EXPECT_EQ(p, 0x11223344u);
  }
}

TEST(Hostile, TargetWithoutPixelsIsNotTouchedAndThePainterRecovers) {
  auto painter = MakePainter(Quality::High);
  FrameBuffer none;
  painter->Begin(none, {0, 0, 10, 10}, {0, 0, 0, 255});
  painter->DrawShape(PlainSquare(), Px(), {});
  painter->End();
  const Image img = Render(*painter, {Make(PlainSquare(), Px())}, 32, 32);
  EXPECT_EQ(img.at(10, 10), 0xFF000000u);
  EXPECT_EQ(img.at(2, 2), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace ws::player::testing
