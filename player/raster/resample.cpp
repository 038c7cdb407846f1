#include "player/raster/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
// 128 bits, to be kept in a vector.
struct Lanes128 {
  __m128i v;
};

// Two source pixels' channels side by side as 16-bit pairs (a0 b0 a1 b1 ...), so that one
// multiply-add gives a channel's two products summed.
__m128i Pair(uint32_t a, uint32_t b) {
  return _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)),
                                             _mm_cvtsi32_si128(static_cast<int>(b))),
                           _mm_setzero_si128());
}

uint32_t Filter(const uint32_t* p, const std::array<int, 4>& w) {
  const __m128i w01 = _mm_set1_epi32((w[1] << 16) | (w[0] & 0xFFFF));
  const __m128i w23 = _mm_set1_epi32((w[3] << 16) | (w[2] & 0xFFFF));
  const __m128i acc =
      _mm_add_epi32(_mm_madd_epi16(Pair(p[0], p[1]), w01), _mm_madd_epi16(Pair(p[2], p[3]), w23));
  const __m128i p1 = _mm_cvtsi32_si128(static_cast<int>(p[1]));
  const __m128i p2 = _mm_cvtsi32_si128(static_cast<int>(p[2]));
  const __m128i scaled = _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(kOne / 2)), kWeightBits);
  // Saturated to bytes, then held between the two middle pixels.
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(scaled, scaled), scaled);
  const __m128i out = _mm_min_epu8(_mm_max_epu8(bytes, _mm_min_epu8(p1, p2)), _mm_max_epu8(p1, p2));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(out));
}
#else
using Lanes = int32_t __attribute__((vector_size(16)));

Lanes Unpack(uint32_t p) {
  return Lanes{static_cast<int32_t>(p & 0xFF), static_cast<int32_t>((p >> 8) & 0xFF),
               static_cast<int32_t>((p >> 16) & 0xFF), static_cast<int32_t>(p >> 24)};
}

uint32_t Filter(const uint32_t* p, const std::array<int, 4>& w) {
  const Lanes p1 = Unpack(p[1]), p2 = Unpack(p[2]);
  Lanes acc = kOne / 2 + w[0] * Unpack(p[0]) + w[1] * p1 + w[2] * p2 + w[3] * Unpack(p[3]);
  acc >>= kWeightBits;
  const auto pick = [](Lanes mask, Lanes a, Lanes b) { return (a & mask) | (b & ~mask); };
  const Lanes lower = p1 < p2;  // all ones where p1 is the lower
  const Lanes lo = pick(lower, p1, p2), hi = pick(lower, p2, p1);
  acc = pick(acc < lo, lo, acc);
  acc = pick(acc > hi, hi, acc);
  return static_cast<uint32_t>(acc[0]) | static_cast<uint32_t>(acc[1]) << 8 |
         static_cast<uint32_t>(acc[2]) << 16 | static_cast<uint32_t>(acc[3]) << 24;
}
#endif

// Filter() for every byte of four rows of `n` bytes at once.
void FilterBytes(const uint8_t* const* lines, const std::array<int, 4>& weight, size_t n,
                 uint8_t* out) {
  const uint8_t *l0 = lines[0], *l1 = lines[1], *l2 = lines[2], *l3 = lines[3];
  const int w0 = weight[0], w1 = weight[1], w2 = weight[2], w3 = weight[3];
  size_t b = 0;
#if defined(__SSE2__)
  const __m128i w01 = _mm_set1_epi32((w1 << 16) | (w0 & 0xFFFF));
  const __m128i w23 = _mm_set1_epi32((w3 << 16) | (w2 & 0xFFFF));
  const __m128i zero = _mm_setzero_si128();
  const auto load = [](const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  for (; b + 16 <= n; b += 16) {
    const __m128i a0 = load(l0 + b), a1 = load(l1 + b), a2 = load(l2 + b), a3 = load(l3 + b);
    const __m128i lo = _mm_min_epu8(a1, a2), hi = _mm_max_epu8(a1, a2);
    // Bytes of rows 0 and 1 (and of 2 and 3) side by side, as 16-bit pairs.
    const __m128i p01_lo = _mm_unpacklo_epi8(a0, a1), p01_hi = _mm_unpackhi_epi8(a0, a1);
    const __m128i p23_lo = _mm_unpacklo_epi8(a2, a3), p23_hi = _mm_unpackhi_epi8(a2, a3);
    const auto sums = [&](__m128i p01, __m128i p23, bool high) {
      const __m128i x = high ? _mm_unpackhi_epi8(p01, zero) : _mm_unpacklo_epi8(p01, zero);
      const __m128i y = high ? _mm_unpackhi_epi8(p23, zero) : _mm_unpacklo_epi8(p23, zero);
      return _mm_add_epi32(_mm_madd_epi16(x, w01), _mm_madd_epi16(y, w23));
    };
    const __m128i half = _mm_set1_epi32(kOne / 2);
    const auto scale = [&](__m128i v) {
      return _mm_srai_epi32(_mm_add_epi32(v, half), kWeightBits);
    };
    const __m128i s0 = scale(sums(p01_lo, p23_lo, false)), s1 = scale(sums(p01_lo, p23_lo, true));
    const __m128i s2 = scale(sums(p01_hi, p23_hi, false)), s3 = scale(sums(p01_hi, p23_hi, true));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b),
                     _mm_min_epu8(_mm_max_epu8(bytes, lo), hi));
  }
#endif
  for (; b < n; ++b) {
    const int acc = (kOne / 2 + w0 * l0[b] + w1 * l1[b] + w2 * l2[b] + w3 * l3[b]) >> kWeightBits;
    const int lo = std::min(l1[b], l2[b]), hi = std::max(l1[b], l2[b]);
    out[b] = static_cast<uint8_t>(std::clamp(acc, lo, hi));
  }
}

// Colour channels no greater than alpha, as premultiplied colour must be.
uint32_t KeepPremultiplied(uint32_t p) {
  const uint32_t a = p >> 24;
  uint32_t out = p & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= std::min((p >> shift) & 0xFF, a) << shift;
  return out;
}

// The source's rows filtered across to the output's width. The four rows an output row reads
// are consecutive (or repeats of the first and last), so four slots, one for each row number
// modulo four, hold them; rows are made as the output reaches them and each is made once when
// the output goes down the picture.
class RowsAcross {
 public:
  RowsAcross(const Bitmap& src, std::vector<Taps> cols)
      : src_(src), cols_(std::move(cols)), w_(cols_.size()), rows_(4 * w_) {
#if defined(__SSE2__)
    // Each column's weights as the multiply-adds take them, worked out once.
    weights_.resize(2 * w_);
    for (size_t i = 0; i < w_; ++i) {
      const std::array<int, 4>& wt = cols_[i].weight;
      weights_[2 * i].v = _mm_set1_epi32((wt[1] << 16) | (wt[0] & 0xFFFF));
      weights_[2 * i + 1].v = _mm_set1_epi32((wt[3] << 16) | (wt[2] & 0xFFFF));
    }
#endif
  }

  // Source row `r` across.
  const uint32_t* Row(int r) {
    const auto slot = static_cast<size_t>(r & 3);
    uint32_t* dst = rows_.data() + slot * w_;
    if (held_[slot] != r) {
      held_[slot] = r;
      FilterRow(src_.pixels.data() + static_cast<size_t>(r) * src_.width, dst);
    }
    return dst;
  }

 private:
  void FilterRow(const uint32_t* line, uint32_t* dst) const {
    size_t i = 0;
#if defined(__SSE2__)
    // Four output pixels at a time: their sums packed and held together.
    const __m128i half = _mm_set1_epi32(kOne / 2);
    const auto sum = [&](size_t k) {
      const Taps& t = cols_[k];
      const __m128i acc = _mm_add_epi32(
          _mm_madd_epi16(Pair(line[t.index[0]], line[t.index[1]]), weights_[2 * k].v),
          _mm_madd_epi16(Pair(line[t.index[2]], line[t.index[3]]), weights_[2 * k + 1].v));
      return _mm_srai_epi32(_mm_add_epi32(acc, half), kWeightBits);
    };
    // Tap `tap` of columns k to k + 3.
    const auto pixels = [&](size_t k, size_t tap) {
      const auto at = [&](size_t j) {
        return _mm_cvtsi32_si128(static_cast<int>(line[cols_[k + j].index[tap]]));
      };
      return _mm_unpacklo_epi64(_mm_unpacklo_epi32(at(0), at(1)), _mm_unpacklo_epi32(at(2), at(3)));
    };
    for (; i + 4 <= w_; i += 4) {
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum(i), sum(i + 1)),
                                             _mm_packs_epi32(sum(i + 2), sum(i + 3)));
      const __m128i p1 = pixels(i, 1), p2 = pixels(i, 2);
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(dst + i),
          _mm_min_epu8(_mm_max_epu8(bytes, _mm_min_epu8(p1, p2)), _mm_max_epu8(p1, p2)));
    }
#endif
    for (; i < w_; ++i) {
      const Taps& t = cols_[i];
      const uint32_t p[4] = {line[t.index[0]], line[t.index[1]], line[t.index[2]],
                             line[t.index[3]]};
      dst[i] = Filter(p, t.weight);
    }
  }

  const Bitmap& src_;
  std::vector<Taps> cols_;
  size_t w_;
  std::vector<uint32_t> rows_;
#if defined(__SSE2__)
  std::vector<Lanes128> weights_;
#endif
  int held_[4] = {-1, -1, -1, -1};
};

}  // namespace

void ResampleCatmullRom(const Bitmap& src, double u0, double du, double v0, double dv, int width,
                        int height, uint32_t* out) {
  if (width <= 0 || height <= 0) return;
  if (src.width <= 0 || src.height <= 0 ||
      src.pixels.size() < static_cast<size_t>(src.width) * static_cast<size_t>(src.height)) {
    std::fill_n(out, static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    return;
  }
  const std::vector<Taps> rows = AxisTaps(v0, dv, height, src.height);
  RowsAcross across(src, AxisTaps(u0, du, width, src.width));
  // Colour no greater than alpha holds already when every source pixel is opaque: the filter
  // keeps each channel between two source values.
  const bool opaque = src.opaque == 1;
  // Down: each output row from four rows across. The weights are the same all along a row,
  // so it is filtered byte by byte, each channel on its own, in a loop the compiler vectorises.
  const size_t w = static_cast<size_t>(width);
  for (int j = 0; j < height; ++j) {
    const Taps& t = rows[static_cast<size_t>(j)];
    const uint8_t* lines[4];
    for (size_t k = 0; k < 4; ++k)
      lines[k] = reinterpret_cast<const uint8_t*>(across.Row(t.index[k]));
    uint32_t* dst = out + static_cast<size_t>(j) * w;
    FilterBytes(lines, t.weight, 4 * w, reinterpret_cast<uint8_t*>(dst));
    if (!opaque)
      for (size_t i = 0; i < w; ++i) dst[i] = KeepPremultiplied(dst[i]);
  }
}

}  // namespace ws::player::raster
