// The enlarging filter against a plain reference: separable Catmull-Rom in floating point,
// each pass rounded to bytes and held between the two source values nearest to the sample,
// colour then held to alpha.
// The fast paths work on many bytes or channels at once; a channel or lane mixed up, a tail
// left out or a clamp on the wrong values shows up as a large difference somewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "player/raster/resample.h"

namespace ws::player::raster {
namespace {

struct Weights {
  int index[4];
  double w[4];
};

Weights At(double s, int size) {
  const double base = std::floor(s), t = s - base, t2 = t * t, t3 = t2 * t;
  Weights r{};
  const double w[4] = {(-t + 2 * t2 - t3) / 2, (2 - 5 * t2 + 3 * t3) / 2, (t + 4 * t2 - 3 * t3) / 2,
                       (-t2 + t3) / 2};
  for (int i = 0; i < 4; ++i) {
    r.index[i] = static_cast<int>(std::clamp<double>(base - 1 + i, 0, size - 1));
    r.w[i] = w[i];
  }
  return r;
}

int Channel(uint32_t p, int c) {
  return static_cast<int>((p >> (8 * c)) & 0xFF);
}

// One pass over four values of one channel.
int Pass(const int (&v)[4], const double (&w)[4]) {
  const double acc = w[0] * v[0] + w[1] * v[1] + w[2] * v[2] + w[3] * v[3];
  const int r = static_cast<int>(std::lround(acc));
  return std::clamp(r, std::min(v[1], v[2]), std::max(v[1], v[2]));
}

std::vector<uint32_t> Reference(const Bitmap& src, double u0, double du, double v0, double dv,
                                int width, int height) {
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  for (int j = 0; j < height; ++j) {
    const Weights rw = At(v0 + dv * j, src.height);
    for (int i = 0; i < width; ++i) {
      const Weights cw = At(u0 + du * i, src.width);
      int ch[4];
      for (int c = 0; c < 4; ++c) {
        int across[4];
        for (int k = 0; k < 4; ++k) {
          const uint32_t* line = src.pixels.data() + static_cast<size_t>(rw.index[k]) * src.width;
          const int v[4] = {Channel(line[cw.index[0]], c), Channel(line[cw.index[1]], c),
                            Channel(line[cw.index[2]], c), Channel(line[cw.index[3]], c)};
          across[k] = Pass(v, cw.w);
        }
        ch[c] = Pass(across, rw.w);
      }
      // Colour no greater than alpha, as premultiplied colour must be.
      uint32_t px = static_cast<uint32_t>(ch[3]) << 24;
      for (int c = 0; c < 3; ++c) px |= static_cast<uint32_t>(std::min(ch[c], ch[3])) << (8 * c);
      out[static_cast<size_t>(j) * width + i] = px;
    }
  }
  return out;
}

TEST(ResampleCatmullRom, MatchesThePlainFilterOnEveryChannel) {
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  struct Case {
    int src_w, src_h, out_w, out_h;
    bool opaque;
  };
  // Widths round 16-byte blocks (4 pixels) and off them, enlargements and a shrink, a picture
  // one pixel wide.
  const Case cases[] = {{13, 9, 37, 23, true}, {20, 20, 48, 47, false}, {1, 7, 5, 19, false},
                        {31, 5, 64, 11, true}, {40, 30, 17, 13, false}, {7, 7, 33, 33, true}};
  for (const Case& k : cases) {
    Bitmap src;
    src.width = k.src_w;
    src.height = k.src_h;
    src.opaque = k.opaque ? 1 : 0;
    for (int i = 0; i < k.src_w * k.src_h; ++i) {
      // Premultiplied: no channel above alpha. Hard black-and-white steps now and then.
      const uint32_t r = next();
      const uint32_t a = k.opaque ? 255 : r & 0xFF;
      uint32_t p = a << 24;
      for (int c = 0; c < 3; ++c) p |= ((next() & 0xFF) * a / 255) << (8 * c);
      if (r % 7 == 0) p = (r & 0x100) ? 0xFFFFFFFFu : (k.opaque ? 0xFF000000u : 0u);
      src.pixels.push_back(p);
    }
    const double du = static_cast<double>(k.src_w) / k.out_w,
                 dv = static_cast<double>(k.src_h) / k.out_h;
    const double u0 = du / 2 - 0.5 + 0.13, v0 = dv / 2 - 0.5 - 0.21;
    std::vector<uint32_t> got(static_cast<size_t>(k.out_w) * k.out_h);
    ResampleCatmullRom(src, u0, du, v0, dv, k.out_w, k.out_h, got.data());
    const std::vector<uint32_t> want = Reference(src, u0, du, v0, dv, k.out_w, k.out_h);
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
      for (int c = 0; c < 4; ++c)
        worst = std::max(worst, std::abs(Channel(got[i], c) - Channel(want[i], c)));
    // The filter's weights are fixed-point: a step of rounding in each pass.
    EXPECT_LE(worst, 2) << k.src_w << "x" << k.src_h << " -> " << k.out_w << "x" << k.out_h;
    for (const uint32_t p : got)
      for (int c = 0; c < 3; ++c) ASSERT_LE(Channel(p, c), Channel(p, 3)) << "not premultiplied";
  }
}

}  // namespace
}  // namespace ws::player::raster
