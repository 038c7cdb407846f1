/*
 * Blends rows of premultiplied pixels, source over destination, by two routes. CompositeRow paints
 * straight onto the destination, choosing its loop by whether the paint is one colour or a row and
 * whether the coverage is constant or a mask. AccumulateRow and CompositeAccumulated work as a
 * pair instead: the first sums weighted channels over several paints, the second resolves the sums
 * in one blend and zeroes them for the next use. The SSE2 loops take four pixels at a time and
 * leave the last zero to three to the scalar loops.
 */
#include "player/raster/composite.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "player/raster/pixel.h"

namespace ws::player::raster {
namespace {

constexpr int kMask = -1;  // per-pixel coverage, as in coverage.h

#if defined(__SSE2__)
// The vector forms of Scale and Over, four pixels at a time, rounding exactly as they do.
inline __m128i MulDiv255(__m128i p16, __m128i w16) {
  // Divides by 255 with rounding but without a division. The largest sum, 255 x 255 + 128 = 65153,
  // plus its own high byte 254 still fits an unsigned 16-bit lane. For example 200 x 128 becomes
  // 25728 with the 128 added, and (25728 + 100) >> 8 = 100.
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(p16, w16), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four pixels times four weights 0..255 (one in each 32-bit lane).
inline __m128i Scale4(__m128i px, __m128i w32) {
  const __m128i zero = _mm_setzero_si128();
  // The weight is copied into both halves of its lane, so that the unpacks below spread it over
  // the four 16-bit channels of its pixel.
  const __m128i w = _mm_or_si128(w32, _mm_slli_epi32(w32, 16));
  const __m128i lo = MulDiv255(_mm_unpacklo_epi8(px, zero), _mm_unpacklo_epi32(w, w));
  const __m128i hi = MulDiv255(_mm_unpackhi_epi8(px, zero), _mm_unpackhi_epi32(w, w));
  return _mm_packus_epi16(lo, hi);
}

inline __m128i Over4(__m128i s, __m128i d) {
  // The byte add cannot carry as long as s is premultiplied: its channels do not exceed its alpha
  // a, and the scaled destination is at most 255 - a.
  const __m128i inv = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
  return _mm_add_epi8(s, Scale4(d, inv));
}

inline __m128i Load4(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store4(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Four coverage bytes, one per 32-bit lane.
inline __m128i LoadMask4(const uint8_t* m) {
  int32_t bytes;
  std::memcpy(&bytes, m, 4);
  const __m128i zero = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
}
#endif

}  // namespace

void FillPixels(uint32_t* dst, int n, uint32_t color) {
  if (n <= 0) return;
  if ((color & 0xFF) * 0x01010101u == color) {  // white, black, transparent: one byte
    std::memset(dst, static_cast<int>(color & 0xFF), static_cast<size_t>(n) * sizeof(uint32_t));
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  const __m128i c = _mm_set1_epi32(static_cast<int32_t>(color));
  for (; i + 4 <= n; i += 4) Store4(dst + i, c);
#endif
  for (; i < n; ++i) dst[i] = color;
}

void CompositeRow(uint32_t* dst, const uint32_t* src, uint32_t solid, int n, int cov,
                  const uint8_t* mask) {
  int i = 0;
  if (src == nullptr) {
    if (cov != kMask) {
      const uint32_t c = cov == 255 ? solid : Scale(solid, static_cast<uint32_t>(cov));
      if ((c >> 24) == 255) {
        FillPixels(dst, n, c);
        return;
      }
      // A faint colour can round away to nothing: alpha 1 under coverage 100 scales to 0.
      if (c == 0) return;
#if defined(__SSE2__)
      const __m128i cv = _mm_set1_epi32(static_cast<int32_t>(c));
      for (; i + 4 <= n; i += 4) Store4(dst + i, Over4(cv, Load4(dst + i)));
#endif
      const uint32_t inv = 255 - (c >> 24);
      for (; i < n; ++i) dst[i] = c + Scale(dst[i], inv);
    } else {
#if defined(__SSE2__)
      const __m128i cv = _mm_set1_epi32(static_cast<int32_t>(solid));
      for (; i + 4 <= n; i += 4)
        Store4(dst + i, Over4(Scale4(cv, LoadMask4(mask + i)), Load4(dst + i)));
#endif
      for (; i < n; ++i) dst[i] = Over(Scale(solid, mask[i]), dst[i]);
    }
    return;
  }
  if (cov == 255) {
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
      const __m128i sv = Load4(src + i);
      // Opaque runs are copied, transparent ones skipped; anything else blends.
      const __m128i alpha = _mm_and_si128(sv, opaque);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xFFFF) {
        Store4(dst + i, sv);
      } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, _mm_setzero_si128())) == 0xFFFF) {
        continue;
      } else {
        Store4(dst + i, Over4(sv, Load4(dst + i)));
      }
    }
#endif
    for (; i < n; ++i) {
      const uint32_t sp = src[i];
      const uint32_t a = sp >> 24;
      if (a == 255) {
        dst[i] = sp;
      } else if (a != 0) {
        dst[i] = sp + Scale(dst[i], 255 - a);
      }
    }
  } else if (cov != kMask) {
#if defined(__SSE2__)
    const __m128i cv = _mm_set1_epi32(cov);
    for (; i + 4 <= n; i += 4) Store4(dst + i, Over4(Scale4(Load4(src + i), cv), Load4(dst + i)));
#endif
    for (; i < n; ++i) dst[i] = Over(Scale(src[i], static_cast<uint32_t>(cov)), dst[i]);
  } else {
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4)
      Store4(dst + i, Over4(Scale4(Load4(src + i), LoadMask4(mask + i)), Load4(dst + i)));
#endif
    for (; i < n; ++i) dst[i] = Over(Scale(src[i], mask[i]), dst[i]);
  }
}

void AccumulateRow(uint32_t* acc, const uint32_t* src, uint32_t solid, int n, int cov,
                   const uint8_t* mask) {
  for (int i = 0; i < n; ++i) {
    const uint32_t p = src != nullptr ? src[i] : solid;
    // One opaque paint at full coverage adds 255 x 255 = 65025, so a 32-bit sum has room for 66051
    // of them.
    const uint32_t c = cov == kMask ? mask[i] : static_cast<uint32_t>(cov);
    uint32_t* a = acc + 4 * i;
    a[0] += (p >> 24) * c;
    a[1] += ((p >> 16) & 255) * c;
    a[2] += ((p >> 8) & 255) * c;
    a[3] += (p & 255) * c;
  }
}

void CompositeAccumulated(uint32_t* dst, uint32_t* acc, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t* a = acc + 4 * i;
    if (a[0] != 0) {
      // Paints that claim more than the whole pixel (fills that overlap, or both sides of a
      // seam rounded up) share it in proportion instead of adding up past opaque.
      uint64_t div = 255;
      uint64_t num = 1;
      // 65025 is one whole opaque pixel. Opaque fills at coverage 128 and 127 reach it exactly and
      // give alpha 255, where blending them one after the other would let some destination
      // through. Beyond it, v * 255 / a[0] holds alpha at 255 and keeps the channels in
      // proportion; that product is why the arithmetic is 64-bit.
      if (a[0] > 255u * 255u) {
        div = a[0];
        num = 255;
      }
      auto channel = [&](uint32_t v) { return static_cast<uint32_t>((v * num + div / 2) / div); };
      const uint32_t al = std::min<uint32_t>(255, channel(a[0]));
      const uint32_t r = std::min<uint32_t>(al, channel(a[1]));
      const uint32_t g = std::min<uint32_t>(al, channel(a[2]));
      const uint32_t b = std::min<uint32_t>(al, channel(a[3]));
      dst[i] = Over(Pack(al, r, g, b), dst[i]);
    }
    a[0] = a[1] = a[2] = a[3] = 0;
  }
}

}  // namespace ws::player::raster
