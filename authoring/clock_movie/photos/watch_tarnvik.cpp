// Tarnvik: a steel chronograph on a steel bracelet, black sunray dial with three silver
// subdials and a blank date window at 3 o'clock for the movie's date wheel.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "authoring/clock_movie/photos/paint.h"
#include "authoring/clock_movie/photos/pixels.h"

namespace ws::authoring::clock_movie::photos {
namespace {

constexpr double kPi = std::numbers::pi;

// Dial plane measures (pixels of the hands' plane).
constexpr double kCase = 214;     // case radius
constexpr double kBezel = 206;    // outer edge of the bezel insert
constexpr double kBezelIn = 180;  // inner edge of the bezel insert
constexpr double kDial = 176;
constexpr double kSub = 44, kSubAt = 84;  // subdial radius and distance from the centre
constexpr double kBraceletW = 104;        // half width of the bracelet at the lugs
constexpr double kTopEnd = 292, kBottomEnd = 400;
constexpr double kFirstRow = 232;  // where the first row of links starts
// The date wheel's origin, twips in the watch clip.
constexpr double kDateX = 6148, kDateY = 4796;
constexpr double kWindowW = 22, kWindowH = 17;  // half sizes of the date window

void LugsPath(cairo_t* cr) {
  for (double sy : {-1.0, 1.0}) {
    for (double sx : {-1.0, 1.0}) {
      cairo_move_to(cr, sx * 76, sy * 150);
      cairo_line_to(cr, sx * 84, sy * 246);
      cairo_curve_to(cr, sx * 88, sy * 257, sx * 112, sy * 257, sx * 116, sy * 246);
      cairo_line_to(cr, sx * 134, sy * 150);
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
  BraceletPath(cr, -1, kTopEnd - 30);
  BraceletPath(cr, 1, kBottomEnd - 40);
}

// One link of the bracelet, in the dial plane.
struct Link {
  double x0, y0, x1, y1;
  bool centre;
  double depth;  // 0 at the lugs, 1 at the far end
};

// The rows of links from the lugs outwards; rows shorten and narrow as the bracelet bends
// away from the camera.
std::vector<Link> Links(double sy, double end) {
  std::vector<Link> links;
  double y = kFirstRow, h = 30;
  while (y < end) {
    const double y1 = std::min(end, y + h);
    const double t = (y - kFirstRow) / (end - kFirstRow);
    const double w = kBraceletW * (1 - 0.1 * t);
    const double third = w * 0.36;
    const double top = sy < 0 ? -y1 : y, bottom = sy < 0 ? -y : y1;
    const double gap = 1.6;
    links.push_back(Link{-w, top + gap, -third - gap, bottom - gap, false, t});
    links.push_back(Link{-third + gap, top + gap, third - gap, bottom - gap, true, t});
    links.push_back(Link{third + gap, top + gap, w, bottom - gap, false, t});
    y = y1;
    h *= 0.94;
  }
  return links;
}

void LinkPath(cairo_t* cr, const Link& l) {
  RoundedRect(cr, l.x0, l.y0, l.x1 - l.x0, l.y1 - l.y0, 5);
}

void DrawBracelet(cairo_t* cr, double sy, double end) {
  const std::vector<Link> links = Links(sy, end);
  // What shows between the links: the dark inside of the bracelet.
  BraceletPath(cr, sy, end);
  SetPattern(cr, Linear(-kBraceletW, 0, kBraceletW, 0,
                        {{0, Hex(0x15171a)}, {0.5, Hex(0x2a2d31)}, {1, Hex(0x121416)}}));
  cairo_fill(cr);

  // The end piece that fits between the lugs and runs under the case.
  auto end_piece = [sy](cairo_t* c) {
    RoundedRect(c, -kBraceletW + 6, sy < 0 ? -kFirstRow + 1.6 : 190, 2 * kBraceletW - 12,
                kFirstRow - 190 - 1.6, 4);
  };
  end_piece(cr);
  SetPattern(cr, BrushedSteel(-kBraceletW * 1.1, 0, kBraceletW * 1.1, 0));
  cairo_fill(cr);
  Modulate(cr, end_piece, Brushed(0, 1.6, 0.12, sy < 0 ? 13u : 14u));
  Emboss(cr, end_piece,
         Relief{.radius = 6,
                .lit = 0.35,
                .shade = 0.55,
                .ground = 0.35,
                .gloss = 0.5,
                .light = Hex(0xf4f6f8),
                .dark = Hex(0x1a1c1f)});

  // Outer links brushed along the bracelet, the centre links polished: the bracelet bends away
  // along its length, so each row mirrors the soft box a little lower on its link.
  for (const Link& l : links) {
    LinkPath(cr, l);
    if (l.centre) {
      const double h = l.y1 - l.y0, shift = (sy < 0 ? -1 : 1) * h * (0.3 * l.depth - 0.1);
      SetPattern(
          cr, PolishedSteel(l.x0, l.y0 - h * 0.5 + shift, l.x0 + h * 0.15, l.y1 + h * 0.5 + shift));
    } else {
      SetPattern(cr, BrushedSteel(-kBraceletW * 1.1, 0, kBraceletW * 1.1, 0));
    }
    cairo_fill(cr);
  }
  auto outer = [&](cairo_t* c) {
    for (const Link& l : links) {
      if (!l.centre) LinkPath(c, l);
    }
  };
  auto centre = [&](cairo_t* c) {
    for (const Link& l : links) {
      if (l.centre) LinkPath(c, l);
    }
  };
  auto all = [&](cairo_t* c) {
    for (const Link& l : links) LinkPath(c, l);
  };
  Modulate(cr, outer, Brushed(kPi / 2, 1.6, 0.16, sy < 0 ? 11u : 12u));
  Emboss(cr, outer,
         Relief{.radius = 7,
                .lit = 0.35,
                .shade = 0.55,
                .ground = 0.35,
                .gloss = 0.5,
                .light = Hex(0xf4f6f8),
                .dark = Hex(0x1a1c1f)});
  Emboss(cr, centre,
         Relief{.radius = 5,
                .lit = 0.5,
                .shade = 0.6,
                .ground = 0.45,
                .gloss = 0.9,
                .light = Hex(0xffffff),
                .dark = Hex(0x101214)});
  // Each row tilts a little further from the light than the one before it.
  for (const Link& l : links) {
    LinkPath(cr, l);
    SetColour(cr, Hex(0x000000), 0.08 + 0.3 * l.depth * l.depth);
    cairo_fill(cr);
  }
  // The case throws its shadow over the first links.
  SoftShadow(
      cr, [](cairo_t* c) { Circle(c, 0, 0, kCase); }, 4, 6, 10, 0.35);
  // Out of focus, and lost in the bright ground, towards the far end.
  DepthOfField(cr, all, sy * (kFirstRow + 20), sy * end, 2.6);
  const double fade = 120;
  cairo_rectangle(cr, -kBraceletW - 60, sy < 0 ? -end - 60 : end - fade, 2 * kBraceletW + 120,
                  fade + 60);
  SetPattern(cr, Linear(0, sy * (end - fade), 0, sy * end,
                        {{0, Hex(0xffffff), 0.0},
                         {0.45, Hex(0xffffff), 0.3},
                         {0.8, Hex(0xffffff), 0.85},
                         {1, Hex(0xffffff), 1.0}}));
  cairo_fill(cr);
}

// The case's side, seen below and to the right of the bezel: stacked outlines from the
// bottom edge, which mirrors the white ground, up to the dark shoulder under the bezel.
void DrawCaseSide(cairo_t* cr, const DialPlane& dial) {
  Extrude(
      cr, dial,
      [](cairo_t* c) {
        Circle(c, 0, 0, kCase);
        LugsPath(c);
      },
      3.5, 6.5,
      [](double t) {
        return Linear(-kCase, -kCase, kCase, kCase,
                      {{0, Hex(0x3a3f44)},
                       {0.5, Mix(Hex(0x2a2e33), Hex(0x60656b), t)},
                       {0.8, Mix(Hex(0x50555b), Hex(0xdfe3e6), t)},
                       {1, Mix(Hex(0x6a6f75), Hex(0xf4f6f7), t)}});
      });
}

void DrawLugs(cairo_t* cr) {
  LugsPath(cr);
  SetPattern(cr, BrushedSteel(-134, -250, 134, 250));
  cairo_fill(cr);
  Modulate(cr, LugsPath, Brushed(kPi / 2, 1.4, 0.14, 21));
  Emboss(cr, LugsPath,
         Relief{.radius = 6,
                .lit = 0.35,
                .shade = 0.6,
                .ground = 0.3,
                .gloss = 0.3,
                .light = Hex(0xf2f4f6),
                .dark = Hex(0x202326)});
  // The polished chamfer round each lug.
  Emboss(cr, LugsPath,
         Relief{.radius = 2.2,
                .lit = 0.8,
                .shade = 0.7,
                .ground = 0.5,
                .gloss = 1.0,
                .light = Hex(0xffffff),
                .dark = Hex(0x181a1d)});
}

void PushersPath(cairo_t* cr) {
  for (double at : {10.0, 20.0}) {
    cairo_save(cr);
    cairo_rotate(cr, at / 60 * 2 * kPi);
    RoundedRect(cr, -11, -kCase - 26, 22, 36, 5);
    cairo_restore(cr);
  }
}

void CrownPath(cairo_t* cr) {
  RoundedRect(cr, kCase - 6, -20, 34, 40, 7);
}

void DrawCrownAndPushers(cairo_t* cr) {
  for (double at : {10.0, 20.0}) {
    cairo_save(cr);
    cairo_rotate(cr, at / 60 * 2 * kPi);
    RoundedRect(cr, -11, -kCase - 26, 22, 36, 5);
    SetPattern(cr, PolishedSteel(-14, 0, 14, 0));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  Emboss(cr, PushersPath,
         Relief{.radius = 6,
                .lit = 0.4,
                .shade = 0.6,
                .ground = 0.4,
                .gloss = 0.8,
                .light = Hex(0xffffff),
                .dark = Hex(0x15171a)});
  CrownPath(cr);
  SetPattern(cr, PolishedSteel(0, -24, 0, 24));
  cairo_fill(cr);
  // Knurled grip.
  Modulate(cr, CrownPath, [](double u, double v) {
    if (u < kCase + 2) return 0.0;
    return -0.35 * std::pow(0.5 + 0.5 * std::cos(v * 2 * kPi / 3.4), 2);
  });
  Emboss(cr, CrownPath,
         Relief{.radius = 8,
                .lit = 0.4,
                .shade = 0.6,
                .ground = 0.4,
                .gloss = 0.7,
                .light = Hex(0xffffff),
                .dark = Hex(0x15171a)});
}

void BezelPath(cairo_t* cr) {
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  Circle(cr, 0, 0, kBezel);
  Circle(cr, 0, 0, kBezelIn);
}

void DrawCaseAndBezel(cairo_t* cr) {
  Circle(cr, 0, 0, kCase);
  SetPattern(cr, PolishedSteel(-kCase, -kCase, kCase, kCase));
  cairo_fill(cr);
  Emboss(
      cr, [](cairo_t* c) { Circle(c, 0, 0, kCase); },
      Relief{.radius = 9,
             .lit = 0.5,
             .shade = 0.5,
             .ground = 0.6,
             .gloss = 0.9,
             .light = Hex(0xffffff),
             .dark = Hex(0x15171a)});
  // The polished flank round the bezel mirrors the room as it turns: the soft box at the upper
  // left, the white ground at the bottom, dark towards the upper right.
  Modulate(
      cr, [](cairo_t* c) { Circle(c, 0, 0, kCase); },
      [](double u, double v) {
        if (std::hypot(u, v) < kBezel - 2) return 0.0;
        const double a = std::atan2(v, u);
        const double box = Smoothstep(0.75, 0.9, std::cos(a + 0.72 * kPi));
        const double ground = Smoothstep(0.6, 0.9, std::cos(a - 0.5 * kPi));
        const double room = Smoothstep(0.5, 0.9, std::cos(a + 0.2 * kPi));
        return 0.7 * box + 0.45 * ground - 0.5 * room;
      });

  // The bezel's insert: black anodised aluminium with a fine grain, catching a broad soft
  // reflection of the key light on its upper left.
  cairo_save(cr);
  BezelPath(cr);
  SetPattern(cr, Radial(-60, -80, 20, 0, 0, kBezel,
                        {{0, Hex(0x303338)}, {0.8, Hex(0x18191c)}, {1, Hex(0x0b0b0c)}}));
  cairo_fill(cr);
  cairo_restore(cr);
  Modulate(cr, BezelPath, [](double u, double v) {
    const double a = std::atan2(v, u);
    const double toward = std::cos(a - (-0.72 * kPi));
    return 0.2 * std::pow(std::max(0.0, toward), 6) + 0.05 * Noise(u * 0.7, v * 0.7, 31);
  });
  // Tachymeter scale.
  SetColour(cr, Hex(0xe6e6e0));
  const int speeds[] = {400, 300, 250, 200, 180, 160, 140, 120, 110, 100, 90, 80, 70, 60};
  for (int s : speeds) {
    const double seconds = 3600.0 / s;
    const Point p = OnDial(seconds, (kBezel + kBezelIn) / 2 + 2);
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_rotate(cr, seconds / 60 * 2 * kPi);
    char text[16];
    std::snprintf(text, sizeof text, "%d", s);
    CentredText(cr, Font::SansBold, 11, 0, 0, text);
    cairo_restore(cr);
  }
  {
    const Point p = OnDial(4.5, (kBezel + kBezelIn) / 2 + 2);
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_rotate(cr, 4.5 / 60 * 2 * kPi);
    CentredText(cr, Font::SansBold, 9, 0, 0, "TACHYMETRE");
    cairo_restore(cr);
  }
  for (int i = 0; i < 60; ++i) {
    if (i % 5 != 0) continue;
    const Point a = OnDial(i, kBezel - 1.5), b = OnDial(i, kBezel - 5);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
  }
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  Emboss(cr, BezelPath,
         Relief{.radius = 4,
                .lit = 0.25,
                .shade = 0.5,
                .ground = 0.2,
                .gloss = 0.4,
                .light = Hex(0xffffff),
                .dark = Hex(0x000000)});
}

void DialPath(cairo_t* cr) {
  Circle(cr, 0, 0, kDial);
}

// The rounded rectangle of an hour baton at hour h.
void BatonPath(cairo_t* cr, int h) {
  const bool wide = h == 0 || h == 6 || h == 9;
  const double w = wide ? 9 : 6.5, r0 = kDial - 44, r1 = kDial - 16;
  cairo_save(cr);
  cairo_rotate(cr, h / 12.0 * 2 * kPi);
  RoundedRect(cr, -w, -r1, 2 * w, r1 - r0, 2);
  cairo_restore(cr);
}

bool HasBaton(int h) {
  return h != 3;  // the date window
}

void DrawDial(cairo_t* cr, const DialPlane& dial) {
  // The rehaut: a steep ring from the bezel down to the dial, in shadow at the top.
  Circle(cr, 0, 0, kBezelIn);
  SetPattern(cr, Linear(-kBezelIn, -kBezelIn, kBezelIn, kBezelIn,
                        {{0, Hex(0x3e4146)}, {0.5, Hex(0x6d7176)}, {1, Hex(0xa4a8ac)}}));
  cairo_fill(cr);
  DialPath(cr);
  SetPattern(cr, Radial(-50, -70, 10, 0, 0, kDial,
                        {{0, Hex(0x24272b)}, {0.7, Hex(0x16181b)}, {1, Hex(0x0e0f11)}}));
  cairo_fill(cr);
  // Sunray finish: fine streaks out from the centre that light up along the axis that faces
  // the key light.
  Modulate(cr, DialPath, [](double u, double v) {
    const double r = std::hypot(u, v), a = std::atan2(v, u);
    const double streak = Noise(a * 150, r * 0.015, 41) * std::min(1.0, r / 60);
    const double axis = std::pow(std::abs(std::cos(a + 0.25 * kPi)), 10);
    return 0.05 * streak + 0.11 * axis * std::min(1.0, r / 90);
  });

  // Minute track: fifths of a second.
  SetColour(cr, Hex(0xd8d8d2));
  for (int i = 0; i < 300; ++i) {
    const bool sec = i % 5 == 0, five = i % 25 == 0;
    const Point a = OnDial(i / 5.0, kDial - 2);
    const Point b = OnDial(i / 5.0, kDial - (five ? 12 : sec ? 8 : 5));
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_set_line_width(cr, five ? 2.0 : sec ? 1.2 : 0.6);
    cairo_stroke(cr);
  }

  // Applied hour batons: they stand on the dial and throw small shadows on it.
  auto batons = [](cairo_t* c) {
    for (int h = 0; h < 12; ++h) {
      if (HasBaton(h)) BatonPath(c, h);
    }
  };
  SoftShadow(cr, batons, 2.2, 3, 3, 0.7);
  for (int h = 0; h < 12; ++h) {
    if (!HasBaton(h)) continue;
    const bool wide = h == 0 || h == 6 || h == 9;
    cairo_save(cr);
    cairo_rotate(cr, h / 12.0 * 2 * kPi);
    const double w = wide ? 9 : 6.5, r0 = kDial - 44, r1 = kDial - 16;
    RoundedRect(cr, -w, -r1, 2 * w, r1 - r0, 2);
    // Two facets meeting along the middle: one faces the light, one turns away.
    const double facing = std::cos(h / 12.0 * 2 * kPi + 0.25 * kPi);
    const Colour lit = Mix(Hex(0xf5f7f9), Hex(0x7d8288), 0.5 - 0.5 * facing);
    const Colour away = Mix(Hex(0xaeb3b8), Hex(0x3a3e43), 0.5 + 0.5 * facing);
    SetPattern(cr, Linear(-w, 0, w, 0,
                          {{0, lit},
                           {0.48, Mix(lit, Hex(0xffffff), 0.4)},
                           {0.52, away},
                           {1, Mix(away, Hex(0x000000), 0.3)}}));
    cairo_fill(cr);
    RoundedRect(cr, -w * 0.42, -r1 + 4, w * 0.84, r1 - r0 - 8, 1.5);
    SetColour(cr, Hex(0xeceedf));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  Emboss(cr, batons,
         Relief{.radius = 2,
                .lit = 0.6,
                .shade = 0.5,
                .ground = 0.3,
                .gloss = 0.8,
                .light = Hex(0xffffff),
                .dark = Hex(0x202226)});

  // Subdials at 12 (30-minute counter), 9 (running seconds) and 6 (12-hour counter), sunk
  // into the dial.
  const Colour face = Hex(0xc9ccd0), rim = Hex(0x8d9196), marks = Hex(0x24262a);
  const Colour hand = Hex(0x1a1b1e);
  const Point subs[] = {{0, -kSubAt}, {-kSubAt, 0}, {0, kSubAt}};
  const int numbers[] = {10, 20, 15};
  const double minutes[] = {0, 38, 0};
  for (int i = 0; i < 3; ++i) {
    Subdial(cr, subs[i].x, subs[i].y, kSub, SubdialStyle{face, rim, marks, hand, numbers[i]},
            minutes[i]);
  }
  auto sunk = [&](cairo_t* c) {
    for (const Point& p : subs) Circle(c, p.x, p.y, kSub + 2.5);
  };
  InnerShadow(cr, sunk, 1.5, 2.2, 4, 0.45);

  // Maker's name and model.
  SetColour(cr, Hex(0xf2f2ee));
  CentredText(cr, Font::SansBold, 15, 58, -26, "TARNVIK");
  SetColour(cr, Hex(0xbfbfb8));
  CentredText(cr, Font::Sans, 7.5, 58, -12, "AUTOMATIC CHRONOGRAPH");
  CentredText(cr, Font::Sans, 7, 58, 1, "200 M / 660 FT");

  // The date window, blank, where the date wheel sits: a polished frame round a white disc
  // seen through the dial.
  const Point w = FromImage(dial, kDateX / 20, kDateY / 20);
  auto frame = [&](cairo_t* c) {
    RoundedRect(c, w.x - kWindowW - 4, w.y - kWindowH - 4, 2 * kWindowW + 8, 2 * kWindowH + 8, 3);
  };
  auto window = [&](cairo_t* c) {
    RoundedRect(c, w.x - kWindowW, w.y - kWindowH, 2 * kWindowW, 2 * kWindowH, 2);
  };
  frame(cr);
  SetPattern(cr, Linear(0, w.y - kWindowH - 4, 0, w.y + kWindowH + 4,
                        {{0, Hex(0xe6e8ea)}, {0.5, Hex(0x8c9197)}, {1, Hex(0x464a4f)}}));
  cairo_fill(cr);
  Emboss(cr, frame,
         Relief{.radius = 2.5,
                .lit = 0.6,
                .shade = 0.5,
                .ground = 0.3,
                .gloss = 0.8,
                .light = Hex(0xffffff),
                .dark = Hex(0x202226)});
  window(cr);
  SetPattern(cr, Linear(0, w.y - kWindowH, 0, w.y + kWindowH,
                        {{0, Hex(0xe2e3df)}, {0.2, Hex(0xf3f3ef)}, {1, Hex(0xf8f8f5)}}));
  cairo_fill(cr);
  InnerShadow(cr, window, 1, 1.6, 2.5, 0.35);
}

// The sapphire crystal: a faint, slightly blue reflection of the soft box across the upper left,
// and a bright edge where the crystal's bevel catches the light at the lower right.
void DrawCrystal(cairo_t* cr) {
  auto glass = [](cairo_t* c) { Circle(c, 0, 0, kBezelIn); };
  Modulate(cr, glass, [](double u, double v) {
    // The soft box's reflection: a tilted rectangle with soft edges.
    const double a = (u + v) * 0.7071, b = (v - u) * 0.7071;
    const double box = (1 - std::clamp((std::abs(b + 10) - 150) / 40 + 0.5, 0.0, 1.0)) *
                       (1 - std::clamp((a + 55) / 50 + 0.5, 0.0, 1.0));
    const double far = std::clamp((-a - 120) / 60, 0.0, 1.0);
    return 0.13 * box * (1 - 0.4 * far);
  });
  cairo_save(cr);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, kBezelIn - 2.5, 0.1 * kPi, 0.6 * kPi);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColour(cr, Hex(0xe8f0ff), 0.35);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

void DrawTarnvik(cairo_t* cr, const DialPlane& dial) {
  cairo_save(cr);
  EnterDial(cr, dial);
  SoftShadow(cr, Silhouette, 10, 14, 26, 0.3);
  DrawBracelet(cr, -1, kTopEnd);
  DrawBracelet(cr, 1, kBottomEnd);
  DrawCaseSide(cr, dial);
  DrawLugs(cr);
  DrawCrownAndPushers(cr);
  DrawCaseAndBezel(cr);
  DrawDial(cr, dial);
  DrawCrystal(cr);
  cairo_restore(cr);
}

}  // namespace ws::authoring::clock_movie::photos
