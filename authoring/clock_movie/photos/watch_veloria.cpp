// Veloria: the head of a round gold chronograph with Roman numerals, photographed at a steep
// angle: its white enamel dial is a strongly tilted ellipse and the case band shows below it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "authoring/clock_movie/photos/paint.h"
#include "authoring/clock_movie/photos/pixels.h"

namespace ws::authoring::clock_movie::photos {
namespace {

// Dial plane measures (pixels of the hands' plane).
constexpr double kCase = 188;
constexpr double kBezelIn = 172;
constexpr double kDial = 168;
constexpr double kSub = 38, kSubAt = 74;
// The case band shows this far (image pixels) towards the lower right.
constexpr double kBandX = 13, kBandY = 6;

const char* const kRoman[] = {"XII", "I",   "II",   "III", "IIII", "V",
                              "VI",  "VII", "VIII", "IX",  "X",    "XI"};

// A deeper, warmer gold than the other watches: the vignette over this photo lightens it.
cairo_pattern_t* DeepGold(double x0, double y0, double x1, double y1) {
  return Linear(x0, y0, x1, y1,
                {{0.00, Hex(0x5a3d0c)},
                 {0.18, Hex(0xc28f2c)},
                 {0.30, Hex(0xffe7a0)},
                 {0.42, Hex(0xc8922e)},
                 {0.62, Hex(0x7f5614)},
                 {0.80, Hex(0xd9ac4c)},
                 {1.00, Hex(0x4e340a)}});
}

// One lug, on the side (sx, sy) of the case (each 1 or -1).
void LugPath(cairo_t* cr, double sx, double sy) {
  cairo_move_to(cr, sx * 62, sy * 150);
  cairo_curve_to(cr, sx * 65, sy * 176, sx * 69, sy * 185, sx * 78, sy * 188);
  cairo_curve_to(cr, sx * 89, sy * 190, sx * 97, sy * 185, sx * 101, sy * 177);
  cairo_line_to(cr, sx * 108, sy * 140);
  cairo_close_path(cr);
}

void LugsPath(cairo_t* cr) {
  for (double sy : {-1.0, 1.0}) {
    for (double sx : {-1.0, 1.0}) LugPath(cr, sx, sy);
  }
}

void Silhouette(cairo_t* cr) {
  Circle(cr, 0, 0, kCase);
  LugsPath(cr);
  RoundedRect(cr, kCase - 10, -20, 44, 40, 10);
}

// The gold of the case's band as it turns round the watch: `angle` is the direction in the
// dial plane (radians from 3 o'clock, clockwise), and the band mirrors the room, dark, with
// the soft box as a bright stripe where the band faces up and left, and the white ground along
// its lower edge.
Colour BandGold(double angle) {
  auto bump = [angle](double centre, double half) {
    const double d = std::abs(std::remainder(angle - centre, 2 * std::numbers::pi));
    return 1 - Smoothstep(half * 0.5, half, d);
  };
  const double deg = std::numbers::pi / 180;
  Colour g = Hex(0x3d2705);
  g = Mix(g, Hex(0xa07a2a), bump(-25 * deg, 14 * deg));
  g = Mix(g, Hex(0xc89a40), bump(95 * deg, 22 * deg));
  g = Mix(g, Hex(0xffe7a0), bump(18 * deg, 13 * deg));
  g = Mix(g, Hex(0x8a6118), 0.5 * bump(140 * deg, 20 * deg));
  return g;
}

void BandOutline(cairo_t* cr) {
  Circle(cr, 0, 0, kCase);
  LugsPath(cr);
}

void DrawBand(cairo_t* cr, const DialPlane& dial) {
  // The band: the case outline swept from the bezel down to the caseback.
  Extrude(cr, dial, BandOutline, kBandX, kBandY, [](double) {
    return Linear(0, 0, 1, 0, {{0, Hex(0x6a4810)}, {1, Hex(0x6a4810)}});
  });
  // How far down the band a point of the dial plane lies: 0 at the bezel, 1 at the caseback.
  const Point down = FromImage(DialPlane{dial.a, dial.b, dial.c, dial.d, 0, 0}, kBandX, kBandY);
  const double reach = std::hypot(down.x, down.y);
  auto swept = [&](cairo_t* c) {
    cairo_save(c);
    ImageSpace(c);
    cairo_translate(c, kBandX, kBandY);
    EnterDial(c, dial);
    Circle(c, 0, 0, kCase);
    cairo_restore(c);
  };
  Stain(cr, swept, [&](double u, double v) {
    const double t = std::clamp((std::hypot(u, v) - kCase) / reach + 0.15, 0.0, 1.0);
    Colour g = BandGold(std::atan2(v, u));
    g = Mix(g, Hex(0x2a1a04), 0.55 * (1 - Smoothstep(0.0, 0.35, t)));  // under the bezel
    g = Mix(g, Hex(0xfff0c4), 0.75 * Smoothstep(0.7, 1.0, t));         // the ground's light
    return Tint{g, 1.0};
  });
}

void PushersPath(cairo_t* cr) {
  for (double at : {9.5, 20.5}) {
    cairo_save(cr);
    cairo_rotate(cr, at / 60 * 2 * std::numbers::pi);
    RoundedRect(cr, -9, -kCase - 22, 18, 30, 4);
    cairo_restore(cr);
  }
}

void CrownPath(cairo_t* cr) {
  RoundedRect(cr, kCase - 10, -20, 44, 40, 10);
}

void CasePath(cairo_t* cr) {
  Circle(cr, 0, 0, kCase);
}

void BezelPath(cairo_t* cr) {
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  Circle(cr, 0, 0, kCase - 5);
  Circle(cr, 0, 0, kBezelIn + 1);
}

const Relief kGoldRelief{.radius = 8,
                         .lit = 0.45,
                         .shade = 0.6,
                         .ground = 0.45,
                         .gloss = 0.9,
                         .light = Hex(0xfff0c8),
                         .dark = Hex(0x2e1c02)};

void DrawCase(cairo_t* cr) {
  // Pushers at 2 and 4 and the crown at 3.
  for (double at : {9.5, 20.5}) {
    cairo_save(cr);
    cairo_rotate(cr, at / 60 * 2 * std::numbers::pi);
    RoundedRect(cr, -9, -kCase - 22, 18, 30, 4);
    SetPattern(cr, DeepGold(-9, 0, 9, 0));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  Emboss(cr, PushersPath, kGoldRelief);
  CrownPath(cr);
  SetPattern(
      cr,
      Linear(
          0, -20, 0, 20,
          {{0, Hex(0x6e4f1c)}, {0.3, Hex(0xfff1c2)}, {0.55, Hex(0xc99a3e)}, {1, Hex(0x5e4416)}}));
  cairo_fill(cr);
  Modulate(cr, CrownPath, [](double u, double v) {
    if (u < kCase - 2) return 0.0;
    return -0.4 * std::pow(0.5 + 0.5 * std::cos(v * 2 * std::numbers::pi / 3.6), 2);
  });
  Emboss(cr, CrownPath, kGoldRelief);

  // Lugs, rounded across their width like polished horns.
  for (double sx : {-1.0, 1.0}) {
    for (double sy : {-1.0, 1.0}) {
      LugPath(cr, sx, sy);
      SetPattern(cr, Linear(sx * 62, 0, sx * 108, 0,
                            {{0, Hex(0x5a3d0c)},
                             {0.3, Hex(0xd9a846)},
                             {0.5, Hex(0xffe7a0)},
                             {0.75, Hex(0xb07c22)},
                             {1, Hex(0x4e340a)}}));
      cairo_fill(cr);
    }
  }
  Emboss(cr, LugsPath,
         Relief{.radius = 14,
                .lit = 0.45,
                .shade = 0.6,
                .ground = 0.45,
                .gloss = 0.9,
                .light = Hex(0xfff0c8),
                .dark = Hex(0x2e1c02)});
  CasePath(cr);
  SetPattern(cr, DeepGold(-kCase, -kCase, kCase * 0.7, kCase));
  cairo_fill(cr);
  Emboss(cr, CasePath,
         Relief{.radius = 6,
                .lit = 0.5,
                .shade = 0.5,
                .ground = 0.6,
                .gloss = 1.0,
                .light = Hex(0xfff0c8),
                .dark = Hex(0x2e1c02)});
  // The polished bezel, rounded, stepping down to the crystal.
  cairo_save(cr);
  BezelPath(cr);
  SetPattern(cr, DeepGold(kCase, -kCase, -kCase, kCase));
  cairo_fill(cr);
  cairo_restore(cr);
  Emboss(cr, BezelPath,
         Relief{.radius = 12,
                .lit = 0.6,
                .shade = 0.6,
                .ground = 0.5,
                .gloss = 1.0,
                .light = Hex(0xfff4d6),
                .dark = Hex(0x2e1c02)});
  // The soft box caught along the polished bezel.
  Modulate(cr, BezelPath, [](double u, double v) {
    const double a = std::atan2(v, u);
    const double toward = std::cos(a - 1.22 * std::numbers::pi);
    const double other = std::cos(a - 0.18 * std::numbers::pi);
    return 0.55 * Smoothstep(0.8, 0.93, toward) + 0.25 * Smoothstep(0.9, 0.97, other);
  });
}

void DialPath(cairo_t* cr) {
  Circle(cr, 0, 0, kDial);
}

void DrawDial(cairo_t* cr) {
  Circle(cr, 0, 0, kBezelIn);
  SetPattern(cr, Linear(-kBezelIn, -kBezelIn, kBezelIn, kBezelIn,
                        {{0, Hex(0x8a6a2a)}, {0.5, Hex(0xc9a85e)}, {1, Hex(0xe8d49a)}}));
  cairo_fill(cr);
  // White enamel: a deep, glossy white, warm where it pools towards the edge.
  DialPath(cr);
  SetPattern(cr, Radial(-40, -60, 10, 0, 0, kDial,
                        {{0, Hex(0xfdfaf2)}, {0.75, Hex(0xf3ecdb)}, {1, Hex(0xe2d6b8)}}));
  cairo_fill(cr);
  Modulate(cr, DialPath, [](double u, double v) {
    return 0.018 * Fractal(u / 14, v / 14, 3, 131) + 0.01 * Noise(u / 1.5, v / 1.5, 133);
  });

  // Railway minute track with a fine outer ring.
  SetColour(cr, Hex(0x1c1a18));
  cairo_set_line_width(cr, 1.2);
  Circle(cr, 0, 0, kDial - 6);
  cairo_stroke(cr);
  Circle(cr, 0, 0, kDial - 16);
  cairo_stroke(cr);
  for (int i = 0; i < 60; ++i) {
    const Point a = OnDial(i, kDial - 6), b = OnDial(i, kDial - 16);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_set_line_width(cr, i % 5 == 0 ? 3.2 : 1.1);
    cairo_stroke(cr);
  }
  // Roman numerals standing on the centre.
  for (int h = 0; h < 12; ++h) {
    if (h == 3 || h == 9) continue;  // the subdials take their place
    const double t = h / 12.0 * 2 * std::numbers::pi;
    const Point p = OnDial(h * 5, kDial - 40);
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_rotate(cr, t);
    SetColour(cr, Hex(0x141210));
    CentredText(cr, Font::SerifBold, 27, 0, 0, kRoman[h]);
    cairo_restore(cr);
  }
  SetColour(cr, Hex(0x141210));
  CentredText(cr, Font::Serif, 15, 0, -62, "VELORIA");
  CentredText(cr, Font::Serif, 7, 0, -47, "CHRONOGRAPHE  SUISSE");
  SetColour(cr, Hex(0x9a7a3a));
  CentredText(cr, Font::SerifBold, 7, 0, 58, "18K");

  const SubdialStyle sub{Hex(0xece6d6), Hex(0xb79a58), Hex(0x2a2520), Hex(0x1a1612), 15};
  Subdial(cr, kSubAt, 0, kSub, SubdialStyle{sub.face, sub.rim, sub.marks, sub.hand, 15}, 0);
  Subdial(cr, -kSubAt, 0, kSub, SubdialStyle{sub.face, sub.rim, sub.marks, sub.hand, 20}, 44);
  InnerShadow(
      cr,
      [](cairo_t* c) {
        Circle(c, kSubAt, 0, kSub + 2.5);
        Circle(c, -kSubAt, 0, kSub + 2.5);
      },
      1.5, 2.2, 4, 0.3);
}

// The domed crystal: it throws back the soft box as a wide soft crescent over the upper left,
// and a window of the studio, fainter, at the lower right.
void DrawCrystal(cairo_t* cr) {
  Modulate(
      cr, [](cairo_t* c) { Circle(c, 0, 0, kBezelIn); },
      [](double u, double v) {
        const double r = std::hypot(u, v) / kBezelIn, a = std::atan2(v, u);
        const double toward = std::cos(a - 1.25 * std::numbers::pi);
        const double crescent = Smoothstep(0.55, 0.8, r) * (1 - Smoothstep(0.9, 0.99, r)) *
                                Smoothstep(0.3, 0.75, toward);
        const double far = Smoothstep(0.6, 0.85, r) * (1 - Smoothstep(0.92, 0.99, r)) *
                           Smoothstep(0.85, 0.97, std::cos(a - 0.3 * std::numbers::pi));
        return 0.6 * crescent + 0.15 * far;
      });
}

}  // namespace

void DrawVeloria(cairo_t* cr, const DialPlane& dial) {
  cairo_save(cr);
  EnterDial(cr, dial);
  SoftShadow(cr, Silhouette, 14, 11, 18, 0.32);
  DrawBand(cr, dial);
  DrawCase(cr);
  DrawDial(cr);
  InnerShadow(cr, DialPath, 2, 3, 6, 0.3);
  DrawCrystal(cr);
  cairo_restore(cr);
}

}  // namespace ws::authoring::clock_movie::photos
