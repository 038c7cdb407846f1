// The benchmark's stand-in frame, built directly in the shape model.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "tools/raster/bench.h"

namespace ws::player {
namespace {

// At 20 twips to the pixel the stage is 640 by 480 pixels.
constexpr double kStageW = 12800, kStageH = 9600;  // twips

std::shared_ptr<const Bitmap> MakePhoto() {
  auto bmp = std::make_shared<Bitmap>();
  bmp->width = 518;
  bmp->height = 578;
  bmp->pixels.resize(static_cast<size_t>(bmp->width) * bmp->height);
  for (int y = 0; y < bmp->height; ++y) {
    for (int x = 0; x < bmp->width; ++x) {
      const double dx = x - 259.0, dy = y - 289.0;
      const double r = std::sqrt(dx * dx + dy * dy);
      // The sine keeps the rings between 28 and 228, so the value never goes negative before the
      // unsigned cast.
      const auto ring = static_cast<uint32_t>(128 + 100 * std::sin(r * 0.15));
      const auto gx = static_cast<uint32_t>(x * 255 / bmp->width);
      const auto gy = static_cast<uint32_t>(y * 255 / bmp->height);
      const uint32_t v = r < 200 ? ring : 250;
      // Alpha is full, so the premultiplied and the straight colour are the same. Red can reach
      // 249 + 40 = 289 and is capped, or it would spill into the alpha bits.
      bmp->pixels[static_cast<size_t>(y) * bmp->width + x] =
          0xFF000000u | (std::min(255u, v * gx / 255 + 40) << 16) | (((v + gy) / 2) << 8) |
          (v * 3 / 4);
    }
  }
  return bmp;
}

void AddRect(Shape& s, float x0, float y0, float x1, float y1, uint16_t fill) {
  // Clockwise in y-down space, the fill on the right-hand side.
  const float p[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  // The first corner is repeated as the fifth entry, so edge i runs from corner i to corner i + 1
  // and the last one closes the rectangle.
  for (int i = 0; i < 4; ++i) {
    Edge e;
    e.x0 = p[i][0];
    e.y0 = p[i][1];
    e.x1 = p[i + 1][0];
    e.y1 = p[i + 1][1];
    e.fill1 = fill;
    s.edges.push_back(e);
  }
}

Shape PhotoShape(const std::shared_ptr<const Bitmap>& bmp) {
  Shape s;
  s.bounds = {0, 10340, 0, 11560};
  FillStyle f;
  f.kind = FillKind::Bitmap;
  f.bitmap = bmp;
  f.bitmap_repeat = false;
  // One bitmap pixel covers 20 units, so 518 by 578 pixels fill exactly the 10340 by 11560
  // rectangle below.
  f.matrix = Matrix::Scale(20, 20);
  s.fills.push_back(f);
  AddRect(s, 0, 0, 10340, 11560, 1);
  return s;
}

Shape VignetteShape() {
  Shape s;
  FillStyle f;
  f.kind = FillKind::RadialGradient;
  // White fades in from a clear centre and is opaque from ratio 211, about 83 percent of the
  // radius, outwards.
  f.stops = {{0, {255, 255, 255, 0}}, {211, {255, 255, 255, 255}}, {255, {255, 255, 255, 255}}};
  f.matrix = {0.265610, -0.265610, 0.382401, 0.382401, 6004, 6510};
  s.fills.push_back(f);
  AddRect(s, 0, 0, 10340, 11560, 1);
  return s;
}

// A hand pointing up from its pivot: a tapered body with curved sides, a radial-gradient
// fill, a flat-colour tail and an outline.
Shape HandShape(float width, float length, float tail) {
  Shape s;
  FillStyle body;
  body.kind = FillKind::RadialGradient;
  body.stops = {{0, {0xac, 0xac, 0xac, 255}}, {255, {0x9b, 0x70, 0x28, 255}}};
  // The gradient's radius of 16384 is scaled to half the length and centred halfway up, so it
  // spans pivot to tip. For length 1584 the radius is 792 and the centre is at -792.
  body.matrix = {length / 32768.0, 0, 0, length / 32768.0, 0, -length / 2};
  FillStyle tail_fill;
  tail_fill.color = {0xa2, 0x7d, 0x42, 255};
  s.fills = {body, tail_fill};
  s.lines = {LineStyle{20, {0x40, 0x30, 0x20, 255}}};
  const float hw = width / 2;
  auto edge = [&](float x0, float y0, float x1, float y1, uint16_t f0, uint16_t f1,
                  bool curved = false, float cx = 0, float cy = 0) {
    Edge e;
    e.x0 = x0, e.y0 = y0, e.x1 = x1, e.y1 = y1, e.curved = curved, e.cx = cx, e.cy = cy;
    e.fill0 = f0, e.fill1 = f1, e.line = 1;
    s.edges.push_back(e);
  };
  // Body (fill 1) above the pivot line, tail (fill 2) below; they share the pivot line.
  edge(-hw, 0, 0, -length, 0, 1, true, -hw, -length * 0.6f);
  edge(0, -length, hw, 0, 0, 1, true, hw, -length * 0.6f);
  // One edge closes both outlines: as stored it ends the body, and run backwards it starts the
  // tail at the same two points.
  edge(hw, 0, -hw, 0, 2, 1);
  edge(hw, 0, hw * 0.6f, tail, 0, 2);
  edge(hw * 0.6f, tail, -hw * 0.6f, tail, 0, 2);
  edge(-hw * 0.6f, tail, -hw, 0, 0, 2);
  return s;
}

Shape GlyphShape() {
  // A "1"-like glyph on the 1024 em square: a stem and a flag.
  Shape s;
  // Fill index 1 must exist for the edges to count as filled. Its colour does not show, because
  // the glyph is drawn with a solid colour.
  s.fills.push_back({});
  AddRect(s, 420, -700, 560, 0, 1);
  // The flag runs the opposite way round to the stem's rectangle, so its fill is given as fill0
  // instead of fill1.
  Edge a{}, b{}, c{};
  a.x0 = 420, a.y0 = -700, a.x1 = 250, a.y1 = -560, a.fill0 = 1;
  b.x0 = 250, b.y0 = -560, b.x1 = 420, b.y1 = -600, b.fill0 = 1;
  c.x0 = 420, c.y0 = -600, c.x1 = 420, c.y1 = -700, c.fill0 = 1;
  s.edges.push_back(a);
  s.edges.push_back(b);
  s.edges.push_back(c);
  return s;
}

// Members initialise in declaration order, so photo must stay ahead of photo_shape, which is built
// from it.
struct Scene {
  std::shared_ptr<const Bitmap> photo = MakePhoto();
  Shape photo_shape = PhotoShape(photo);
  Shape vignette = VignetteShape();
  Shape hour = HandShape(640, 1584, 320);
  Shape minute = HandShape(400, 2400, 200);
  Shape second = HandShape(288, 720, 144);
  Shape glyph = GlyphShape();
};

}  // namespace

void DrawSampleScene(Painter& painter, FrameBuffer& target) {
  // Built on the first call and kept, so later runs time the drawing alone and present the same
  // bitmap each time.
  static const Scene scene;
  // The larger ratio makes the stage cover the buffer. At 3840x2160 the ratios are 6 and 4.5, so s
  // is 6, the stage is 2880 pixels high and 360 are cut off at top and bottom.
  const double s = std::max(target.width * 20.0 / kStageW, target.height * 20.0 / kStageH);
  const Matrix stage = Matrix::Concat(Matrix::Translate((target.width - kStageW / 20 * s) / 2,
                                                        (target.height - kStageH / 20 * s) / 2),
                                      Matrix::Scale(s / 20, s / 20));
  painter.Begin(target, {0, 0, target.width, target.height}, {255, 255, 255, 255});
  // Each row holds a watch's position on the stage, then the four matrix terms that skew its dial.
  const double watches[4][6] = {{7415, 3510, 0.439178, 0.381836, -0.461685, 0.509598},
                                {215, 281, 0.337448, 0.135956, -0.140961, 0.421692},
                                {7415, 310, 0.728775, -0.102371, -0.105591, 0.768509},
                                {215, 3510, 0.540237, 0.404800, -0.450409, 0.922470}};
  const ColorTransform none;
  ColorTransform shadow;
  shadow.rm = shadow.gm = shadow.bm = 0;
  // With the colour multipliers at zero this turns a hand into black at about 40 percent of its
  // alpha.
  shadow.am = 102 / 256.0f;
  int k = 0;
  for (const auto& w : watches) {
    const Matrix watch = Matrix::Concat(stage, Matrix{0.5, 0, 0, 0.5, w[0], w[1]});
    painter.DrawShape(scene.photo_shape, watch, none);
    if (k == 3) painter.DrawShape(scene.vignette, watch, none);
    const Shape* hands[3] = {&scene.hour, &scene.minute, &scene.second};
    for (int h = 0; h < 3; ++h) {
      const double angle = (k * 40 + h * 130) * std::numbers::pi / 180;
      const Matrix dial{w[2], w[3], w[4], w[5], 5170, 5780};
      const Matrix turn{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
      // Read from the inside out: the hand turns about its pivot, is skewed into the dial's plane
      // and moved to the photo's centre at 5170, 5780, then follows the watch onto the stage.
      const Matrix hand = Matrix::Concat(watch, Matrix::Concat(dial, turn));
      // The offset is applied last, in pixels, so shadows fall the same way whatever the hand's
      // angle. They are drawn first to lie under the hand.
      painter.DrawShape(*hands[h], Matrix::Concat(Matrix::Translate(3 * s / 20, 3 * s / 20), hand),
                        shadow);
      painter.DrawShape(*hands[h], hand, none);
    }
    ++k;
  }
  const RGBA grey{0x7c, 0x7c, 0x7c, 255};
  // Scales the 1024-unit em to 560 stage units and places the glyph's origin at 11000, 5200.
  const Matrix glyph = Matrix::Concat(stage, Matrix{560.0 / 1024, 0, 0, 560.0 / 1024, 11000, 5200});
  painter.DrawShape(scene.glyph, glyph, none, &grey);
  painter.End();
}

}  // namespace ws::player
