// Milrose: a lady's rectangular gold watch with diamond-set sides, its gold bracelet laid out in
// a loop beside it.
#include <cmath>
#include <numbers>
#include <vector>

#include "authoring/clock_movie/photos/paint.h"
#include "authoring/clock_movie/photos/pixels.h"

namespace ws::authoring::clock_movie::photos {
namespace {

// Dial plane measures (pixels of the hands' plane).
constexpr double kDialW = 140, kDialH = 166;  // half sizes of the dial
constexpr double kFrameW = 154, kFrameH = 182;
constexpr double kRailW = 194;  // outer edge of the stone rails
constexpr double kCapH = 212;   // the end caps that hold the bracelet
constexpr double kStone = 10.5;

struct Bezier {
  Point p0, p1, p2, p3;
  Point At(double t) const {
    const double u = 1 - t;
    return Point{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                 u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
  }
};

Point ToImage(const DialPlane& d, double x, double y) {
  return Point{d.cx + d.a * x + d.c * y, d.cy + d.b * x + d.d * y};
}

// The bracelet's centre line in image pixels, from the top cap round to the bottom cap.
std::vector<Point> BraceletLine(const DialPlane& d) {
  const Point top = ToImage(d, 0, -kCapH + 8), bottom = ToImage(d, 0, kCapH - 8);
  const Point up = ToImage(d, 0, -kCapH - 160), down = ToImage(d, 0, kCapH + 150);
  const Bezier first{top, up, Point{488, 90}, Point{456, 300}};
  const Bezier second{Point{456, 300}, Point{428, 500}, down, bottom};
  std::vector<Point> pts;
  for (const Bezier& b : {first, second}) {
    for (int i = 0; i < 400; ++i) pts.push_back(b.At(i / 400.0));
  }
  pts.push_back(bottom);
  return pts;
}

// Half width of the bracelet (image pixels) at fraction s of its length.
double HalfWidth(double s) {
  return 18 + 13 * std::abs(2 * s - 1);
}

struct Row {
  Point l0, r0, l1, r1;
};

// Cuts the bracelet into rows of links about `step` pixels long.
std::vector<Row> Rows(const std::vector<Point>& line, double step) {
  std::vector<double> len{0};
  for (size_t i = 1; i < line.size(); ++i) {
    len.push_back(len.back() + std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y));
  }
  const double total = len.back();
  auto sample = [&](double at, Point& p, Point& n) {
    size_t i = 1;
    while (i + 1 < line.size() && len[i] < at) ++i;
    const double t = (at - len[i - 1]) / std::max(1e-9, len[i] - len[i - 1]);
    p = Point{line[i - 1].x + (line[i].x - line[i - 1].x) * t,
              line[i - 1].y + (line[i].y - line[i - 1].y) * t};
    const double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
    const double l = std::max(1e-9, std::hypot(dx, dy));
    n = Point{-dy / l, dx / l};
  };
  std::vector<Row> rows;
  const int count = static_cast<int>(total / step);
  for (int k = 0; k < count; ++k) {
    const double a = total * k / count, b = total * (k + 1) / count;
    Point pa, na, pb, nb;
    sample(a, pa, na);
    sample(b, pb, nb);
    const double wa = HalfWidth(a / total), wb = HalfWidth(b / total);
    rows.push_back(
        Row{Point{pa.x + na.x * wa, pa.y + na.y * wa}, Point{pa.x - na.x * wa, pa.y - na.y * wa},
            Point{pb.x + nb.x * wb, pb.y + nb.y * wb}, Point{pb.x - nb.x * wb, pb.y - nb.y * wb}});
  }
  return rows;
}

void RowPath(cairo_t* cr, const Row& r) {
  cairo_move_to(cr, r.l0.x, r.l0.y);
  cairo_line_to(cr, r.l1.x, r.l1.y);
  cairo_line_to(cr, r.r1.x, r.r1.y);
  cairo_line_to(cr, r.r0.x, r.r0.y);
  cairo_close_path(cr);
}

Point Lerp(Point a, Point b, double t) {
  return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The bricks of one row: three to a row, every other row shifted by half a brick.
struct Brick {
  Point a0, a1, b1, b0;
};
std::vector<Brick> Bricks(const Row& r, bool odd) {
  const std::vector<double> cuts =
      odd ? std::vector<double>{0, 0.17, 0.5, 0.83, 1} : std::vector<double>{0, 0.33, 0.67, 1};
  std::vector<Brick> bricks;
  // The band is rounded across: bricks towards its edges turn away and look narrower.
  auto across = [](double f) {
    return 0.4 * f + 0.6 * (0.5 + 0.5 * std::sin(std::numbers::pi * (f - 0.5)));
  };
  for (size_t c = 0; c + 1 < cuts.size(); ++c) {
    const double f0 = across(cuts[c]) + 0.012, f1 = across(cuts[c + 1]) - 0.012;
    bricks.push_back(Brick{Lerp(Lerp(r.l0, r.r0, f0), Lerp(r.l1, r.r1, f0), 0.06),
                           Lerp(Lerp(r.l0, r.r0, f0), Lerp(r.l1, r.r1, f0), 0.94),
                           Lerp(Lerp(r.l0, r.r0, f1), Lerp(r.l1, r.r1, f1), 0.94),
                           Lerp(Lerp(r.l0, r.r0, f1), Lerp(r.l1, r.r1, f1), 0.06)});
  }
  return bricks;
}

void BrickPath(cairo_t* cr, const Brick& b) {
  cairo_move_to(cr, b.a0.x, b.a0.y);
  cairo_line_to(cr, b.a1.x, b.a1.y);
  cairo_line_to(cr, b.b1.x, b.b1.y);
  cairo_line_to(cr, b.b0.x, b.b0.y);
  cairo_close_path(cr);
}

// The bracelet: rows of polished gold bricks, the band rounded across its width so that it
// mirrors the soft box as a bright stripe along the side that faces the light, dark gaps
// between the bricks, and each brick's edges rounded off.
void DrawBracelet(cairo_t* cr, const std::vector<Row>& rows) {
  auto band = [&](cairo_t* c) {
    for (const Row& r : rows) RowPath(c, r);
  };
  // The band's thickness: the sides of the links show below and to the right.
  cairo_save(cr);
  cairo_translate(cr, 1.6, 2.6);
  band(cr);
  SetColour(cr, Hex(0x3a2406));
  cairo_fill(cr);
  cairo_restore(cr);
  band(cr);
  SetColour(cr, Hex(0x2e1e06));
  cairo_fill(cr);
  std::vector<Brick> all;
  for (size_t k = 0; k < rows.size(); ++k) {
    const Row& r = rows[k];
    // Where across the band the soft box shows: on the side that faces the light.
    const double ax = r.r0.x - r.l0.x, ay = r.r0.y - r.l0.y, al = std::hypot(ax, ay);
    const double facing = (ax * -0.6 + ay * -0.8) / al;  // +1: the right edge faces the light
    const double hi = 0.5 + 0.28 * facing;
    cairo_pattern_t* lit = Linear(r.l0.x, r.l0.y, r.r0.x, r.r0.y,
                                  {{0, Hex(0x5a3c12)},
                                   {std::max(0.02, hi - 0.32), Hex(0xa47c3a)},
                                   {std::max(0.05, hi - 0.12), Hex(0xe9cc8c)},
                                   {hi, Hex(0xfffaec)},
                                   {std::min(0.95, hi + 0.12), Hex(0xdcb86e)},
                                   {std::min(0.98, hi + 0.34), Hex(0x946c2c)},
                                   {1, Hex(0x5a3c12)}});
    for (const Brick& b : Bricks(r, k % 2 == 1)) {
      BrickPath(cr, b);
      cairo_set_source(cr, lit);
      cairo_fill(cr);
      all.push_back(b);
    }
    cairo_pattern_destroy(lit);
  }
  auto bricks = [&](cairo_t* c) {
    for (const Brick& b : all) BrickPath(c, b);
  };
  // Not every brick sits at quite the same angle.
  Modulate(cr, bricks, [](double u, double v) {
    return 0.08 * Noise(u / 9, v / 9, 91) + 0.05 * Fractal(u / 60, v / 60, 2, 93);
  });
  Emboss(cr, bricks,
         Relief{.radius = 2.4,
                .lit = 0.5,
                .shade = 0.5,
                .ground = 0.35,
                .gloss = 0.9,
                .light = Hex(0xfff6dc),
                .dark = Hex(0x4a2c05)});
}

void StonePath(cairo_t* cr, double x, double y) {
  Circle(cr, x, y, kStone);
}

// A brilliant-cut diamond seen from above: dark and light facets round the table, some of them
// throwing back the soft box, each stone turned its own way.
void DrawStone(cairo_t* cr, double x, double y, Random& rnd) {
  StonePath(cr, x, y);
  SetPattern(cr, Radial(x - 3, y - 4, 0, x, y, kStone,
                        {{0, Hex(0xffffff)}, {0.5, Hex(0xb4b9c2)}, {1, Hex(0x22252b)}}));
  cairo_fill(cr);
  const double pi = std::numbers::pi;
  const double turn = rnd.Next() * pi / 4;
  for (int i = 0; i < 16; ++i) {
    const double t0 = turn + i * pi / 8, t1 = t0 + pi / 8;
    cairo_move_to(cr, x + kStone * 0.45 * std::cos(t0 + pi / 16),
                  y + kStone * 0.45 * std::sin(t0 + pi / 16));
    cairo_line_to(cr, x + kStone * std::cos(t0), y + kStone * std::sin(t0));
    cairo_line_to(cr, x + kStone * std::cos(t1), y + kStone * std::sin(t1));
    cairo_close_path(cr);
    const double bright = rnd.Next();
    if (bright > 0.7) {
      SetColour(cr, Hex(0xffffff), 0.55 + 0.45 * (bright - 0.7) / 0.3);
    } else if (bright < 0.45) {
      SetColour(cr, Hex(0x10141c), 0.5);
    } else {
      SetColour(cr, Hex(0xc8d2e6), 0.35);
    }
    cairo_fill(cr);
  }
  // The table.
  for (int i = 0; i < 8; ++i) {
    const double t = turn + i * pi / 4;
    const double px = x + kStone * 0.45 * std::cos(t), py = y + kStone * 0.45 * std::sin(t);
    if (i == 0) {
      cairo_move_to(cr, px, py);
    } else {
      cairo_line_to(cr, px, py);
    }
  }
  cairo_close_path(cr);
  SetColour(cr, rnd.Next() < 0.5 ? Hex(0xe9eef8) : Hex(0x5d6678), 0.75);
  cairo_fill(cr);
}

std::vector<Point> Stones() {
  std::vector<Point> s;
  const double x = (kFrameW + kRailW) / 2;
  for (int i = 0; i < 17; ++i) {
    const double y = -kFrameH + 4 + i * (2 * kFrameH - 8) / 16;
    s.push_back(Point{-x, y});
    s.push_back(Point{x, y});
  }
  return s;
}

void CasePath(cairo_t* cr) {
  RoundedRect(cr, -kRailW, -kFrameH - 6, 2 * kRailW, 2 * kFrameH + 12, 20);
  // End caps, curving in to the bracelet.
  for (double s : {-1.0, 1.0}) {
    cairo_move_to(cr, -kRailW + 16, s * kFrameH);
    cairo_curve_to(cr, -140, s * (kCapH - 8), -120, s * kCapH, -100, s * kCapH);
    cairo_line_to(cr, 100, s * kCapH);
    cairo_curve_to(cr, 120, s * kCapH, 140, s * (kCapH - 8), kRailW - 16, s * kFrameH);
    cairo_close_path(cr);
  }
}

void FramePath(cairo_t* cr) {
  RoundedRect(cr, -kFrameW, -kFrameH, 2 * kFrameW, 2 * kFrameH, 10);
}

void DialPath(cairo_t* cr) {
  RoundedRect(cr, -kDialW, -kDialH, 2 * kDialW, 2 * kDialH, 6);
}

void SettingsPath(cairo_t* cr) {
  for (const Point& p : Stones()) Circle(cr, p.x, p.y, kStone + 2.2);
}

// A small star of light where a stone throws the key light straight back, upright in the
// picture.
void Glint(cairo_t* cr, double x, double y, double size, double alpha) {
  cairo_save(cr);
  ImageSpace(cr);
  for (int k = 0; k < 2; ++k) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, k * std::numbers::pi / 2 + 0.3);
    cairo_move_to(cr, -size, 0);
    cairo_curve_to(cr, -size * 0.1, -size * 0.06, -size * 0.1, -size * 0.06, 0, -size * 0.05);
    cairo_curve_to(cr, size * 0.1, -size * 0.06, size * 0.1, -size * 0.06, size, 0);
    cairo_curve_to(cr, size * 0.1, size * 0.06, size * 0.1, size * 0.06, 0, size * 0.05);
    cairo_curve_to(cr, -size * 0.1, size * 0.06, -size * 0.1, size * 0.06, -size, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
  }
  SetPattern(cr, Radial(x, y, 0, x, y, size,
                        {{0, Hex(0xffffff), alpha},
                         {0.4, Hex(0xffffff), alpha * 0.5},
                         {1, Hex(0xffffff), 0}}));
  cairo_fill(cr);
  Circle(cr, x, y, size * 0.3);
  SetPattern(cr,
             Radial(x, y, 0, x, y, size * 0.3, {{0, Hex(0xffffff), alpha}, {1, Hex(0xffffff), 0}}));
  cairo_fill(cr);
  cairo_restore(cr);
}

const Relief kPolished{.radius = 5,
                       .lit = 0.5,
                       .shade = 0.6,
                       .ground = 0.5,
                       .gloss = 0.9,
                       .light = Hex(0xfff4d6),
                       .dark = Hex(0x2e1c02)};
const Relief kSmallPolished{.radius = 2.5,
                            .lit = 0.5,
                            .shade = 0.65,
                            .ground = 0.4,
                            .gloss = 0.8,
                            .light = Hex(0xfff4d6),
                            .dark = Hex(0x2e1c02)};

// Where the soft box crosses the case's flat faces.
const Mirror kFaces = GoldMirror(285, 44);

void DrawCase(cairo_t* cr, const DialPlane& dial) {
  MirrorFace(cr, CasePath, kFaces);
  Emboss(cr, CasePath,
         Relief{.radius = 9,
                .lit = 0.45,
                .shade = 0.6,
                .ground = 0.5,
                .gloss = 0.8,
                .light = Hex(0xfff4d6),
                .dark = Hex(0x2e1c02)});
  // Crown at 3.
  auto crown = [](cairo_t* c) { RoundedRect(c, kRailW - 4, -16, 26, 32, 8); };
  crown(cr);
  SetPattern(cr, PolishedGold(0, -18, 0, 18));
  cairo_fill(cr);
  Emboss(cr, crown, kPolished);
  // Inner frame round the dial, standing a step above the rails.
  SoftShadow(cr, FramePath, 1.5, 2, 4, 0.45);
  MirrorFace(cr, FramePath, kFaces);
  Emboss(cr, FramePath, kPolished);
  // The stones, each in its own raised setting.
  SettingsPath(cr);
  SetPattern(cr, PolishedGold(-kRailW, -kFrameH, kRailW, kFrameH));
  cairo_fill(cr);
  Emboss(cr, SettingsPath, kSmallPolished);
  Random rnd(57);
  for (const Point& p : Stones()) DrawStone(cr, p.x, p.y, rnd);
  // A few stones catch the light.
  const Point glints[] = {{-174, -150}, {174, 128}, {-174, 62}};
  const double sizes[] = {16, 13, 9};
  for (int i = 0; i < 3; ++i) {
    const Point p = ToImage(dial, glints[i].x, glints[i].y);
    Glint(cr, p.x, p.y, sizes[i], 0.85);
  }
}

void DrawDial(cairo_t* cr) {
  // Mother of pearl: cream, with the rose, green and blue fire of nacre in slow drifts and
  // fine fibres.
  DialPath(cr);
  SetPattern(cr, Linear(-kDialW, -kDialH, kDialW, kDialH,
                        {{0, Hex(0xf7f3ec)}, {0.5, Hex(0xeee8e2)}, {1, Hex(0xded5c8)}}));
  cairo_fill(cr);
  Stain(cr, DialPath, [](double u, double v) {
    const double warp = Fractal(u / 80, v / 80, 2, 101);
    const double f = Fractal(u / 60 + 1.5 * warp, v / 90 - warp, 3, 103);
    const double layer = Noise(u / 7 + 6 * warp, v / 16, 107);
    const double hue = 0.5 + 0.5 * std::sin(7 * f + 3 * warp);
    const Colour rose = Hex(0xecc9d4), green = Hex(0xcde8d8), blue = Hex(0xc6d5f0);
    const Colour c = hue < 0.5 ? Mix(rose, green, hue * 2) : Mix(green, blue, hue * 2 - 1);
    return Tint{c, 0.3 + 0.08 * layer};
  });
  // The shimmer of the nacre's layers: soft, wavy bands of light.
  Modulate(cr, DialPath, [](double u, double v) {
    const double warp = Fractal(u / 70, v / 70, 2, 109);
    return 0.04 * std::sin((u * 0.6 + v) / 12 + 5 * warp) + 0.025 * Noise(u / 3, v / 5, 111);
  });
  DialPath(cr);
  SetPattern(
      cr, Radial(-40, -60, 0, -40, -60, 220, {{0, Hex(0xffffff), 0.35}, {1, Hex(0xffffff), 0.0}}));
  cairo_fill(cr);

  // A fine printed minute track just inside the markers.
  SetColour(cr, Hex(0x8a6d3a), 0.8);
  cairo_set_line_width(cr, 1.0);
  RoundedRect(cr, -kDialW + 8, -kDialH + 8, 2 * kDialW - 16, 2 * kDialH - 16, 4);
  cairo_stroke(cr);
  for (int m = 0; m < 60; ++m) {
    if (m % 5 == 0) continue;
    const Point dir = OnDial(m, 1);
    const double kx = std::abs(dir.x) > 1e-9 ? (kDialW - 8) / std::abs(dir.x) : 1e9;
    const double ky = std::abs(dir.y) > 1e-9 ? (kDialH - 8) / std::abs(dir.y) : 1e9;
    const double k = std::min(kx, ky);
    cairo_move_to(cr, dir.x * k, dir.y * k);
    cairo_line_to(cr, dir.x * (k - 7), dir.y * (k - 7));
  }
  cairo_stroke(cr);

  // Hour markers on the dial's edge: diamonds at 12, 3, 6 and 9, applied gold batons between.
  std::vector<Point> at;
  for (int h = 0; h < 12; ++h) {
    const Point dir = OnDial(h * 5, 1);
    const double kx = std::abs(dir.x) > 1e-9 ? (kDialW - 22) / std::abs(dir.x) : 1e9;
    const double ky = std::abs(dir.y) > 1e-9 ? (kDialH - 22) / std::abs(dir.y) : 1e9;
    const double k = std::min(kx, ky);
    at.push_back(Point{dir.x * k, dir.y * k});
  }
  auto batons = [&](cairo_t* c) {
    for (int h = 0; h < 12; ++h) {
      if (h % 3 == 0) continue;
      cairo_save(c);
      cairo_translate(c, at[h].x, at[h].y);
      cairo_rotate(c, h / 12.0 * 2 * std::numbers::pi);
      RoundedRect(c, -3.5, -12, 7, 24, 2);
      cairo_restore(c);
    }
  };
  auto settings = [&](cairo_t* c) {
    for (int h = 0; h < 12; h += 3) Circle(c, at[h].x, at[h].y, 9);
  };
  auto applied = [&](cairo_t* c) {
    batons(c);
    settings(c);
  };
  SoftShadow(cr, applied, 1.2, 1.8, 2.5, 0.5);
  applied(cr);
  SetPattern(cr, PolishedGold(-kDialW, -kDialH, kDialW, kDialH));
  cairo_fill(cr);
  Emboss(cr, applied, kSmallPolished);
  Random rnd(71);
  for (int h = 0; h < 12; h += 3) {
    cairo_save(cr);
    cairo_translate(cr, at[h].x, at[h].y);
    cairo_scale(cr, 7 / kStone, 7 / kStone);
    DrawStone(cr, 0, 0, rnd);
    cairo_restore(cr);
  }
  SetColour(cr, Hex(0x6a5228));
  CentredText(cr, Font::Serif, 26, 0, -66, "Milrose");
  CentredText(cr, Font::Sans, 12, 0, 74, "GENÈVE");
}

// The crystal: a faint reflection of the soft box across the upper left of the dial.
void DrawCrystal(cairo_t* cr) {
  Modulate(cr, DialPath, [](double u, double v) {
    const double a = u * 0.5 + v * 0.87;
    const double box = Smoothstep(-190, -140, a) * (1 - Smoothstep(-70, -20, a));
    return 0.12 * box * (1 - Smoothstep(20, 120, u));
  });
}

}  // namespace

void DrawMilrose(cairo_t* cr, const DialPlane& dial) {
  const std::vector<Row> rows = Rows(BraceletLine(dial), 11);
  auto band = [&](cairo_t* m) {
    for (const Row& r : rows) RowPath(m, r);
  };
  SoftShadow(
      cr,
      [&](cairo_t* m) {
        band(m);
        cairo_save(m);
        EnterDial(m, dial);
        CasePath(m);
        cairo_restore(m);
      },
      8, 11, 22, 0.32);
  DrawBracelet(cr, rows);

  cairo_save(cr);
  EnterDial(cr, dial);
  // The case stands on the bracelet and shades it.
  SoftShadow(cr, CasePath, 4, 5, 10, 0.45);
  // The case's side: gold that mirrors the white ground along its bottom edge.
  Extrude(cr, dial, CasePath, 6, 5, [](double t) {
    return Linear(-kRailW, -kCapH, kRailW, kCapH,
                  {{0, Hex(0x4a3008)},
                   {0.55, Mix(Hex(0x5e3f0c), Hex(0x8a6420), t)},
                   {0.85, Mix(Hex(0x7a5614), Hex(0xf4dd9c), t * t)},
                   {1, Mix(Hex(0x6a4810), Hex(0xfff0c8), t * t)}});
  });
  DrawCase(cr, dial);
  DrawDial(cr);
  InnerShadow(cr, DialPath, 1.5, 2.2, 5, 0.3);
  DrawCrystal(cr);
  cairo_restore(cr);
}

}  // namespace ws::authoring::clock_movie::photos
