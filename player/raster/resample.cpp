#include "player/raster/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ws::player::raster {
namespace {

constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;

// The four source pixels that one output pixel reads along an axis, their weights (which sum
// to kOne) and the two nearest of them, which bound the result.
struct Taps {
  std::array<int, 4> index;
  std::array<int, 4> weight;
};

std::vector<Taps> AxisTaps(double s0, double ds, int count, int size) {
  std::vector<Taps> taps(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    const double s = std::clamp(s0 + ds * k, -1e6, 1e6);
    const double base = std::floor(s);
    const double t = s - base, t2 = t * t, t3 = t2 * t;
    const double w[4] = {(-t + 2 * t2 - t3) / 2, (2 - 5 * t2 + 3 * t3) / 2,
                         (t + 4 * t2 - 3 * t3) / 2, (-t2 + t3) / 2};
    Taps& tp = taps[static_cast<size_t>(k)];
    int sum = 0;
    for (int i = 0; i < 4; ++i) {
      tp.index[static_cast<size_t>(i)] =
          static_cast<int>(std::clamp<double>(base - 1 + i, 0, size - 1));
      tp.weight[static_cast<size_t>(i)] = static_cast<int>(std::lround(w[i] * kOne));
      sum += tp.weight[static_cast<size_t>(i)];
    }
    tp.weight[t < 0.5 ? 1 : 2] += kOne - sum;  // the weights sum to exactly one
  }
  return taps;
}

// One output pixel from four source pixels: each channel filtered, then held between the
// values of the two middle pixels.
uint32_t Filter(const uint32_t* p, const std::array<int, 4>& w) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int acc = kOne / 2;
    for (size_t i = 0; i < 4; ++i) acc += w[i] * static_cast<int>((p[i] >> shift) & 0xFF);
    const int a = static_cast<int>((p[1] >> shift) & 0xFF);
    const int b = static_cast<int>((p[2] >> shift) & 0xFF);
    const int v = std::clamp(acc >> kWeightBits, std::min(a, b), std::max(a, b));
    out |= static_cast<uint32_t>(v) << shift;
  }
  return out;
}

// Colour channels no greater than alpha, as premultiplied colour must be.
uint32_t KeepPremultiplied(uint32_t p) {
  const uint32_t a = p >> 24;
  uint32_t out = p & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= std::min((p >> shift) & 0xFF, a) << shift;
  return out;
}

}  // namespace

void ResampleCatmullRom(const Bitmap& src, double u0, double du, double v0, double dv, int width,
                        int height, uint32_t* out) {
  if (width <= 0 || height <= 0) return;
  if (src.width <= 0 || src.height <= 0 ||
      src.pixels.size() < static_cast<size_t>(src.width) * static_cast<size_t>(src.height)) {
    std::fill_n(out, static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    return;
  }
  const std::vector<Taps> cols = AxisTaps(u0, du, width, src.width);
  const std::vector<Taps> rows = AxisTaps(v0, dv, height, src.height);
  int first_row = src.height, last_row = -1;
  for (const Taps& t : rows) {
    first_row = std::min(first_row, *std::min_element(t.index.begin(), t.index.end()));
    last_row = std::max(last_row, *std::max_element(t.index.begin(), t.index.end()));
  }

  // Across: every source row that the output reads, at the output's width.
  const size_t w = static_cast<size_t>(width);
  std::vector<uint32_t> across(static_cast<size_t>(last_row - first_row + 1) * w);
  for (int r = first_row; r <= last_row; ++r) {
    const uint32_t* line = src.pixels.data() + static_cast<size_t>(r) * src.width;
    uint32_t* dst = across.data() + static_cast<size_t>(r - first_row) * w;
    for (size_t i = 0; i < w; ++i) {
      const Taps& t = cols[i];
      const uint32_t p[4] = {line[t.index[0]], line[t.index[1]], line[t.index[2]],
                             line[t.index[3]]};
      dst[i] = Filter(p, t.weight);
    }
  }
  // Down: each output row from four of those rows.
  for (int j = 0; j < height; ++j) {
    const Taps& t = rows[static_cast<size_t>(j)];
    const uint32_t* lines[4];
    for (size_t k = 0; k < 4; ++k)
      lines[k] = across.data() + static_cast<size_t>(t.index[k] - first_row) * w;
    uint32_t* dst = out + static_cast<size_t>(j) * w;
    for (size_t i = 0; i < w; ++i) {
      const uint32_t p[4] = {lines[0][i], lines[1][i], lines[2][i], lines[3][i]};
      dst[i] = KeepPremultiplied(Filter(p, t.weight));
    }
  }
}

}  // namespace ws::player::raster
