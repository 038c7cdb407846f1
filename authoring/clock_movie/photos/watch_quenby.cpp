// Quenby: a rectangular gold watch on a brown leather strap, with a small-seconds subdial
// towards 6 o'clock.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "authoring/clock_movie/photos/paint.h"
#include "authoring/clock_movie/photos/pixels.h"

namespace ws::authoring::clock_movie::photos {
namespace {

// Dial plane measures (pixels of the hands' plane).
constexpr double kDialW = 112, kDialH = 152;  // half sizes of the dial
constexpr double kCaseW = 140, kCaseH = 182;  // half sizes of the case's top face
constexpr double kStrapW = 100;               // half width of the strap at the case
constexpr double kStrapTop = 395, kStrapBottom = 350;
// The small seconds pivot, in twips of the watch clip.
constexpr double kSecondsX = 3584, kSecondsY = 6064;

// Where a ray from the centre at `minutes` meets the rectangle of half sizes (w, h).
Point OnRect(double minutes, double w, double h) {
  const Point dir = OnDial(minutes, 1.0);
  const double kx = std::abs(dir.x) > 1e-9 ? w / std::abs(dir.x) : 1e9;
  const double ky = std::abs(dir.y) > 1e-9 ? h / std::abs(dir.y) : 1e9;
  const double k = std::min(kx, ky);
  return Point{dir.x * k, dir.y * k};
}

void StrapPath(cairo_t* cr, bool top) {
  const double s = top ? -1 : 1;
  const double len = top ? kStrapTop : kStrapBottom;
  const double end_w = kStrapW * 0.86;
  cairo_move_to(cr, -kStrapW, s * (kCaseH - 10));
  cairo_line_to(cr, -end_w, s * (len - end_w * 0.6));
  if (top) {
    cairo_line_to(cr, -end_w, s * len);
    cairo_line_to(cr, end_w, s * len);
  } else {
    cairo_curve_to(cr, -end_w, s * len, -end_w * 0.35, s * (len + 12), 0, s * (len + 14));
    cairo_curve_to(cr, end_w * 0.35, s * (len + 12), end_w, s * len, end_w,
                   s * (len - end_w * 0.6));
  }
  cairo_line_to(cr, end_w, s * (len - end_w * 0.6));
  cairo_line_to(cr, kStrapW, s * (kCaseH - 10));
  cairo_close_path(cr);
}

// The side bars run past the case's ends to hold the strap.
constexpr double kBarIn = kCaseW - 30, kBarLen = kCaseH + 30;

void CasePath(cairo_t* cr) {
  RoundedRect(cr, -kCaseW + 4, -kCaseH, 2 * kCaseW - 8, 2 * kCaseH, 18);
  RoundedRect(cr, -kCaseW, -kBarLen, 30, 2 * kBarLen, 14);
  RoundedRect(cr, kBarIn, -kBarLen, 30, 2 * kBarLen, 14);
}

// Calf leather: pebbles of grain lit from the key light's side (lx, ly: a unit vector in the
// leather's own space towards the light), creases between them, and the slow blotches of a
// hide's tone.
double LeatherGrain(double u, double v, double lx, double ly, uint32_t seed) {
  auto height = [seed](double x, double y) {
    const CellDistance c = Cells(x / 4.6, y / 4.6, seed);
    return Smoothstep(0.0, 0.35, c.second - c.first);
  };
  const double h = height(u, v);
  const double slope = height(u + lx * 0.8, v + ly * 0.8) - height(u - lx * 0.8, v - ly * 0.8);
  return -0.22 * (1 - h) + 0.14 * slope + 0.08 * Fractal(u / 55, v / 55, 3, seed + 5) +
         0.03 * Noise(u / 1.6, v / 1.6, seed + 9);
}

// A unit vector of the current user space that points towards the key light (up and left in
// the picture).
Point TowardLight(cairo_t* cr) {
  double x = -1, y = -1.2;
  cairo_device_to_user_distance(cr, &x, &y);
  const double l = std::hypot(x, y);
  return Point{x / l, y / l};
}

// The stitches along one edge of a strap: short raised lengths of waxed thread, each laid a
// little aslant as a saddle stitch lies.
void StitchesPath(cairo_t* cr, bool top, double e) {
  const double s = top ? -1 : 1;
  const double len = top ? kStrapTop : kStrapBottom;
  const double inset = 12, pitch = 15, r = 2.4;
  const Point a{e * (kStrapW - inset), s * (kCaseH + 8)};
  const Point b{e * (kStrapW * 0.86 - inset), s * (len - 22)};
  const double total = std::hypot(b.x - a.x, b.y - a.y);
  const double dx = (b.x - a.x) / total, dy = (b.y - a.y) / total;
  const int count = static_cast<int>(total / pitch);
  for (int i = 0; i < count; ++i) {
    const double mid = i * pitch + pitch / 2;
    const Point c{a.x + dx * mid, a.y + dy * mid};
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, std::atan2(dy, dx) + 0.3);
    RoundedRect(cr, -5.5, -r, 11, 2 * r, r);
    cairo_restore(cr);
  }
}

void DrawStrap(cairo_t* cr, bool top) {
  const double s = top ? -1 : 1;
  const double len = top ? kStrapTop : kStrapBottom;
  auto strap = [top](cairo_t* c) { StrapPath(c, top); };
  StrapPath(cr, top);
  SetPattern(cr, Linear(-kStrapW, 0, kStrapW, 0,
                        {{0.0, Hex(0x4a2612)},
                         {0.15, Hex(0x74401f)},
                         {0.45, Hex(0x8a4d26)},
                         {0.65, Hex(0x7b4321)},
                         {0.9, Hex(0x5a3018)},
                         {1.0, Hex(0x3e2010)}}));
  cairo_fill(cr);
  const Point light = TowardLight(cr);
  Modulate(cr, strap, [top, light](double u, double v) {
    return LeatherGrain(u, v, light.x, light.y, top ? 17u : 29u);
  });
  // Padded: the strap rounds off towards its edges.
  Emboss(cr, strap,
         Relief{.radius = 16,
                .lit = 0.22,
                .shade = 0.55,
                .ground = 0.12,
                .gloss = 0.0,
                .light = Hex(0xd9a57a),
                .dark = Hex(0x1c0d05)});
  // Light falls along the length, darker where the strap bends away, with the soft sheen of
  // waxed leather where it turns towards the soft box.
  StrapPath(cr, top);
  SetPattern(cr, Linear(0, s * kCaseH, 0, s * len,
                        {{0.0, Hex(0x000000), 0.3},
                         {0.22, Hex(0x000000), 0.0},
                         {0.5, Hex(0xffe8d0), 0.07},
                         {0.72, Hex(0x000000), 0.0},
                         {1.0, Hex(0x000000), 0.35}}));
  cairo_fill(cr);
  // Painted edges, dark, with a thin light line where they catch the light.
  cairo_save(cr);
  StrapPath(cr, top);
  cairo_clip(cr);
  StrapPath(cr, top);
  cairo_set_line_width(cr, 5);
  SetColour(cr, Hex(0x22100a), 0.85);
  cairo_stroke(cr);
  cairo_restore(cr);
  Emboss(cr, strap,
         Relief{.radius = 2.5,
                .lit = 0.3,
                .shade = 0.2,
                .ground = 0.2,
                .gloss = 0.25,
                .light = Hex(0xb78058),
                .dark = Hex(0x000000)});

  // Stitching along both edges: the thread sinks into its holes and stands on the leather.
  auto stitches = [top](cairo_t* c) {
    StitchesPath(c, top, -1);
    StitchesPath(c, top, 1);
  };
  SoftShadow(cr, stitches, 0.6, 0.9, 1.6, 0.55);
  stitches(cr);
  SetColour(cr, Hex(0xd9bf95));
  cairo_fill(cr);
  Modulate(cr, stitches, [](double u, double v) { return 0.12 * Noise(u * 0.9, v * 0.9, 77); });
  Emboss(cr, stitches,
         Relief{.radius = 2.2,
                .lit = 0.5,
                .shade = 0.6,
                .ground = 0.2,
                .gloss = 0.3,
                .light = Hex(0xfff6e6),
                .dark = Hex(0x3a2412)});

  if (top) {
    // The buckle: a gold frame across the end, the leather folding round its bar inside.
    const double y = -len + 4;
    RoundedRect(cr, -kStrapW * 0.8, y - 26, kStrapW * 1.6, 28, 6);
    SetPattern(cr, Linear(0, y - 26, 0, y + 2,
                          {{0, Hex(0x2a160a)}, {0.5, Hex(0x4a2814)}, {1, Hex(0x6b3a1d)}}));
    cairo_fill(cr);
    auto frame = [y](cairo_t* c) {
      cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
      RoundedRect(c, -kStrapW * 0.95, y - 34, kStrapW * 1.9, 44, 14);
      RoundedRect(c, -kStrapW * 0.78, y - 24, kStrapW * 1.56, 24, 8);
    };
    SoftShadow(cr, frame, 2, 3, 5, 0.5);
    cairo_save(cr);
    frame(cr);
    SetPattern(cr, PolishedGold(-kStrapW, y - 34, kStrapW * 0.4, y + 20));
    cairo_fill(cr);
    cairo_restore(cr);
    Emboss(cr, frame,
           Relief{.radius = 7,
                  .lit = 0.5,
                  .shade = 0.6,
                  .ground = 0.4,
                  .gloss = 0.9,
                  .light = Hex(0xfff6d8),
                  .dark = Hex(0x3a2505)});
    auto tongue = [y](cairo_t* c) { RoundedRect(c, -7, y - 30, 14, 40, 6); };
    SoftShadow(cr, tongue, 1.5, 2, 3, 0.5);
    tongue(cr);
    SetPattern(cr, PolishedGold(-7, 0, 7, 0));
    cairo_fill(cr);
    Emboss(cr, tongue,
           Relief{.radius = 6,
                  .lit = 0.5,
                  .shade = 0.6,
                  .ground = 0.4,
                  .gloss = 0.9,
                  .light = Hex(0xfff6d8),
                  .dark = Hex(0x3a2505)});
    // The keeper loop that holds the strap's tail.
    auto keeper = [y](cairo_t* c) {
      RoundedRect(c, -kStrapW * 0.9 - 5, y + 26, kStrapW * 1.8 + 10, 18, 5);
    };
    SoftShadow(cr, keeper, 1.5, 2.5, 4, 0.5);
    keeper(cr);
    SetPattern(cr, Linear(0, y + 26, 0, y + 44,
                          {{0, Hex(0x8a4d26)}, {0.4, Hex(0x74401f)}, {1, Hex(0x4a2612)}}));
    cairo_fill(cr);
    Modulate(cr, keeper,
             [light](double u, double v) { return LeatherGrain(u, v, light.x, light.y, 41); });
    Emboss(cr, keeper,
           Relief{.radius = 7,
                  .lit = 0.3,
                  .shade = 0.6,
                  .ground = 0.15,
                  .gloss = 0.0,
                  .light = Hex(0xd9a57a),
                  .dark = Hex(0x1c0d05)});
  } else {
    // Holes for the buckle's tongue, each ringed where the leather has been pressed.
    auto holes = [len](cairo_t* c) {
      for (int i = 0; i < 5; ++i) Circle(c, 0, len - 70 - i * 26, 5.5);
    };
    holes(cr);
    SetColour(cr, Hex(0x140904));
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, len - 70 - i * 26, 6.2, 0.1 * std::numbers::pi, 1.1 * std::numbers::pi);
    }
    cairo_set_line_width(cr, 1.3);
    SetColour(cr, Hex(0xc89066), 0.35);
    cairo_stroke(cr);
  }
}

void BarsPath(cairo_t* cr) {
  RoundedRect(cr, -kCaseW, -kBarLen, 30, 2 * kBarLen, 14);
  RoundedRect(cr, kBarIn, -kBarLen, 30, 2 * kBarLen, 14);
}

void CrownPath(cairo_t* cr) {
  RoundedRect(cr, kCaseW - 4, -22, 30, 44, 8);
}

// Where the soft box crosses the case's flat faces.
const Mirror kFaces = GoldMirror(250, 30);

void DrawCase(cairo_t* cr) {
  MirrorFace(cr, CasePath, kFaces);
  // Rounded side bars: polished cylinders that mirror the soft box along their length.
  for (double x0 : {-kCaseW, kBarIn}) {
    RoundedRect(cr, x0, -kBarLen, 30, 2 * kBarLen, 14);
    SetPattern(cr, Linear(x0, 0, x0 + 30, 0,
                          {{0, Hex(0x4d3110)},
                           {0.22, Hex(0xab8444)},
                           {0.33, Hex(0xfffaf0)},
                           {0.42, Hex(0xeed49c)},
                           {0.56, Hex(0x9a7032)},
                           {0.8, Hex(0x654818)},
                           {0.92, Hex(0xc4a262)},
                           {1, Hex(0x5c4218)}}));
    cairo_fill(cr);
  }
  Emboss(cr, BarsPath,
         Relief{.radius = 10,
                .lit = 0.35,
                .shade = 0.55,
                .ground = 0.5,
                .gloss = 0.7,
                .light = Hex(0xfff4d6),
                .dark = Hex(0x2e1c02)});
  // Top and bottom of the case, brushed across.
  auto ends = [](cairo_t* c) {
    for (double sy : {-1.0, 1.0}) {
      const double y0 = sy < 0 ? -kCaseH : kDialH + 16;
      cairo_rectangle(c, -kBarIn, y0, 2 * kBarIn, kCaseH - kDialH - 16);
    }
  };
  for (double sy : {-1.0, 1.0}) {
    const double y0 = sy < 0 ? -kCaseH : kDialH + 16;
    cairo_rectangle(cr, -kBarIn, y0, 2 * kBarIn, kCaseH - kDialH - 16);
    SetPattern(cr, Linear(0, y0, 0, y0 + kCaseH - kDialH - 16,
                          {{0, Hex(sy < 0 ? 0xeed6a0 : 0xb08a48)},
                           {1, Hex(sy < 0 ? 0xc29c56 : 0x7a5a2a)}}));
    cairo_fill(cr);
  }
  Modulate(cr, ends, Brushed(0, 1.5, 0.1, 61));
  // The bezel round the crystal: polished, stepping down to the dial.
  auto bezel = [](cairo_t* c) {
    RoundedRect(c, -kDialW - 16, -kDialH - 16, 2 * kDialW + 32, 2 * kDialH + 32, 12);
  };
  MirrorFace(cr, bezel, kFaces);
  Emboss(cr, bezel,
         Relief{.radius = 4,
                .lit = 0.4,
                .shade = 0.6,
                .ground = 0.5,
                .gloss = 0.9,
                .light = Hex(0xfff4d6),
                .dark = Hex(0x2e1c02)});
  Emboss(cr, CasePath,
         Relief{.radius = 3,
                .lit = 0.5,
                .shade = 0.5,
                .ground = 0.6,
                .gloss = 0.8,
                .light = Hex(0xfff4d6),
                .dark = Hex(0x2e1c02)});
  // Crown at 3, knurled, with a blue cabochon.
  CrownPath(cr);
  SetPattern(cr, PolishedGold(0, -26, 0, 26));
  cairo_fill(cr);
  Modulate(cr, CrownPath, [](double u, double v) {
    if (u < kCaseW + 2) return 0.0;
    return -0.35 * std::pow(0.5 + 0.5 * std::cos(v * 2 * std::numbers::pi / 3.6), 2);
  });
  Emboss(cr, CrownPath,
         Relief{.radius = 8,
                .lit = 0.4,
                .shade = 0.6,
                .ground = 0.4,
                .gloss = 0.7,
                .light = Hex(0xfff4d6),
                .dark = Hex(0x2e1c02)});
  Circle(cr, kCaseW + 28, 0, 9);
  SetPattern(cr, Radial(kCaseW + 25, -3, 1, kCaseW + 28, 0, 9,
                        {{0, Hex(0x6f8de0)}, {0.45, Hex(0x1d3494)}, {1, Hex(0x070d33)}}));
  cairo_fill(cr);
  Circle(cr, kCaseW + 25.5, -3.5, 2.6);
  SetPattern(cr, Radial(kCaseW + 25.5, -3.5, 0, kCaseW + 25.5, -3.5, 2.6,
                        {{0, Hex(0xffffff), 0.95}, {1, Hex(0xffffff), 0.0}}));
  cairo_fill(cr);
}

void DrawDial(cairo_t* cr, const DialPlane& dial) {
  RoundedRect(cr, -kDialW, -kDialH, 2 * kDialW, 2 * kDialH, 8);
  SetPattern(cr, Radial(-30, -60, 10, 0, 0, 200,
                        {{0, Hex(0xfbf8f0)}, {0.6, Hex(0xeee7d6)}, {1, Hex(0xd9cfb8)}}));
  cairo_fill(cr);

  // Railway minute track.
  const double tw = kDialW - 10, th = kDialH - 10;
  cairo_set_line_width(cr, 1.4);
  SetColour(cr, Hex(0x2b2620));
  RoundedRect(cr, -tw, -th, 2 * tw, 2 * th, 4);
  RoundedRect(cr, -tw + 9, -th + 9, 2 * tw - 18, 2 * th - 18, 3);
  cairo_stroke(cr);
  for (int m = 0; m < 60; ++m) {
    const Point a = OnRect(m, tw, th);
    const Point b = OnRect(m, tw - (m % 5 == 0 ? 14 : 9), th - (m % 5 == 0 ? 14 : 9));
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_set_line_width(cr, m % 5 == 0 ? 3.0 : 1.2);
    cairo_stroke(cr);
  }

  // Numerals, upright, on a smaller rectangle; 6 gives way to the small seconds.
  SetColour(cr, Hex(0x1d1a16));
  for (int h = 1; h <= 12; ++h) {
    if (h == 6) continue;
    const Point p = OnRect(h * 5, tw - 27, th - 28);
    char text[16];
    std::snprintf(text, sizeof text, "%d", h);
    CentredText(cr, Font::Serif, h == 12 ? 30 : 26, p.x, p.y, text);
  }
  // Maker's name under 12.
  SetColour(cr, Hex(0x2b2620));
  CentredText(cr, Font::Serif, 13, 0, -48, "QUENBY");
  CentredText(cr, Font::Sans, 8, 0, -34, "SWISS  MADE");

  // Small seconds subdial, centred on the seconds pivot.
  const Point s = FromImage(dial, kSecondsX / 20, kSecondsY / 20);
  Circle(cr, s.x, s.y, 42);
  SetPattern(cr, Radial(s.x, s.y, 0, s.x, s.y, 42,
                        {{0, Hex(0xe9e2d0)}, {0.9, Hex(0xe2d9c3)}, {1, Hex(0xb9ab8c)}}));
  cairo_fill(cr);
  cairo_set_line_width(cr, 0.8);
  SetColour(cr, Hex(0x6d6250), 0.35);
  for (int r = 4; r < 40; r += 3) {
    Circle(cr, s.x, s.y, r);
    cairo_stroke(cr);
  }
  SetColour(cr, Hex(0x2b2620));
  for (int i = 0; i < 60; ++i) {
    const Point a = OnDial(i, 40), b = OnDial(i, i % 5 == 0 ? 32 : 36);
    cairo_move_to(cr, s.x + a.x, s.y + a.y);
    cairo_line_to(cr, s.x + b.x, s.y + b.y);
    cairo_set_line_width(cr, i % 15 == 0 ? 2.4 : 1.0);
    cairo_stroke(cr);
  }
}

void DialPath(cairo_t* cr) {
  RoundedRect(cr, -kDialW, -kDialH, 2 * kDialW, 2 * kDialH, 8);
}

// The crystal: a faint reflection of the soft box across the upper part of the dial.
void DrawCrystal(cairo_t* cr) {
  Modulate(cr, DialPath, [](double u, double v) {
    const double a = u * 0.35 + v * 0.94;  // across the watch, tilted like the reflection
    const double box = Smoothstep(-150, -110, a) * (1 - Smoothstep(-60, -10, a));
    const double side = 1 - Smoothstep(40, 110, u);
    return 0.14 * box * side;
  });
}

}  // namespace

void DrawQuenby(cairo_t* cr, const DialPlane& dial) {
  cairo_save(cr);
  EnterDial(cr, dial);
  SoftShadow(
      cr,
      [](cairo_t* m) {
        CasePath(m);
        StrapPath(m, true);
        StrapPath(m, false);
      },
      10, 14, 26, 0.32);
  DrawStrap(cr, true);
  DrawStrap(cr, false);
  // The case stands on the strap and shades it.
  SoftShadow(cr, CasePath, 4, 6, 10, 0.4);
  // The case's side, seen below and right of its top face: gold that mirrors the white ground
  // along its bottom edge.
  Extrude(cr, dial, CasePath, 7, 8, [](double t) {
    return Linear(-kCaseW, -kCaseH, kCaseW, kCaseH,
                  {{0, Hex(0x4a3008)},
                   {0.55, Mix(Hex(0x5e3f0c), Hex(0x8a6420), t)},
                   {0.85, Mix(Hex(0x7a5614), Hex(0xf4dd9c), t * t)},
                   {1, Mix(Hex(0x6a4810), Hex(0xfff0c8), t * t)}});
  });
  DrawCase(cr);
  DrawDial(cr, dial);
  InnerShadow(cr, DialPath, 2, 3, 6, 0.35);
  DrawCrystal(cr);
  cairo_restore(cr);
}

}  // namespace ws::authoring::clock_movie::photos
