// Tarnvik: a steel chronograph on a steel bracelet, black dial with three silver subdials and a
// blank date window at 3 o'clock for the movie's date wheel.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "authoring/clock_movie/photos/paint.h"
#include "authoring/clock_movie/photos/pixels.h"

namespace ws::authoring::clock_movie::photos {
namespace {

// Dial plane measures (pixels of the hands' plane).
constexpr double kCase = 214;     // case radius
constexpr double kBezel = 206;    // outer edge of the bezel ring
constexpr double kBezelIn = 180;  // inner edge of the bezel ring
constexpr double kDial = 176;
constexpr double kSub = 44, kSubAt = 84;  // subdial radius and distance from the centre
constexpr double kBraceletW = 104;        // half width of the bracelet at the lugs
constexpr double kTopEnd = 292, kBottomEnd = 400;
// The date wheel's origin, twips in the watch clip.
constexpr double kDateX = 6148, kDateY = 4796;
constexpr double kWindowW = 22, kWindowH = 17;  // half sizes of the date window

void LugsPath(cairo_t* cr) {
  for (double sy : {-1.0, 1.0}) {
    for (double sx : {-1.0, 1.0}) {
      cairo_move_to(cr, sx * 76, sy * 150);
      cairo_line_to(cr, sx * 84, sy * 246);
      cairo_curve_to(cr, sx * 88, sy * 256, sx * 112, sy * 256, sx * 116, sy * 246);
      cairo_line_to(cr, sx * 132, sy * 150);
      cairo_close_path(cr);
    }
  }
}

void BraceletPath(cairo_t* cr, double sy, double end) {
  cairo_move_to(cr, -kBraceletW + 4, sy * 200);
  cairo_line_to(cr, -kBraceletW * 0.9, sy * end);
  cairo_line_to(cr, kBraceletW * 0.9, sy * end);
  cairo_line_to(cr, kBraceletW - 4, sy * 200);
  cairo_close_path(cr);
}

void Silhouette(cairo_t* cr) {
  Circle(cr, 0, 0, kCase);
  LugsPath(cr);
  BraceletPath(cr, -1, kTopEnd);
  BraceletPath(cr, 1, kBottomEnd);
}

// One run of bracelet links from the lugs outwards; rows shorten as the bracelet bends away.
void DrawBracelet(cairo_t* cr, double sy, double end) {
  BraceletPath(cr, sy, end);
  SetColour(cr, Hex(0x2e3136));
  cairo_fill(cr);
  double y = 236, h = 34;
  while (y < end) {
    const double y1 = std::min(end, y + h);
    const double t = (y - 236) / (end - 236);
    const double w = kBraceletW * (1 - 0.1 * t);
    const double third = w / 3;
    // Outer links brushed, centre link polished.
    for (int k = -1; k <= 1; ++k) {
      const double x0 = k == -1 ? -w : (k == 0 ? -third : third);
      const double x1 = k == -1 ? -third : (k == 0 ? third : w);
      const double top = sy < 0 ? -y1 : y, bottom = sy < 0 ? -y : y1;
      RoundedRect(cr, x0 + 1, top + 1, x1 - x0 - 2, bottom - top - 2, 4);
      if (k == 0) {
        SetPattern(cr, Steel(x0, top, x1, bottom));
        cairo_fill(cr);
        // A polished link throws back a bright line of the soft box.
        cairo_rectangle(cr, x0 + 0.3 * (x1 - x0), top + 3, 0.14 * (x1 - x0), bottom - top - 6);
        SetColour(cr, Hex(0xffffff), 0.55);
        cairo_fill(cr);
      } else {
        SetPattern(cr, Linear(x0, 0, x1, 0,
                              {{0, Hex(0x50555b)}, {0.5, Hex(0xa9aeb4)}, {1, Hex(0x686d73)}}));
        cairo_fill(cr);
        // Brushed along the bracelet.
        cairo_save(cr);
        RoundedRect(cr, x0 + 1, top + 1, x1 - x0 - 2, bottom - top - 2, 4);
        cairo_clip(cr);
        Random grain(static_cast<uint32_t>(y * 7 + k * 131 + (sy < 0 ? 17 : 0)));
        cairo_set_line_width(cr, 0.7);
        for (int n = 0; n < 14; ++n) {
          const double x = x0 + grain.Next() * (x1 - x0);
          cairo_move_to(cr, x, top);
          cairo_line_to(cr, x, bottom);
        }
        SetColour(cr, Hex(0xffffff), 0.18);
        cairo_stroke(cr);
        cairo_restore(cr);
      }
    }
    // The gaps between rows and links.
    y = y1;
    h *= 0.93;
  }
  // The bracelet turns away from the light, then fades into the white ground together with
  // its shadow.
  BraceletPath(cr, sy, end);
  SetPattern(cr, Linear(0, sy * 236, 0, sy * end,
                        {{0, Hex(0x000000), 0.2},
                         {0.25, Hex(0x000000), 0.0},
                         {0.6, Hex(0x000000), 0.0},
                         {1, Hex(0x000000), 0.25}}));
  cairo_fill(cr);
  const double fade = 110;
  cairo_rectangle(cr, -kBraceletW - 60, sy < 0 ? -end - 60 : end - fade, 2 * kBraceletW + 120,
                  fade + 60);
  SetPattern(cr, Linear(0, sy * (end - fade), 0, sy * end,
                        {{0, Hex(0xffffff), 0.0},
                         {0.45, Hex(0xffffff), 0.3},
                         {0.8, Hex(0xffffff), 0.8},
                         {1, Hex(0xffffff), 1.0}}));
  cairo_fill(cr);
}

void DrawCase(cairo_t* cr) {
  LugsPath(cr);
  SetPattern(cr, Steel(-130, -250, 130, 250));
  cairo_fill(cr);
  LugsPath(cr);
  BevelStroke(cr, 2, 200, 0.8, 0.4);

  // Pushers at 2 and 4, crown at 3.
  for (double at : {10.0, 20.0}) {
    cairo_save(cr);
    cairo_rotate(cr, at / 60 * 2 * std::numbers::pi);
    RoundedRect(cr, -11, -kCase - 26, 22, 34, 4);
    SetPattern(
        cr, Linear(-11, 0, 11, 0, {{0, Hex(0x5d6268)}, {0.4, Hex(0xf2f4f6)}, {1, Hex(0x6a6f75)}}));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  RoundedRect(cr, kCase - 6, -19, 32, 38, 6);
  SetPattern(
      cr, Linear(0, -19, 0, 19, {{0, Hex(0x5d6268)}, {0.35, Hex(0xf2f4f6)}, {1, Hex(0x5d6268)}}));
  cairo_fill(cr);
  for (int i = 0; i < 8; ++i) cairo_rectangle(cr, kCase + 1 + i * 3.2, -18, 1.2, 36);
  SetColour(cr, Hex(0x3a3e43), 0.6);
  cairo_fill(cr);

  // Case middle and bezel.
  Circle(cr, 0, 0, kCase);
  SetPattern(cr, Steel(-kCase, -kCase, kCase, kCase));
  cairo_fill(cr);
  Circle(cr, 0, 0, kBezel);
  Circle(cr, 0, 0, kBezelIn);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  SetPattern(cr, Radial(-60, -80, 20, 0, 0, kBezel,
                        {{0, Hex(0x3c3f44)}, {0.8, Hex(0x1b1c1f)}, {1, Hex(0x0b0b0c)}}));
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // Tachymeter scale on the bezel.
  SetColour(cr, Hex(0xe9e9e4));
  const int speeds[] = {400, 300, 250, 200, 180, 160, 140, 120, 110, 100, 90, 80, 70, 60};
  for (int s : speeds) {
    const double seconds = 3600.0 / s;
    const Point p = OnDial(seconds, (kBezel + kBezelIn) / 2 + 2);
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_rotate(cr, seconds / 60 * 2 * std::numbers::pi);
    char text[16];
    std::snprintf(text, sizeof text, "%d", s);
    CentredText(cr, Font::SansBold, 11, 0, 0, text);
    cairo_restore(cr);
  }
  {
    const Point p = OnDial(4.5, (kBezel + kBezelIn) / 2 + 2);
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_rotate(cr, 4.5 / 60 * 2 * std::numbers::pi);
    CentredText(cr, Font::SansBold, 9, 0, 0, "TACHYMETRE");
    cairo_restore(cr);
  }
  Circle(cr, 0, 0, kBezel);
  BevelStroke(cr, 2.5, kBezel, 0.9, 0.5);
}

void DrawDial(cairo_t* cr, const DialPlane& dial) {
  Circle(cr, 0, 0, kBezelIn);
  SetColour(cr, Hex(0x8d9196));
  cairo_fill(cr);
  Circle(cr, 0, 0, kDial);
  SetPattern(cr, Radial(-50, -70, 10, 0, 0, kDial,
                        {{0, Hex(0x2b2e33)}, {0.7, Hex(0x15171a)}, {1, Hex(0x0c0d0f)}}));
  cairo_fill(cr);

  // Minute track: fifths of a second.
  SetColour(cr, Hex(0xd8d8d2));
  for (int i = 0; i < 300; ++i) {
    const bool sec = i % 5 == 0, five = i % 25 == 0;
    const Point a = OnDial(i / 5.0, kDial - 2), b = OnDial(i / 5.0, kDial - (five  ? 12
                                                                             : sec ? 8
                                                                                   : 5));
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_set_line_width(cr, five ? 2.0 : sec ? 1.2 : 0.6);
    cairo_stroke(cr);
  }

  // Applied hour batons, polished steel with a luminous stripe; none at 3 (date) and none
  // where the subdials sit.
  for (int h = 0; h < 12; ++h) {
    if (h == 3) continue;
    const bool wide = h == 0 || h == 6 || h == 9;
    cairo_save(cr);
    cairo_rotate(cr, h / 12.0 * 2 * std::numbers::pi);
    const double w = wide ? 9 : 6.5, r0 = kDial - 44, r1 = kDial - 16;
    RoundedRect(cr, -w, -r1, 2 * w, r1 - r0, 2);
    SetPattern(
        cr, Linear(-w, 0, w, 0, {{0, Hex(0x777c82)}, {0.45, Hex(0xffffff)}, {1, Hex(0x8b9096)}}));
    cairo_fill(cr);
    RoundedRect(cr, -w * 0.45, -r1 + 4, w * 0.9, r1 - r0 - 8, 1.5);
    SetColour(cr, Hex(0xf1f3e6));
    cairo_fill(cr);
    cairo_restore(cr);
  }

  // Subdials at 12 (30-minute counter), 9 (running seconds) and 6 (12-hour counter).
  const SubdialStyle style{Hex(0xc9ccd0), Hex(0x8d9196), Hex(0x24262a), Hex(0x1a1b1e), 10};
  Subdial(cr, 0, -kSubAt, kSub, SubdialStyle{style.face, style.rim, style.marks, style.hand, 10},
          0);
  Subdial(cr, -kSubAt, 0, kSub, SubdialStyle{style.face, style.rim, style.marks, style.hand, 20},
          38);
  Subdial(cr, 0, kSubAt, kSub, SubdialStyle{style.face, style.rim, style.marks, style.hand, 15}, 0);

  // Maker's name and model.
  SetColour(cr, Hex(0xf2f2ee));
  CentredText(cr, Font::SansBold, 15, 58, -26, "TARNVIK");
  SetColour(cr, Hex(0xbfbfb8));
  CentredText(cr, Font::Sans, 7.5, 58, -12, "AUTOMATIC CHRONOGRAPH");
  CentredText(cr, Font::Sans, 7, 0, 136, "200 M / 660 FT");

  // The date window, blank, where the date wheel sits.
  const Point w = FromImage(dial, kDateX / 20, kDateY / 20);
  RoundedRect(cr, w.x - kWindowW - 4, w.y - kWindowH - 4, 2 * kWindowW + 8, 2 * kWindowH + 8, 3);
  SetPattern(cr, Linear(0, w.y - kWindowH - 4, 0, w.y + kWindowH + 4,
                        {{0, Hex(0xf6f7f8)}, {0.5, Hex(0x9ca1a7)}, {1, Hex(0x53575c)}}));
  cairo_fill(cr);
  RoundedRect(cr, w.x - kWindowW, w.y - kWindowH, 2 * kWindowW, 2 * kWindowH, 2);
  SetPattern(cr, Linear(0, w.y - kWindowH, 0, w.y + kWindowH,
                        {{0, Hex(0xdedfdb)}, {0.18, Hex(0xf4f4f0)}, {1, Hex(0xfbfbf8)}}));
  cairo_fill(cr);
}

void DrawCrystal(cairo_t* cr) {
  // A broad reflection of a soft box across the upper left of the crystal.
  cairo_save(cr);
  Circle(cr, 0, 0, kBezelIn);
  cairo_clip(cr);
  cairo_move_to(cr, -kBezelIn, -20);
  cairo_curve_to(cr, -120, -60, -40, -150, 40, -kBezelIn);
  cairo_line_to(cr, -kBezelIn, -kBezelIn);
  cairo_close_path(cr);
  SetPattern(cr,
             Linear(-120, -120, -40, -40, {{0, Hex(0xffffff), 0.16}, {1, Hex(0xffffff), 0.03}}));
  cairo_fill(cr);
  // A thin bright edge on the far side.
  cairo_set_line_width(cr, 3);
  cairo_arc(cr, 0, 0, kBezelIn - 3, 0.15 * std::numbers::pi, 0.55 * std::numbers::pi);
  SetColour(cr, Hex(0xffffff), 0.25);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

void DrawTarnvik(cairo_t* cr, const DialPlane& dial) {
  cairo_save(cr);
  EnterDial(cr, dial);
  SoftShadow(cr, Silhouette, 9, 13, 20, 0.42);
  // The case's side, seen below and right of the bezel.
  cairo_save(cr);
  ImageSpace(cr);
  cairo_translate(cr, 3, 6);
  EnterDial(cr, dial);
  Circle(cr, 0, 0, kCase);
  SetColour(cr, Hex(0x55595e));
  cairo_fill(cr);
  cairo_restore(cr);

  DrawBracelet(cr, -1, kTopEnd);
  DrawBracelet(cr, 1, kBottomEnd);
  DrawCase(cr);
  DrawDial(cr, dial);
  DrawCrystal(cr);
  cairo_restore(cr);
}

}  // namespace ws::authoring::clock_movie::photos
