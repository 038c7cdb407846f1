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

void DrawBracelet(cairo_t* cr, const std::vector<Row>& rows) {
  for (size_t k = 0; k < rows.size(); ++k) {
    const Row& r = rows[k];
    RowPath(cr, r);
    SetColour(cr, Hex(0x5a3f12));
    cairo_fill(cr);
    // Each row: dark gaps, then links lit across the bracelet's width.
    auto lerp = [](Point a, Point b, double t) {
      return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    };
    // Bricks: three to a row, every other row shifted by half a brick.
    const bool odd = k % 2 == 1;
    const std::vector<double> cuts =
        odd ? std::vector<double>{0, 0.17, 0.5, 0.83, 1} : std::vector<double>{0, 0.33, 0.67, 1};
    cairo_pattern_t* lit = Linear(r.l0.x, r.l0.y, r.r0.x, r.r0.y,
                                  {{0, Hex(0x6e4f1c)},
                                   {0.18, Hex(0xd9b45a)},
                                   {0.36, Hex(0xfff3c8)},
                                   {0.52, Hex(0xd6a94e)},
                                   {0.78, Hex(0x9c7330)},
                                   {1, Hex(0x5e4416)}});
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
      const double f0 = cuts[c] + 0.02, f1 = cuts[c + 1] - 0.02;
      const Point a0 = lerp(lerp(r.l0, r.r0, f0), lerp(r.l1, r.r1, f0), 0.1);
      const Point a1 = lerp(lerp(r.l0, r.r0, f0), lerp(r.l1, r.r1, f0), 0.9);
      const Point b0 = lerp(lerp(r.l0, r.r0, f1), lerp(r.l1, r.r1, f1), 0.1);
      const Point b1 = lerp(lerp(r.l0, r.r0, f1), lerp(r.l1, r.r1, f1), 0.9);
      cairo_move_to(cr, a0.x, a0.y);
      cairo_line_to(cr, a1.x, a1.y);
      cairo_line_to(cr, b1.x, b1.y);
      cairo_line_to(cr, b0.x, b0.y);
      cairo_close_path(cr);
      cairo_set_source(cr, lit);
      cairo_fill(cr);
    }
    cairo_pattern_destroy(lit);
  }
}

void StonePath(cairo_t* cr, double x, double y) {
  Circle(cr, x, y, kStone);
}

void DrawStone(cairo_t* cr, double x, double y) {
  Circle(cr, x, y, kStone + 2);
  SetPattern(cr, Gold(x - kStone, y - kStone, x + kStone, y + kStone));
  cairo_fill(cr);
  StonePath(cr, x, y);
  SetPattern(
      cr,
      Radial(
          x - 3, y - 4, 0, x, y, kStone,
          {{0, Hex(0xffffff)}, {0.35, Hex(0xe8f0ff)}, {0.7, Hex(0x9aa7bd)}, {1, Hex(0x3d4658)}}));
  cairo_fill(cr);
  // Facets: a star of light and dark wedges.
  for (int i = 0; i < 8; ++i) {
    const double t0 = i * std::numbers::pi / 4, t1 = t0 + std::numbers::pi / 8;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + kStone * std::cos(t0), y + kStone * std::sin(t0));
    cairo_line_to(cr, x + kStone * std::cos(t1), y + kStone * std::sin(t1));
    cairo_close_path(cr);
    SetColour(cr, i % 2 ? Hex(0xffffff) : Hex(0x1c2333), i % 2 ? 0.45 : 0.25);
    cairo_fill(cr);
  }
  Circle(cr, x, y, kStone * 0.45);
  SetColour(cr, Hex(0xffffff), 0.55);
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

// Glints: four-pointed stars that the stones throw back, upright in the image.
void Glint(cairo_t* cr, double x, double y, double size, double alpha) {
  cairo_save(cr);
  ImageSpace(cr);
  for (int k = 0; k < 2; ++k) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, k * std::numbers::pi / 2 + 0.3);
    cairo_move_to(cr, -size, 0);
    cairo_curve_to(cr, -size * 0.1, -size * 0.09, -size * 0.1, -size * 0.09, 0, -size * 0.08);
    cairo_curve_to(cr, size * 0.1, -size * 0.09, size * 0.1, -size * 0.09, size, 0);
    cairo_curve_to(cr, size * 0.1, size * 0.09, size * 0.1, size * 0.09, 0, size * 0.08);
    cairo_curve_to(cr, -size * 0.1, size * 0.09, -size * 0.1, size * 0.09, -size, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
  }
  SetPattern(cr, Radial(x, y, 0, x, y, size,
                        {{0, Hex(0xffffff), alpha},
                         {0.5, Hex(0xffffff), alpha * 0.7},
                         {1, Hex(0xffffff), 0}}));
  cairo_fill(cr);
  Circle(cr, x, y, size * 0.22);
  SetPattern(
      cr, Radial(x, y, 0, x, y, size * 0.22, {{0, Hex(0xffffff), alpha}, {1, Hex(0xffffff), 0}}));
  cairo_fill(cr);
  cairo_restore(cr);
}

void DrawCase(cairo_t* cr, const DialPlane& dial) {
  CasePath(cr);
  SetPattern(cr, Gold(-kRailW, -kCapH, kRailW, kCapH));
  cairo_fill(cr);
  CasePath(cr);
  BevelStroke(cr, 3, kCapH, 0.85, 0.5);
  // Crown at 3, set with a stone.
  RoundedRect(cr, kRailW - 4, -16, 26, 32, 8);
  SetPattern(cr, Gold(0, -16, 0, 16));
  cairo_fill(cr);
  // Inner frame round the dial.
  RoundedRect(cr, -kFrameW, -kFrameH, 2 * kFrameW, 2 * kFrameH, 10);
  SetPattern(cr, Gold(kFrameW, -kFrameH, -kFrameW, kFrameH));
  cairo_fill(cr);
  for (const Point& p : Stones()) DrawStone(cr, p.x, p.y);
  // A few stones catch the light.
  const Point glints[] = {{-174, -150}, {174, -40}, {-174, 62}, {174, 128}, {-174, -40}};
  const double sizes[] = {30, 20, 15, 26, 13};
  for (int i = 0; i < 5; ++i) {
    const Point p = ToImage(dial, glints[i].x, glints[i].y);
    Glint(cr, p.x, p.y, sizes[i], 0.9);
  }
}

void DrawDial(cairo_t* cr) {
  RoundedRect(cr, -kDialW, -kDialH, 2 * kDialW, 2 * kDialH, 6);
  // Mother of pearl: cream with soft rose and blue sheen.
  SetPattern(cr, Linear(-kDialW, -kDialH, kDialW, kDialH,
                        {{0, Hex(0xf7f3ec)},
                         {0.3, Hex(0xede0e2)},
                         {0.5, Hex(0xe2e8f0)},
                         {0.7, Hex(0xf0e6da)},
                         {1, Hex(0xd9cfc0)}}));
  cairo_fill(cr);
  RoundedRect(cr, -kDialW, -kDialH, 2 * kDialW, 2 * kDialH, 6);
  SetPattern(
      cr, Radial(-40, -60, 0, -40, -60, 200, {{0, Hex(0xffffff), 0.45}, {1, Hex(0xffffff), 0.0}}));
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

  // Hour markers on the dial's edge: diamonds at 12, 3, 6 and 9, gold batons between.
  for (int h = 0; h < 12; ++h) {
    const Point dir = OnDial(h * 5, 1);
    const double kx = std::abs(dir.x) > 1e-9 ? (kDialW - 22) / std::abs(dir.x) : 1e9;
    const double ky = std::abs(dir.y) > 1e-9 ? (kDialH - 22) / std::abs(dir.y) : 1e9;
    const double k = std::min(kx, ky);
    const Point p{dir.x * k, dir.y * k};
    if (h % 3 == 0) {
      Circle(cr, p.x, p.y, 9);
      SetPattern(cr, Gold(p.x - 9, p.y - 9, p.x + 9, p.y + 9));
      cairo_fill(cr);
      Circle(cr, p.x, p.y, 7);
      SetPattern(cr, Radial(p.x - 2, p.y - 2, 0, p.x, p.y, 7,
                            {{0, Hex(0xffffff)}, {0.6, Hex(0xc9d3e6)}, {1, Hex(0x4a5468)}}));
      cairo_fill(cr);
    } else {
      cairo_save(cr);
      cairo_translate(cr, p.x, p.y);
      cairo_rotate(cr, h / 12.0 * 2 * std::numbers::pi);
      RoundedRect(cr, -3.5, -12, 7, 24, 2);
      SetPattern(cr, Gold(-3.5, 0, 3.5, 0));
      cairo_fill(cr);
      cairo_restore(cr);
    }
  }
  SetColour(cr, Hex(0x6a5228));
  CentredText(cr, Font::Serif, 26, 0, -66, "Milrose");
  CentredText(cr, Font::Sans, 12, 0, 74, "GENÈVE");
}

void DrawCrystal(cairo_t* cr) {
  RoundedRect(cr, -kDialW, -kDialH, 2 * kDialW, 2 * kDialH, 6);
  Sheen(cr, -kDialW, -kDialH * 0.6, kDialW * 0.5, kDialH * 0.35, 0.3);
}

}  // namespace

void DrawMilrose(cairo_t* cr, const DialPlane& dial) {
  const std::vector<Row> rows = Rows(BraceletLine(dial), 11);
  SoftShadow(
      cr,
      [&](cairo_t* m) {
        for (const Row& r : rows) RowPath(m, r);
        cairo_save(m);
        EnterDial(m, dial);
        CasePath(m);
        cairo_restore(m);
      },
      9, 12, 16, 0.4);
  DrawBracelet(cr, rows);

  cairo_save(cr);
  EnterDial(cr, dial);
  // The case's side.
  cairo_save(cr);
  ImageSpace(cr);
  cairo_translate(cr, 6, 5);
  EnterDial(cr, dial);
  CasePath(cr);
  SetColour(cr, Hex(0x5c4115));
  cairo_fill(cr);
  cairo_restore(cr);
  DrawCase(cr, dial);
  DrawDial(cr);
  DrawCrystal(cr);
  cairo_restore(cr);
}

}  // namespace ws::authoring::clock_movie::photos
