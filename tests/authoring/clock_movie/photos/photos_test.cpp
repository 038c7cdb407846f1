// The drawn pictures: where the dials lie, what the hands sweep over, what stays white.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "authoring/clock_movie/photos/photos.h"

namespace ws::authoring::clock_movie::photos {
namespace {

struct Pixel {
  int r, g, b;
  int Min() const { return std::min({r, g, b}); }
};

class Picture {
 public:
  explicit Picture(Watch w) : rgb_(DrawPhotoRgb(w)) {}
  Pixel At(double x, double y) const {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    EXPECT_TRUE(ix >= 0 && iy >= 0 && ix < kWidth && iy < kHeight)
        << "(" << x << ", " << y << ") lies outside the picture";
    const size_t o = (static_cast<size_t>(std::clamp(iy, 0, kHeight - 1)) * kWidth +
                      static_cast<size_t>(std::clamp(ix, 0, kWidth - 1))) *
                     3;
    return Pixel{rgb_[o], rgb_[o + 1], rgb_[o + 2]};
  }
  // Mean of the three channels, interpolated between pixel centres.
  double Smooth(double x, double y) const {
    const double sx = x - 0.5, sy = y - 0.5;
    const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
    const double fx = sx - ix, fy = sy - iy;
    auto lum = [&](int cx, int cy) {
      const Pixel q = At(cx + 0.5, cy + 0.5);
      return (q.r + q.g + q.b) / 3.0;
    };
    return lum(ix, iy) * (1 - fx) * (1 - fy) + lum(ix + 1, iy) * fx * (1 - fy) +
           lum(ix, iy + 1) * (1 - fx) * fy + lum(ix + 1, iy + 1) * fx * fy;
  }
  size_t size() const { return rgb_.size(); }

 private:
  std::vector<uint8_t> rgb_;
};

// Each picture is drawn once for all the tests that look at it.
const Picture& PictureOf(Watch w) {
  static const Picture pictures[] = {Picture(Watch::Quenby), Picture(Watch::Milrose),
                                     Picture(Watch::Tarnvik), Picture(Watch::Veloria)};
  return pictures[static_cast<int>(w)];
}

// Background is the pure white ground; anything drawn leaves it darker somewhere.
bool IsGround(Pixel p) {
  return p.Min() >= 250;
}

// A hand of the movie: its pivot (twips in the watch clip, 20 to the pixel) and its length
// above the pivot in the hands' own plane (pixels).
struct Hand {
  Watch watch;
  const char* name;
  double x, y, length;
};

const Hand kHands[] = {
    {Watch::Quenby, "heure", 4438, 5152, 79.2},    {Watch::Quenby, "minute", 4402, 5116, 120},
    {Watch::Quenby, "seconde", 3584, 6064, 36},    {Watch::Milrose, "heure", 3283, 5600, 100},
    {Watch::Milrose, "minute", 3256, 5600, 150},   {Watch::Tarnvik, "heure", 4000, 4926, 120},
    {Watch::Tarnvik, "minute", 3953, 4888, 153.6}, {Watch::Tarnvik, "seconde", 3898, 4843, 170},
    {Watch::Veloria, "heure", 3704, 5391, 120},    {Watch::Veloria, "minute", 3623, 5351, 170},
    {Watch::Veloria, "seconde", 3495, 5288, 171},
};

// The dial matrices of the movie (16.16).
struct Matrix {
  Watch watch;
  int a, b, c, d;
};
const Matrix kMatrices[] = {
    {Watch::Quenby, 28782, 25024, -30257, 33397},
    {Watch::Milrose, 22115, 8910, -9238, 27636},
    {Watch::Tarnvik, 47761, -6709, -6920, 50365},
    {Watch::Veloria, 35405, 26529, -29518, 60455},
};

const char* Name(Watch w) {
  switch (w) {
    case Watch::Quenby:
      return "Quenby";
    case Watch::Milrose:
      return "Milrose";
    case Watch::Tarnvik:
      return "Tarnvik";
    case Watch::Veloria:
      return "Veloria";
  }
  return "?";
}

TEST(DialPlane, UsesTheMovieDialMatrices) {
  for (const Matrix& m : kMatrices) {
    const DialPlane d = DialOf(m.watch);
    EXPECT_DOUBLE_EQ(d.a * 65536, m.a) << Name(m.watch);
    EXPECT_DOUBLE_EQ(d.b * 65536, m.b) << Name(m.watch);
    EXPECT_DOUBLE_EQ(d.c * 65536, m.c) << Name(m.watch);
    EXPECT_DOUBLE_EQ(d.d * 65536, m.d) << Name(m.watch);
  }
}

TEST(DialPlane, CentreLiesUnderTheHourAndMinutePivots) {
  for (const Hand& h : kHands) {
    if (std::string(h.name) == "seconde") continue;  // stands higher, or on a subdial
    const DialPlane d = DialOf(h.watch);
    EXPECT_NEAR(d.cx, h.x / 20, 2.5) << Name(h.watch) << " " << h.name;
    EXPECT_NEAR(d.cy, h.y / 20, 2.5) << Name(h.watch) << " " << h.name;
  }
}

TEST(DialPlane, RejectsAValueThatNamesNoWatch) {
  const auto bad = static_cast<Watch>(7);
  EXPECT_THROW(DialOf(bad), std::invalid_argument);
  EXPECT_THROW(DrawPhotoRgb(bad), std::invalid_argument);
  EXPECT_THROW(DrawPhotoRgb(bad, 2), std::invalid_argument);
  EXPECT_THROW(EncodePhoto(bad), std::invalid_argument);
}

// Peak signal-to-noise ratio of `b` against `a` (same size), in dB.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  return 10 * std::log10(255.0 * 255.0 / std::max(1e-9, sum / static_cast<double>(a.size())));
}

// A picture drawn at twice the size averaged down over 2x2 blocks, its pixels first moved by
// (dx, dy) (a block reaching past the edge repeats the edge).
std::vector<uint8_t> HalfSize(const std::vector<uint8_t>& big, int dx, int dy) {
  std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int k = 0; k < 4; ++k) {
          const int bx = std::clamp(2 * x + k % 2 - dx, 0, 2 * kWidth - 1);
          const int by = std::clamp(2 * y + k / 2 - dy, 0, 2 * kHeight - 1);
          sum += big[(static_cast<size_t>(by) * 2 * kWidth + bx) * 3 + c];
        }
        out[(static_cast<size_t>(y) * kWidth + x) * 3 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  return out;
}

TEST(PhotoAtScale, HasTheScaledSizeAndScaleOneIsThePicture) {
  struct Case {
    double scale;
    size_t width, height;
  };
  for (const Case& c : {Case{0.5, 259, 289}, Case{2.25, 1166, 1301}}) {
    EXPECT_EQ(DrawPhotoRgb(Watch::Tarnvik, c.scale).size(), c.width * c.height * 3)
        << "scale " << c.scale;
  }
  for (Watch w : {Watch::Quenby, Watch::Milrose, Watch::Tarnvik, Watch::Veloria}) {
    EXPECT_TRUE(DrawPhotoRgb(w, 1.0) == DrawPhotoRgb(w)) << Name(w);
  }
  for (double bad : {0.0, -1.0, 0.1, 100.0, std::nan("")}) {
    EXPECT_THROW(DrawPhotoRgb(Watch::Quenby, bad), std::invalid_argument) << bad;
  }
}

// Drawn at twice the size and averaged down 2x2, each picture comes back to the picture drawn
// at its own size: every measure, blur and texture scales with it. The bound is tight enough
// that the large drawing moved by a single one of its own pixels (half a pixel of the picture)
// fails it, as a shifted or mis-scaled drawing would.
TEST(PhotoAtScale, TwiceTheSizeAveragedDownIsThePicture) {
  constexpr double kBound = 36;  // dB
  struct Case {
    int dx, dy;
    bool close;
  };
  const Case cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {-1, -1, false}};
  for (Watch w : {Watch::Quenby, Watch::Milrose, Watch::Tarnvik, Watch::Veloria}) {
    const std::vector<uint8_t> big = DrawPhotoRgb(w, 2);
    const std::vector<uint8_t> picture = DrawPhotoRgb(w);
    for (const Case& c : cases) {
      const double psnr = Psnr(picture, HalfSize(big, c.dx, c.dy));
      EXPECT_EQ(psnr >= kBound, c.close)
          << Name(w) << " moved by (" << c.dx << ", " << c.dy << "): " << psnr << " dB";
    }
  }
}

// The movie shows each picture on its white stage: the corners, and a frame four pixels wide
// all round, are the pure white ground, without noise or shadow.
TEST(Photo, HasTheStatedSizeAndWhiteCornersAndBorders) {
  for (Watch w : {Watch::Quenby, Watch::Milrose, Watch::Tarnvik, Watch::Veloria}) {
    const Picture& p = PictureOf(w);
    ASSERT_EQ(p.size(), static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int in_x = std::min(x, kWidth - 1 - x), in_y = std::min(y, kHeight - 1 - y);
        const bool corner = in_x < 12 && in_y < 12, border = in_x < 4 || in_y < 4;
        if (!corner && !border) continue;
        const Pixel px = p.At(x, y);
        ASSERT_TRUE(px.r == 255 && px.g == 255 && px.b == 255)
            << Name(w) << (corner ? " corner" : " border") << " pixel (" << x << ", " << y << ")";
      }
    }
  }
}

// Every hand pivots on the watch, and its tip sweeps over the watch all round the dial: the
// tip at 90 % of the hand's length, carried through the dial matrix, never lands on the white
// ground.
TEST(Photo, HandsPivotAndSweepOverTheDial) {
  for (const Hand& h : kHands) {
    const Picture& p = PictureOf(h.watch);
    const DialPlane d = DialOf(h.watch);
    const double px = h.x / 20, py = h.y / 20;
    EXPECT_FALSE(IsGround(p.At(px, py))) << Name(h.watch) << " " << h.name << " pivot";
    for (int minute = 0; minute < 60; ++minute) {
      const double t = minute * std::numbers::pi / 30;
      const double hx = 0.9 * h.length * std::sin(t), hy = -0.9 * h.length * std::cos(t);
      const double x = px + d.a * hx + d.c * hy, y = py + d.b * hx + d.d * hy;
      EXPECT_FALSE(IsGround(p.At(x, y))) << Name(h.watch) << " " << h.name << " tip at minute "
                                         << minute << " on (" << x << ", " << y << ")";
    }
  }
}

// Quenby's small seconds hand turns on its own pivot: the subdial's ring of 60 ticks must be
// centred there. A circle through the middle of the tick ring, laid on the dial plane around
// the pivot, crosses every tick; a subdial off by a pixel or two loses the ring on one side.
TEST(Photo, QuenbySmallSecondsAreCentredOnTheirPivot) {
  const Picture& p = PictureOf(Watch::Quenby);
  const DialPlane d = DialOf(Watch::Quenby);
  const double px = 3584 / 20.0, py = 6064 / 20.0, radius = 38;
  int ticks = 0;
  bool dark = false;
  const int steps = 1440;
  for (int i = 0; i <= steps; ++i) {
    const double t = i * 2 * std::numbers::pi / steps;
    const double hx = radius * std::sin(t), hy = -radius * std::cos(t);
    const double lum = p.Smooth(px + d.a * hx + d.c * hy, py + d.b * hx + d.d * hy);
    const bool now_dark = lum < 170;
    if (now_dark && !dark && i < steps) ++ticks;
    dark = now_dark;
  }
  EXPECT_GE(ticks, 55) << "ticks crossed round the seconds pivot";
  EXPECT_LE(ticks, 66) << "ticks crossed round the seconds pivot";
}

// The date window of Tarnvik is blank and light where the date wheel writes the day: the
// wheel stands at (6148, 4796) twips and centres a number about 28 px wide and 20 px tall
// (before the dial matrix) on its origin.
TEST(Photo, TarnvikDateWindowIsBlank) {
  const Picture& p = PictureOf(Watch::Tarnvik);
  const DialPlane d = DialOf(Watch::Tarnvik);
  int lo = 255, hi = 0;
  for (double hy = -10; hy <= 10; hy += 1) {
    for (double hx = -14; hx <= 14; hx += 1) {
      const double x = 6148 / 20.0 + d.a * hx + d.c * hy, y = 4796 / 20.0 + d.b * hx + d.d * hy;
      const Pixel px = p.At(x, y);
      lo = std::min(lo, px.Min());
      hi = std::max({hi, px.r, px.g, px.b});
    }
  }
  EXPECT_GE(lo, 215) << "dark marks inside the date window";
  EXPECT_LE(hi - lo, 30) << "the date window is not plain";
  // The frame round it is visibly darker, so the window reads as a window.
  int frame_min = 255;
  for (double hx : {-24.0, 24.0}) {
    for (double hy = -8; hy <= 8; hy += 2) {
      frame_min = std::min(
          frame_min,
          p.At(6148 / 20.0 + d.a * hx + d.c * hy, 4796 / 20.0 + d.b * hx + d.d * hy).Min());
    }
  }
  EXPECT_LT(frame_min, lo - 40);
}

// Veloria's photo lies under a white vignette that is opaque beyond 211/255 of its radius;
// the watch keeps inside it, so nothing of it is cut by the fade.
TEST(Photo, VeloriaKeepsInsideTheVignette) {
  const Picture& p = PictureOf(Watch::Veloria);
  const double a = 17407 / 65536.0, b = -17407 / 65536.0, c = 25061 / 65536.0, d = 25061 / 65536.0;
  const double det = a * d - b * c;
  int outside = 0;
  double worst = 0;
  int worst_x = 0, worst_y = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (IsGround(p.At(x + 0.5, y + 0.5))) continue;
      // Pixel to gradient space (the gradient's radius is 16384 units).
      const double u = (x + 0.5) * 20 - 6004, v = (y + 0.5) * 20 - 6510;
      const double gx = (d * u - c * v) / det, gy = (-b * u + a * v) / det;
      const double r = std::hypot(gx, gy) / 16384 / (211.0 / 255);
      if (r > 1) ++outside;
      if (r > worst) {
        worst = r;
        worst_x = x;
        worst_y = y;
      }
    }
  }
  EXPECT_EQ(outside, 0) << "farthest drawn pixel (" << worst_x << ", " << worst_y << ") at "
                        << worst << " of the opaque radius";
}

}  // namespace
}  // namespace ws::authoring::clock_movie::photos
