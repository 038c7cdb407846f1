// Veloria: the head of a round gold chronograph with Roman numerals, photographed at a steep
// angle: its white enamel dial is a strongly tilted ellipse and the case band shows below it.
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

void LugsPath(cairo_t* cr) {
  for (double sy : {-1.0, 1.0}) {
    for (double sx : {-1.0, 1.0}) {
      cairo_move_to(cr, sx * 62, sy * 150);
      cairo_curve_to(cr, sx * 65, sy * 178, sx * 69, sy * 188, sx * 78, sy * 191);
      cairo_curve_to(cr, sx * 89, sy * 193, sx * 97, sy * 188, sx * 101, sy * 180);
      cairo_line_to(cr, sx * 108, sy * 140);
      cairo_close_path(cr);
    }
  }
}

void Silhouette(cairo_t* cr) {
  Circle(cr, 0, 0, kCase);
  LugsPath(cr);
  RoundedRect(cr, kCase - 10, -20, 44, 40, 10);
}

void DrawBand(cairo_t* cr, const DialPlane& dial) {
  // The band: the case outline swept from the bezel down to the caseback.
  const int steps = 14;
  for (int i = steps; i >= 1; --i) {
    const double t = static_cast<double>(i) / steps;
    cairo_save(cr);
    ImageSpace(cr);
    cairo_translate(cr, kBandX * t, kBandY * t);
    EnterDial(cr, dial);
    Circle(cr, 0, 0, kCase);
    LugsPath(cr);
    SetPattern(cr, Linear(-kCase, kCase * 0.3, kCase, -kCase * 0.3,
                          {{0, Hex(0x4e340a)},
                           {0.35, Mix(Hex(0xa8781e), Hex(0x5e3f0e), t)},
                           {0.55, Mix(Hex(0xf0cc72), Hex(0x86601c), t)},
                           {0.75, Hex(0x8a6420)},
                           {1, Hex(0x3f2a08)}}));
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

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
  RoundedRect(cr, kCase - 10, -20, 44, 40, 10);
  SetPattern(
      cr,
      Linear(
          0, -20, 0, 20,
          {{0, Hex(0x6e4f1c)}, {0.3, Hex(0xfff1c2)}, {0.55, Hex(0xc99a3e)}, {1, Hex(0x5e4416)}}));
  cairo_fill(cr);
  for (int i = 0; i < 10; ++i) cairo_rectangle(cr, kCase - 4 + i * 3.6, -19, 1.3, 38);
  SetColour(cr, Hex(0x4d3710), 0.55);
  cairo_fill(cr);

  // Lugs, rounded across their width like polished horns.
  for (double sx : {-1.0, 1.0}) {
    for (double sy : {-1.0, 1.0}) {
      cairo_save(cr);
      cairo_scale(cr, sx, sy);
      cairo_move_to(cr, 62, 150);
      cairo_curve_to(cr, 65, 178, 69, 188, 78, 191);
      cairo_curve_to(cr, 89, 193, 97, 188, 101, 180);
      cairo_line_to(cr, 108, 140);
      cairo_close_path(cr);
      cairo_restore(cr);
      SetPattern(cr, Linear(sx * 62, 0, sx * 108, 0,
                            {{0, Hex(0x5a3d0c)},
                             {0.3, Hex(0xd9a846)},
                             {0.5, Hex(0xffe7a0)},
                             {0.75, Hex(0xb07c22)},
                             {1, Hex(0x4e340a)}}));
      cairo_fill(cr);
    }
  }
  Circle(cr, 0, 0, kCase);
  SetPattern(cr, DeepGold(-kCase, -kCase, kCase * 0.7, kCase));
  cairo_fill(cr);
  // The polished bezel steps down to the crystal.
  Circle(cr, 0, 0, kCase - 6);
  SetPattern(cr, DeepGold(kCase, -kCase, -kCase, kCase));
  cairo_fill(cr);
  Circle(cr, 0, 0, kCase);
  BevelStroke(cr, 2.5, kCase, 0.9, 0.45);
  Circle(cr, 0, 0, kBezelIn + 2);
  BevelStroke(cr, 2, kCase, 0.5, 0.6);
  // The key light caught along the polished bezel.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, kCase - 4, 1.05 * std::numbers::pi, 1.45 * std::numbers::pi);
  cairo_set_line_width(cr, 5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColour(cr, Hex(0xfff8e0), 0.75);
  cairo_stroke(cr);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, kCase - 4, 0.1 * std::numbers::pi, 0.25 * std::numbers::pi);
  SetColour(cr, Hex(0xfff8e0), 0.4);
  cairo_stroke(cr);
}

void DrawDial(cairo_t* cr) {
  Circle(cr, 0, 0, kBezelIn);
  SetColour(cr, Hex(0xc9b98f));
  cairo_fill(cr);
  Circle(cr, 0, 0, kDial);
  SetPattern(cr, Radial(-40, -60, 10, 0, 0, kDial,
                        {{0, Hex(0xfcf8ee)}, {0.75, Hex(0xf1e9d6)}, {1, Hex(0xdccfb0)}}));
  cairo_fill(cr);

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
}

void DrawCrystal(cairo_t* cr) {
  cairo_save(cr);
  Circle(cr, 0, 0, kBezelIn);
  cairo_clip(cr);
  // A domed crystal throws back the soft box as a wide bright crescent.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, kBezelIn - 6, 0.95 * std::numbers::pi, 1.62 * std::numbers::pi);
  cairo_arc_negative(cr, 28, 40, kBezelIn - 10, 1.55 * std::numbers::pi, 1.02 * std::numbers::pi);
  cairo_close_path(cr);
  SetPattern(cr, Linear(-120, -120, -20, -20, {{0, Hex(0xffffff), 0.55}, {1, Hex(0xffffff), 0.0}}));
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

void DrawVeloria(cairo_t* cr, const DialPlane& dial) {
  cairo_save(cr);
  EnterDial(cr, dial);
  SoftShadow(cr, Silhouette, 16, 12, 16, 0.38);
  DrawBand(cr, dial);
  DrawCase(cr);
  DrawDial(cr);
  DrawCrystal(cr);
  cairo_restore(cr);
}

}  // namespace ws::authoring::clock_movie::photos
