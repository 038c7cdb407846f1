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

void DrawStrap(cairo_t* cr, bool top) {
  const double s = top ? -1 : 1;
  const double len = top ? kStrapTop : kStrapBottom;
  StrapPath(cr, top);
  SetPattern(cr, Linear(-kStrapW, 0, kStrapW, 0,
                        {{0.0, Hex(0x3a1f10)},
                         {0.12, Hex(0x6b3a1d)},
                         {0.45, Hex(0x8a4d26)},
                         {0.6, Hex(0x7b4321)},
                         {0.9, Hex(0x5a3018)},
                         {1.0, Hex(0x2e180c)}}));
  cairo_fill_preserve(cr);
  // Light falls along the length, darker where the strap bends away.
  SetPattern(cr, Linear(0, s * kCaseH, 0, s * len,
                        {{0.0, Hex(0x000000), 0.25},
                         {0.25, Hex(0x000000), 0.0},
                         {0.7, Hex(0xffffff), 0.06},
                         {1.0, Hex(0x000000), 0.3}}));
  cairo_fill_preserve(cr);
  // Leather grain.
  cairo_save(cr);
  cairo_clip(cr);
  Random rnd(top ? 17u : 29u);
  for (int i = 0; i < 900; ++i) {
    const double x = (rnd.Next() * 2 - 1) * kStrapW;
    const double y = s * (kCaseH + rnd.Next() * (len - kCaseH + 10));
    const double r = 1.2 + rnd.Next() * 2.2;
    const bool light = rnd.Next() < 0.5;
    SetColour(cr, light ? Hex(0xc88a5a) : Hex(0x1e0f06), 0.10);
    Circle(cr, x, y, r);
    cairo_fill(cr);
  }
  // Painted edges, dark with a thin light line where they catch the light.
  StrapPath(cr, top);
  cairo_set_line_width(cr, 5);
  SetColour(cr, Hex(0x24120a), 0.8);
  cairo_stroke(cr);
  StrapPath(cr, top);
  cairo_set_line_width(cr, 1.2);
  SetColour(cr, Hex(0xc08a5c), 0.35);
  cairo_stroke(cr);
  // Stitching along both edges and round the end.
  cairo_set_line_width(cr, 3.0);
  const double dash[] = {9, 6};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (double e : {-1.0, 1.0}) {
    const double inset = 12;
    cairo_move_to(cr, e * (kStrapW - inset), s * (kCaseH + 6));
    cairo_line_to(cr, e * (kStrapW * 0.86 - inset), s * (len - 20));
  }
  SetColour(cr, Hex(0xe6c9a0), 0.75);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_restore(cr);
  cairo_new_path(cr);

  if (top) {
    // The buckle: a gold frame across the end, the leather folding round its bar inside.
    const double y = -len + 4;
    RoundedRect(cr, -kStrapW * 0.8, y - 26, kStrapW * 1.6, 28, 6);
    SetPattern(cr, Linear(0, y - 26, 0, y + 2,
                          {{0, Hex(0x2a160a)}, {0.5, Hex(0x4a2814)}, {1, Hex(0x6b3a1d)}}));
    cairo_fill(cr);
    RoundedRect(cr, -kStrapW * 0.95, y - 34, kStrapW * 1.9, 44, 14);
    RoundedRect(cr, -kStrapW * 0.78, y - 24, kStrapW * 1.56, 24, 8);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetPattern(cr, Gold(-kStrapW, y - 34, kStrapW * 0.4, y + 20));
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    RoundedRect(cr, -7, y - 30, 14, 40, 6);
    SetPattern(cr, Gold(-7, 0, 7, 0));
    cairo_fill(cr);
    // The keeper loop that holds the strap's tail.
    RoundedRect(cr, -kStrapW * 0.9 - 5, y + 26, kStrapW * 1.8 + 10, 18, 5);
    SetPattern(cr, Linear(0, y + 26, 0, y + 44,
                          {{0, Hex(0x9a5a2e)}, {0.4, Hex(0x7b4321)}, {1, Hex(0x3a1f10)}}));
    cairo_fill(cr);
  } else {
    // Holes for the buckle's tongue.
    for (int i = 0; i < 5; ++i) {
      Circle(cr, 0, len - 70 - i * 26, 5.5);
      SetColour(cr, Hex(0x1a0c04));
      cairo_fill(cr);
    }
  }
}

void DrawCase(cairo_t* cr) {
  CasePath(cr);
  SetPattern(cr, Gold(-kCaseW, -kCaseH, kCaseW, kCaseH));
  cairo_fill(cr);
  // Rounded side bars: lit along their length like polished cylinders.
  for (double x0 : {-kCaseW, kBarIn}) {
    RoundedRect(cr, x0, -kBarLen, 30, 2 * kBarLen, 14);
    SetPattern(cr, Linear(x0, 0, x0 + 30, 0,
                          {{0, Hex(0x6e4f1c)},
                           {0.25, Hex(0xd8b05a)},
                           {0.42, Hex(0xfff4cf)},
                           {0.6, Hex(0xd2a64c)},
                           {1, Hex(0x5e4416)}}));
    cairo_fill(cr);
    RoundedRect(cr, x0, -kBarLen, 30, 2 * kBarLen, 14);
    SetPattern(cr, Linear(0, -kBarLen, 0, kBarLen,
                          {{0, Hex(0xffffff), 0.25},
                           {0.3, Hex(0xffffff), 0.0},
                           {0.7, Hex(0x000000), 0.0},
                           {1, Hex(0x000000), 0.25}}));
    cairo_fill(cr);
  }
  // Top and bottom of the case, brushed.
  for (double sy : {-1.0, 1.0}) {
    const double y0 = sy < 0 ? -kCaseH : kDialH + 16;
    cairo_rectangle(cr, kBarIn * -1, y0, 2 * kBarIn, kCaseH - kDialH - 16);
    SetPattern(cr, Linear(0, y0, 0, y0 + kCaseH - kDialH - 16,
                          {{0, Hex(sy < 0 ? 0xf6dc94 : 0xb88a38)},
                           {1, Hex(sy < 0 ? 0xc79a42 : 0x7a5a22)}}));
    cairo_fill(cr);
  }
  // Bevel between case and dial.
  RoundedRect(cr, -kDialW - 16, -kDialH - 16, 2 * kDialW + 32, 2 * kDialH + 32, 12);
  SetPattern(cr, Gold(kCaseW, -kCaseH, -kCaseW, kCaseH));
  cairo_fill(cr);
  RoundedRect(cr, -kDialW - 16, -kDialH - 16, 2 * kDialW + 32, 2 * kDialH + 32, 12);
  BevelStroke(cr, 2, kCaseH, 0.6, 0.5);
  // Crown at 3 o'clock.
  RoundedRect(cr, kCaseW - 4, -22, 30, 44, 8);
  SetPattern(cr, Gold(0, -22, 0, 22));
  cairo_fill(cr);
  for (int i = 0; i < 7; ++i) {
    cairo_rectangle(cr, kCaseW + 4 + i * 3.4, -20, 1.2, 40);
  }
  SetColour(cr, Hex(0x5a3f14), 0.6);
  cairo_fill(cr);
  Circle(cr, kCaseW + 28, 0, 9);
  SetPattern(cr, Radial(kCaseW + 25, -3, 1, kCaseW + 28, 0, 9,
                        {{0, Hex(0x9fb8ff)}, {0.4, Hex(0x2c47b8)}, {1, Hex(0x0d1850)}}));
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

void DrawCrystal(cairo_t* cr) {
  RoundedRect(cr, -kDialW, -kDialH, 2 * kDialW, 2 * kDialH, 8);
  Sheen(cr, -kDialW, -kDialH, kDialW * 0.6, kDialH * 0.2, 0.35);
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
      10, 14, 18, 0.45);
  // The case's side, seen below and right of its top face.
  cairo_save(cr);
  ImageSpace(cr);
  cairo_translate(cr, 7, 8);
  EnterDial(cr, dial);
  CasePath(cr);
  SetColour(cr, Hex(0x5c4115));
  cairo_fill(cr);
  cairo_restore(cr);

  DrawStrap(cr, true);
  DrawStrap(cr, false);
  DrawCase(cr);
  DrawDial(cr, dial);
  DrawCrystal(cr);
  cairo_restore(cr);
}

}  // namespace ws::authoring::clock_movie::photos
