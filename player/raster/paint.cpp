/*
 * Turns a fill style into premultiplied colours for horizontal runs of device pixels. Setup has to
 * run before Fetch: it inverts the placement into inv_, so that fetching can go from a pixel
 * centre back to the gradient square or the image. A gradient pixel becomes a step from 0 to 255,
 * which picks a colour from lut_, where the colour transform is already applied. A bitmap pixel is
 * copied from a cached resampling or sampled on the spot, and is transformed last. The image is
 * held by a plain pointer, so it has to outlive the fetches, and columns_ is scratch written
 * during a const Fetch, so one Paint cannot serve two threads at once.
 */
#include "player/raster/paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "player/raster/geometry.h"
#include "player/raster/pixel.h"

namespace ws::player::raster {
namespace {

// Straight colour through the transform, then premultiplied.
inline uint32_t TransformPixel(uint32_t p, const ColorTransform& cx) {
  const uint32_t a = p >> 24;
  // With no alpha of its own, a pixel can only become visible through a positive alpha offset. It
  // then goes on as black, because dividing by its alpha of 0 is impossible.
  if (a == 0 && cx.aa <= 0) return 0;
  RGBA c;
  c.a = static_cast<uint8_t>(a);
  if (a == 0) {
    c.r = c.g = c.b = 0;
  } else {
    // Undoes the premultiplication, rounding to nearest: a channel of 64 at alpha 128 gives (16320
    // + 64) / 128 = 128. The limit of 255 catches a channel that is larger than its alpha.
    c.r = static_cast<uint8_t>(std::min<uint32_t>(255, (((p >> 16) & 255) * 255 + a / 2) / a));
    c.g = static_cast<uint8_t>(std::min<uint32_t>(255, (((p >> 8) & 255) * 255 + a / 2) / a));
    c.b = static_cast<uint8_t>(std::min<uint32_t>(255, ((p & 255) * 255 + a / 2) / a));
  }
  return Premultiply(cx.Apply(c));
}

// t is expected in 0..1. The difference is taken as an int, so falling channels work too: from 200
// to 100 at t = 0.25 gives 175.
inline uint8_t LerpU8(uint8_t a, uint8_t b, double t) {
  return static_cast<uint8_t>(std::lround(a + (b - a) * t));
}

// Bilinear blend of four premultiplied pixels with weights fx, fy in 0..256.
inline uint32_t Bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                         uint32_t fy) {
  // The other three weights are derived from this rounded one, so the four add up to exactly 256
  // and a flat area keeps its colour. For fx = 128 and fy = 64 they are w11 = 32, w10 = 96, w01 =
  // 32 and w00 = 96.
  const uint32_t w11 = (fx * fy) >> 8;  // 0..256
  const uint32_t w10 = fx - w11;
  const uint32_t w01 = fy - w11;
  const uint32_t w00 = 256 - fx - fy + w11;
  // Two channels are blended in one word, 16 bits apart. With weights adding up to 256, a channel
  // reaches at most 255 * 256 + 128 = 65408, which stays below 65536 and does not carry into its
  // neighbour.
  const uint32_t rb = ((p00 & 0x00FF00FFu) * w00 + (p10 & 0x00FF00FFu) * w10 +
                       (p01 & 0x00FF00FFu) * w01 + (p11 & 0x00FF00FFu) * w11 + 0x00800080u) >>
                      8;
  const uint32_t ag =
      (((p00 >> 8) & 0x00FF00FFu) * w00 + ((p10 >> 8) & 0x00FF00FFu) * w10 +
       ((p01 >> 8) & 0x00FF00FFu) * w01 + ((p11 >> 8) & 0x00FF00FFu) * w11 + 0x00800080u) >>
      8;
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// a + (b - a) * f / 256 on every channel of two premultiplied pixels, f in 0..255.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = ((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8;
  // This sum is not shifted down: its result bytes already lie where alpha and green belong, and
  // the mask below drops the fractions.
  const uint32_t ag = ((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u;
  return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// The same with a 7-bit weight, f in 0..127, as the vector code computes it: each channel
// a + floor((b - a) * f / 128).
inline uint32_t Lerp7(uint32_t a, uint32_t b, uint32_t f) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const int ca = static_cast<int>((a >> sh) & 255), cb = static_cast<int>((b >> sh) & 255);
    // The shift rounds down for negative differences as well: from 10 to 5 at f = 64 is 10 + (-320
    // >> 7) = 7. The vector code's arithmetic shift does the same, so both paths give equal
    // pixels.
    const int c = ca + (((cb - ca) * static_cast<int>(f)) >> 7);
    r |= static_cast<uint32_t>(c) << sh;
  }
  return r;
}

// The remainder of a negative number is negative or zero in C++, so it is moved up by n: -1 in a
// width of 4 becomes column 3.
inline int Wrap(int64_t v, int n) {
  int64_t r = v % n;
  if (r < 0) r += n;
  return static_cast<int>(r);
}

// n has to be at least 1, or the bounds passed to std::clamp are reversed. Setup refuses images
// without a positive width and height.
inline int Clamp(int64_t v, int n) {
  return static_cast<int>(std::clamp<int64_t>(v, 0, n - 1));
}

// Image coordinates are kept in 32.32 fixed point (no drift along a span), limited so
// nothing overflows.
constexpr int kFix = 32;
inline int64_t ToFixed(double v) {
  // The limit of 1e9 times 2^32 is about 4.3e18, which fits in an int64_t (about 9.2e18).
  return static_cast<int64_t>(std::llround(std::clamp(v, -1e9, 1e9) * 4294967296.0));
}
// The bilinear weight 0..255 of a fixed-point coordinate's fraction.
inline uint32_t Frac8(int64_t f) {
  // The shift rounds towards minus infinity, so the weight also holds left of the image: -0.25
  // lies in column -1 with a fraction of 0.75, which gives 192.
  return static_cast<uint32_t>((f >> (kFix - 8)) & 0xFF);
}

// Bilinear samples along one row of a picture that is not shrunk by more than half: the
// two image rows are blended once for every column the run reads (into `columns`), then
// neighbouring columns are blended per sample. fu is the first sample's column in 32.32
// fixed point, du its step (0 < du <= 2); every sample's left column x0 satisfies
// 0 <= x0 < width - 1. Weights have 7 bits, as is usual for this filter.
void BlendRows(const uint32_t* r0, const uint32_t* r1, uint32_t fy8, int64_t fu, int64_t du, int m,
               uint32_t* out, std::vector<uint32_t>& columns) {
  const int64_t first = fu >> kFix;
  const int64_t last = (fu + du * (m - 1)) >> kFix;
  // The last sample also reads the column to its right, hence the 2. Starting at 3.5 with a step
  // of 1, four samples end at 6.5 and need columns 3 to 7: 6 - 3 + 2 = 5.
  const size_t count = static_cast<size_t>(last - first + 2);
  if (columns.size() < count) columns.resize(count);
  uint32_t* v = columns.data();
  const uint32_t* a = r0 + first;
  const uint32_t* b = r1 + first;
  // Seven bits keep the products within signed 16-bit lanes: 255 * 127 = 32385 fits, while 255 *
  // 255 would not.
  const uint32_t fy = fy8 >> 1;
  size_t c = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i wy = _mm_set1_epi16(static_cast<int16_t>(fy));
  for (; c + 4 <= count; c += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + c));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + c));
    __m128i lo = _mm_unpacklo_epi8(pa, zero), hi = _mm_unpackhi_epi8(pa, zero);
    const __m128i dlo = _mm_sub_epi16(_mm_unpacklo_epi8(pb, zero), lo);
    const __m128i dhi = _mm_sub_epi16(_mm_unpackhi_epi8(pb, zero), hi);
    lo = _mm_add_epi16(lo, _mm_srai_epi16(_mm_mullo_epi16(dlo, wy), 7));
    hi = _mm_add_epi16(hi, _mm_srai_epi16(_mm_mullo_epi16(dhi, wy), 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + c), _mm_packus_epi16(lo, hi));
  }
#endif
  // Blends the columns left over from the groups of four, or the whole run without SSE2.
  for (; c < count; ++c) v[c] = Lerp7(a[c], b[c], fy);

  int k = 0;
  // From here on positions count from the first blended column, since v[0] holds image column
  // `first`.
  int64_t f = fu - (first << kFix);
#if defined(__SSE2__)
  for (; k + 2 <= m; k += 2, f += 2 * du) {
    const int64_t f2 = f + du;
    const size_t xa = static_cast<size_t>(f >> kFix), xb = static_cast<size_t>(f2 >> kFix);
    const auto wa = static_cast<int16_t>((f >> (kFix - 7)) & 0x7F);
    const auto wb = static_cast<int16_t>((f2 >> (kFix - 7)) & 0x7F);
    // Loads v[xa] and v[xa + 1] together, the left and right neighbours of one sample.
    const __m128i qa = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + xa));
    const __m128i qb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + xb));
    const __m128i both = _mm_unpacklo_epi32(qa, qb);  // va0 vb0 va1 vb1
    const __m128i left = _mm_unpacklo_epi8(both, zero);
    const __m128i right = _mm_unpackhi_epi8(both, zero);
    // The arguments run from the highest lane to the lowest, so wa ends up with the first sample
    // in the low half.
    const __m128i w = _mm_set_epi16(wb, wb, wb, wb, wa, wa, wa, wa);
    const __m128i res =
        _mm_add_epi16(left, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(right, left), w), 7));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(res, res));
  }
#endif
  for (; k < m; ++k, f += du) {
    const size_t x = static_cast<size_t>(f >> kFix);
    out[k] = Lerp7(v[x], v[x + 1], static_cast<uint32_t>((f >> (kFix - 7)) & 0x7F));
  }
}
}  // namespace

void Paint::SetupSolid(RGBA color, const ColorTransform& cx) {
  kind_ = Kind::Solid;
  color_ = Premultiply(cx.Apply(color));
  // Judged after the transform, so a colour that the transform makes translucent does not count as
  // opaque.
  opaque_ = (color_ >> 24) == 255;
}

// Needs inv_, bitmap_ and the sampling flags set beforehand, because filling an entry samples
// through them. When it returns early, cached_ stays null and fetching samples the image directly.
void Paint::UseCache(ScaledImageCache& cache, const std::shared_ptr<const Bitmap>& source,
                     const Matrix& m) {
  // The shift is split into a whole-pixel origin and a phase in the cache key, so a move by whole
  // pixels finds the same entry. A tx of 12.25 gives 12 and 0.25; -3.25 gives -4 and 0.75.
  const double ox = std::floor(m.tx), oy = std::floor(m.ty);
  // The test is negated so that a NaN fails it too; past it, the casts to int are in range.
  if (!(std::fabs(ox) < 1e6 && std::fabs(oy) < 1e6)) return;
  const double phase_x = m.tx - ox, phase_y = m.ty - oy;
  std::shared_ptr<ScaledImageCache::Entry> e = cache.Find(source, m.a, m.d, phase_x, phase_y);
  origin_x_ = static_cast<int>(ox);
  origin_y_ = static_cast<int>(oy);
  // Enlarged with the sharper filter, a picture is resampled when first seen, so that every
  // frame shows the same picture, the first included. Otherwise the direct samples are the
  // cached ones, and only a placement seen a second time is kept.
  const bool sharpened = cache.upscale() == UpscaleFilter::CatmullRom && m.a > 1 && m.d > 1;
  // An entry that already has its pixels skips all this and is just attached.
  if (e->pixels.empty()) {
    if (!e->seen) {
      e->seen = true;
      if (!cache.lasting() && !sharpened) return;
    }
    // The image's footprint, from its whole-pixel origin.
    const double w = m.a * bitmap_->width, h = m.d * bitmap_->height;
    // Taking the smaller and larger of 0 and w covers mirrored images as well. With a phase of
    // 0.25, a width of 10.5 spans 0 to 11, and a width of -10.5 spans -11 to 1.
    const double xa = std::floor(phase_x + std::min(0.0, w)),
                 xb = std::ceil(phase_x + std::max(0.0, w));
    const double ya = std::floor(phase_y + std::min(0.0, h)),
                 yb = std::ceil(phase_y + std::max(0.0, h));
    const double area = (xb - xa) * (yb - ya);
    // One image may take at most a quarter of the budget, 4194304 pixels. Larger ones are sampled
    // directly at every draw, and a NaN area is refused as well.
    if (!(area > 0 && area <= static_cast<double>(ScaledImageCache::kBudgetPixels) / 4)) return;
    cache.Reserve(static_cast<size_t>(area));
    e->x0 = static_cast<int>(xa);
    e->y0 = static_cast<int>(ya);
    e->width = static_cast<int>(xb - xa);
    e->height = static_cast<int>(yb - ya);
    cache.Allocate(e->pixels, static_cast<size_t>(e->width) * e->height);
    const int x = origin_x_ + e->x0, y = origin_y_ + e->y0;
    if (sharpened) {
      // Enlarged: resampled once with the sharper filter (pixel centres on whole numbers).
      ResampleCatmullRom(*bitmap_, inv_.a * (x + 0.5) + inv_.tx - 0.5, inv_.a,
                         inv_.d * (y + 0.5) + inv_.ty - 0.5, inv_.d, e->width, e->height,
                         e->pixels.data());
    } else {
      // SampleBitmap stops short of the colour transform, so the kept pixels serve draws with
      // different transforms.
      for (int r = 0; r < e->height; ++r)
        SampleBitmap(x, y + r, e->width, e->pixels.data() + static_cast<size_t>(r) * e->width);
    }
    // Entered into the cache's total only once the pixels exist, after Reserve has made room for
    // them.
    cache.Account(e->pixels.size());
  }
  cached_ = e;
}

void Paint::Setup(const FillStyle& fill, const Matrix& to_pixels, const ColorTransform& cx,
                  const RGBA* solid, bool smooth_allowed, ScaledImageCache* cache,
                  const IntRect* extent) {
  // Starting from None makes each early return below leave a paint that shows nothing. The painter
  // reuses its Paint objects from shape to shape, so the earlier image and steps have to be let go
  // of here.
  kind_ = Kind::None;
  opaque_ = false;
  cached_.reset();
  steps_.reset();
  if (solid != nullptr) return SetupSolid(*solid, cx);
  switch (fill.kind) {
    case FillKind::Solid:
      return SetupSolid(fill.color, cx);
    case FillKind::LinearGradient:
    case FillKind::RadialGradient: {
      if (fill.stops.empty()) return;
      // The product maps the gradient square to device pixels; its inverse takes a pixel centre
      // back into the square.
      if (!Matrix::Concat(to_pixels, fill.matrix).Invert(inv_) || !UsableMatrix(inv_)) return;
      // 256 entries across the ratio range, pad beyond the first and last stop.
      const auto& stops = fill.stops;
      size_t s = 0;
      // s moves only forwards to the first stop whose ratio is at least i, so the stops have to be
      // in ascending order. With stops at 64 and 192, entries up to 64 take the first colour,
      // entry 128 mixes at t = 0.5, and entries above 192 take the last.
      for (int i = 0; i < 256; ++i) {
        while (s < stops.size() && stops[s].ratio < i) ++s;
        RGBA c;
        if (s == 0) {
          c = stops.front().color;
        } else if (s == stops.size()) {
          c = stops.back().color;
        } else {
          const GradientStop& a = stops[s - 1];
          const GradientStop& b = stops[s];
          const double t = b.ratio == a.ratio ? 1.0 : (i - a.ratio) / double(b.ratio - a.ratio);
          c = {LerpU8(a.color.r, b.color.r, t), LerpU8(a.color.g, b.color.g, t),
               LerpU8(a.color.b, b.color.b, t), LerpU8(a.color.a, b.color.a, t)};
        }
        // Stops are mixed as straight colours and transformed afterwards. A new transform
        // therefore changes this table but not the kept steps, which hold positions only.
        lut_[i] = Premultiply(cx.Apply(c));
      }
      kind_ = fill.kind == FillKind::LinearGradient ? Kind::Linear : Kind::Radial;
      // kind_ has to be set by now: it is part of the key for the kept steps and decides how they
      // are computed.
      if (cache != nullptr && extent != nullptr && !extent->Empty()) UseKeptSteps(*cache, *extent);
      return;
    }
    case FillKind::Bitmap: {
      const Bitmap* bmp = fill.bitmap.get();
      // The samplers index the pixels without checking the buffer's size, so one shorter than
      // width * height is refused.
      if (bmp == nullptr || bmp->width <= 0 || bmp->height <= 0 ||
          bmp->pixels.size() < static_cast<size_t>(bmp->width) * bmp->height)
        return;
      if (!Matrix::Concat(to_pixels, fill.matrix).Invert(inv_) || !UsableMatrix(inv_)) return;
      bitmap_ = bmp;
      repeat_ = fill.bitmap_repeat;
      smooth_ = fill.bitmap_smooth && smooth_allowed;
      cx_ = cx;
      cx_identity_ = cx.IsIdentity();
      kind_ = Kind::Bitmap;
      // An opaque image under a transform that keeps alpha at 255 paints opaque pixels, which
      // may be written straight into the target where coverage is full.
      opaque_ = cx.am * 255.0f + cx.aa >= 255.0f && cx.am >= 0.0f && cx.aa >= 0.0f;
      // An alpha offset of 255 or more makes even transparent image pixels opaque, so the image's
      // own alpha matters only below that.
      if (opaque_ && cx.aa < 255.0f) {
        // Whether the image itself is opaque is remembered with it.
        if (bmp->opaque < 0) {
          // The alpha bits of the AND stay at 255 only if no pixel lacks one of them: a single
          // alpha of 254 clears the lowest bit. A negative bmp->opaque means the scan has not been
          // done yet.
          uint32_t all = 0xFF000000u;
          const size_t count = static_cast<size_t>(bmp->width) * bmp->height;
          for (size_t i = 0; i < count; ++i) all &= bmp->pixels[i];
          bmp->opaque = (all >> 24) == 255 ? 1 : 0;
        }
        opaque_ = bmp->opaque == 1;
      }
      const Matrix placement = Matrix::Concat(to_pixels, fill.matrix);
      // The cache key holds just the two scales and the phase, so rotated, skewed, tiled or
      // unsmoothed images cannot use it.
      if (cache != nullptr && smooth_ && !repeat_ && placement.b == 0 && placement.c == 0)
        UseCache(*cache, fill.bitmap, placement);
      return;
    }
  }
}

void Paint::Fetch(int x, int y, int n, uint32_t* out) const {
  switch (kind_) {
    case Kind::None:
      // Writes transparent pixels, so `out` is filled even when there is nothing to show.
      std::fill_n(out, n, 0u);
      return;
    case Kind::Solid:
      std::fill_n(out, n, color_);
      return;
    case Kind::Linear:
    case Kind::Radial:
      return FetchGradient(x, y, n, out);
    case Kind::Bitmap:
      return FetchBitmap(x, y, n, out);
  }
}

void Paint::GradientSteps(int x, int y, int n, uint8_t* out) const {
  // Each pixel from its own position: the same step whatever run it is drawn in.
  const double row_x = inv_.c * (y + 0.5) + inv_.tx;
  // Along a row only the x terms change, so the y terms are worked out once.
  const double row_y = inv_.d * (y + 0.5) + inv_.ty;
  if (kind_ == Kind::Linear) {
    constexpr double kScale = 255.0 / 32768.0;
    for (int i = 0; i < n; ++i) {
      const double gx = inv_.a * (x + i + 0.5) + row_x;
      // Maps -16384..16384 across the gradient square to 0..255. The middle, gx = 0, gives 127.5
      // and rounds to step 128.
      const double t = (gx + 16384.0) * kScale;
      // Positions beyond either end take the end steps. The test !(t > 0) also sends a NaN to 0,
      // which keeps it away from the cast.
      out[i] = static_cast<uint8_t>(!(t > 0) ? 0 : t >= 255 ? 255 : static_cast<int>(t + 0.5));
    }
    return;
  }
  constexpr double kRadial = 255.0 / 16384.0;
  auto step = [](double t) {
    // The distance from the centre reaches step 255 at 16384 and stays there beyond it; 8192 gives
    // 127.5, so step 128. A NaN also takes the outermost step.
    return static_cast<uint8_t>(t >= 255 || !(t >= 0) ? 255 : static_cast<int>(t + 0.5));
  };
  int i = 0;
#if defined(__SSE2__)
  // Two pixels at a time, with the very arithmetic of the scalar loop below.
  const __m128d a = _mm_set1_pd(inv_.a), b = _mm_set1_pd(inv_.b);
  const __m128d rx = _mm_set1_pd(row_x), ry = _mm_set1_pd(row_y);
  const __m128d scale = _mm_set1_pd(kRadial);
  alignas(16) double t[2];
  for (; i + 2 <= n; i += 2) {
    // The first argument goes to the high lane, so t[0] belongs to pixel i and t[1] to pixel i +
    // 1.
    const __m128d px = _mm_set_pd(x + i + 1.5, x + i + 0.5);
    const __m128d gx = _mm_add_pd(_mm_mul_pd(a, px), rx);
    const __m128d gy = _mm_add_pd(_mm_mul_pd(b, px), ry);
    const __m128d r = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(gx, gx), _mm_mul_pd(gy, gy)));
    _mm_store_pd(t, _mm_mul_pd(r, scale));
    out[i] = step(t[0]);
    out[i + 1] = step(t[1]);
  }
#endif
  for (; i < n; ++i) {
    const double gx = inv_.a * (x + i + 0.5) + row_x;
    const double gy = inv_.b * (x + i + 0.5) + row_y;
    out[i] = step(std::sqrt(gx * gx + gy * gy) * kRadial);
  }
}

void Paint::FetchGradient(int x, int y, int n, uint32_t* out) const {
  if (const ScaledImageCache::GradientSteps* k = steps_.get()) {
    const int row = y - k->y0;
    // Kept steps are used only when they hold the whole run; otherwise the run is computed afresh.
    // Both ways give the same steps, because the kept ones come from GradientSteps too.
    if (row >= 0 && row < k->height && x >= k->x0 && x + n <= k->x0 + k->width) {
      const uint8_t* step =
          k->steps.data() + static_cast<size_t>(row) * static_cast<size_t>(k->width) + (x - k->x0);
      for (int i = 0; i < n; ++i) out[i] = lut_[step[i]];
      return;
    }
  }
  // A fixed buffer on the stack avoids an allocation per run; longer runs go through it in pieces
  // of 256.
  uint8_t steps[256];
  for (int done = 0; done < n;) {
    const int m = std::min(n - done, 256);
    GradientSteps(x + done, y, m, steps);
    for (int i = 0; i < m; ++i) out[done + i] = lut_[steps[i]];
    done += m;
  }
}

void Paint::UseKeptSteps(ScaledImageCache& cache, const IntRect& extent) {
  // The area is computed in 64 bits because a shape's extent can reach far beyond the target. An
  // extent of 256 by 256 is just large enough to be kept.
  if (static_cast<int64_t>(extent.Width()) * extent.Height() < ScaledImageCache::kMinStepPixels)
    return;
  const double m[6] = {inv_.a, inv_.b, inv_.c, inv_.d, inv_.tx, inv_.ty};
  std::shared_ptr<ScaledImageCache::GradientSteps> k =
      cache.FindSteps(static_cast<int>(kind_), m, extent);
  if (k->steps.empty()) {
    // The first sighting only leaves a mark, so a gradient that moves with each frame does not
    // fill the cache with steps used once.
    if (!k->seen) {
      k->seen = true;
      return;
    }
    const size_t bytes = static_cast<size_t>(k->width) * static_cast<size_t>(k->height);
    // Without room the entry stays empty and marked as seen, so a later draw tries again; this one
    // computes its steps directly.
    if (!cache.ReserveSteps(bytes)) return;
    k->steps.resize(bytes);
    for (int r = 0; r < k->height; ++r) {
      uint8_t* row = k->steps.data() + static_cast<size_t>(r) * static_cast<size_t>(k->width);
      for (int done = 0; done < k->width;) {
        const int n = std::min(k->width - done, 256);
        GradientSteps(k->x0 + done, k->y0 + r, n, row + done);
        done += n;
      }
    }
  }
  // Set only once the steps are filled in, so FetchGradient can index them whenever steps_ is not
  // null.
  steps_ = k;
}

// Splits the run into a part left of the cached image, a part inside it and a part to its right.
// With cached columns 10 to 19, a run of 20 from x = 5 samples 5 pixels, copies 10 and samples 5.
void Paint::FetchBitmap(int x, int y, int n, uint32_t* out) const {
  const ScaledImageCache::Entry* e = cached_.get();
  const int row = e != nullptr ? y - origin_y_ - e->y0 : -1;
  if (e != nullptr && row >= 0 && row < e->height) {
    // The entry's corner is relative to the whole-pixel origin, so the same pixels serve wherever
    // the image has been moved to.
    const int c0 = origin_x_ + e->x0, c1 = c0 + e->width;
    const int a = std::max(x, c0), b = std::min(x + n, c1);
    if (a < b) {
      if (x < a) SampleBitmap(x, y, a - x, out);
      std::memcpy(out + (a - x), e->pixels.data() + static_cast<size_t>(row) * e->width + (a - c0),
                  static_cast<size_t>(b - a) * sizeof(uint32_t));
      if (b < x + n) SampleBitmap(b, y, x + n - b, out + (b - x));
    } else {
      SampleBitmap(x, y, n, out);
    }
  } else {
    SampleBitmap(x, y, n, out);
  }
  // Runs last and on `out` alone, so copied and sampled pixels are treated alike and the cached
  // ones stay untransformed.
  if (!cx_identity_)
    for (int i = 0; i < n; ++i) out[i] = TransformPixel(out[i], cx_);
}

void Paint::SampleBitmap(int x, int y, int n, uint32_t* out) const {
  const double cxp = x + 0.5, cyp = y + 0.5;
  const double u = inv_.a * cxp + inv_.c * cyp + inv_.tx;
  const double v = inv_.b * cxp + inv_.d * cyp + inv_.ty;
  if (!smooth_) {
    // With inv_.b at 0, v does not change along the run, so the aligned variant picks its two
    // image rows once.
    SampleNearest(u, v, n, out);
  } else if (inv_.b == 0) {
    SampleBilinearAligned(u, v, n, out);
  } else {
    SampleBilinear(u, v, n, out);
  }
}

void Paint::SampleNearest(double u, double v, int n, uint32_t* out) const {
  const int w = bitmap_->width, h = bitmap_->height;
  const uint32_t* px = bitmap_->pixels.data();
  // A sample exactly on a boundary between two image pixels takes the upper-left one.
  int64_t fu = ToFixed(u) - 1, fv = ToFixed(v) - 1;
  const int64_t du = ToFixed(inv_.a), dv = ToFixed(inv_.b);
  if (inv_.b == 0) {
    // The row is level in the image, so it is looked up once and only the column is stepped.
    const int64_t iy = fv >> kFix;
    const uint32_t* row = px + static_cast<size_t>(repeat_ ? Wrap(iy, h) : Clamp(iy, h)) * w;
    for (int i = 0; i < n; ++i, fu += du) {
      const int64_t ix = fu >> kFix;
      out[i] = row[repeat_ ? Wrap(ix, w) : Clamp(ix, w)];
    }
  } else {
    for (int i = 0; i < n; ++i, fu += du, fv += dv) {
      const int64_t ix = fu >> kFix, iy = fv >> kFix;
      const int xx = repeat_ ? Wrap(ix, w) : Clamp(ix, w);
      const int yy = repeat_ ? Wrap(iy, h) : Clamp(iy, h);
      out[i] = px[static_cast<size_t>(yy) * w + xx];
    }
  }
}

void Paint::SampleBilinearAligned(double u, double v, int n, uint32_t* out) const {
  const int w = bitmap_->width, h = bitmap_->height;
  const uint32_t* px = bitmap_->pixels.data();
  // Image pixel centres lie at halves, so subtracting 0.5 puts them on whole numbers. A u of 3.5
  // becomes 3.0, column 3 alone; 3.25 becomes 2.75, columns 2 and 3 with a weight of 192 for the
  // latter.
  int64_t fu = ToFixed(u - 0.5);
  const int64_t fv = ToFixed(v - 0.5);
  const int64_t du = ToFixed(inv_.a);
  const int64_t iy = fv >> kFix;
  const uint32_t fy = Frac8(fv);
  const int y0 = repeat_ ? Wrap(iy, h) : Clamp(iy, h);
  // At the bottom edge a clamped y1 equals y0, so the last row blends with itself; a tiled image
  // blends it with row 0.
  const int y1 = repeat_ ? Wrap(iy + 1, h) : Clamp(iy + 1, h);
  const uint32_t* r0 = px + static_cast<size_t>(y0) * w;
  const uint32_t* r1 = px + static_cast<size_t>(y1) * w;
  int i = 0;
  if (!repeat_) {
    // Leading and trailing samples clamp; those in between read two columns directly.
    for (; i < n && (fu >> kFix) < 0; ++i, fu += du) {
      const uint32_t fx = Frac8(fu);
      const int x0 = Clamp(fu >> kFix, w), x1 = Clamp((fu >> kFix) + 1, w);
      out[i] = Bilinear(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
    }
    // Inside the image, stepping forwards by at most two image pixels: blend the two
    // rows over the columns the run reads, then across columns.
    if (du > 0 && du <= (int64_t{2} << kFix) && i < n && (fu >> kFix) + 1 < w) {
      const int64_t limit = static_cast<int64_t>(w - 1) << kFix;  // x0 must stay below w - 1
      // Rounds up the number of steps that start below the limit. With w = 10, fu = 7.5 and a step
      // of 1, 1.5 becomes 2: the samples at 7.5 and 8.5 read columns 7 to 9, and the next one is
      // left to the clamping loop.
      const int64_t steps = (limit - fu + du - 1) / du;
      const int m = static_cast<int>(std::min<int64_t>(n - i, steps));
      if (m > 0) {
        BlendRows(r0, r1, fy, fu, du, m, out + i, columns_);
        i += m;
        fu += du * m;
      }
    }
    // Otherwise: blend the two rows once per image column, then across columns.
    int64_t cached = -2;
    uint32_t v0 = 0, v1 = 0;
    for (; i < n && (fu >> kFix) >= 0 && (fu >> kFix) + 1 < w; ++i, fu += du) {
      const int64_t x0 = fu >> kFix;
      if (x0 != cached) {
        // One column further right, the old right blend becomes the new left one, and only one new
        // column has to be blended.
        v0 = x0 == cached + 1 ? v1 : Lerp(r0[x0], r1[x0], fy);
        v1 = Lerp(r0[x0 + 1], r1[x0 + 1], fy);
        cached = x0;
      }
      out[i] = Lerp(v0, v1, Frac8(fu));
    }
  }
  // Handles every sample of a tiled image, and for a clamped one those the loops above left over,
  // such as samples past the last column, where both neighbours become w - 1.
  for (; i < n; ++i, fu += du) {
    const uint32_t fx = Frac8(fu);
    const int64_t ix = fu >> kFix;
    const int x0 = repeat_ ? Wrap(ix, w) : Clamp(ix, w);
    const int x1 = repeat_ ? Wrap(ix + 1, w) : Clamp(ix + 1, w);
    out[i] = Bilinear(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
  }
}

void Paint::SampleBilinear(double u, double v, int n, uint32_t* out) const {
  const int w = bitmap_->width, h = bitmap_->height;
  const uint32_t* px = bitmap_->pixels.data();
  int64_t fu = ToFixed(u - 0.5), fv = ToFixed(v - 0.5);
  const int64_t du = ToFixed(inv_.a), dv = ToFixed(inv_.b);
  // Here the run crosses the image at a slant, so both coordinates advance and the four neighbours
  // are looked up afresh for each pixel.
  for (int i = 0; i < n; ++i, fu += du, fv += dv) {
    const uint32_t fx = Frac8(fu);
    const uint32_t fy = Frac8(fv);
    const int64_t ix = fu >> kFix, iy = fv >> kFix;
    const int x0 = repeat_ ? Wrap(ix, w) : Clamp(ix, w);
    // Wrapping the right neighbour separately joins the tiles without a seam: in a width of 4,
    // column 3 blends with column 0.
    const int x1 = repeat_ ? Wrap(ix + 1, w) : Clamp(ix + 1, w);
    const int y0 = repeat_ ? Wrap(iy, h) : Clamp(iy, h);
    const int y1 = repeat_ ? Wrap(iy + 1, h) : Clamp(iy + 1, h);
    const uint32_t* r0 = px + static_cast<size_t>(y0) * w;
    const uint32_t* r1 = px + static_cast<size_t>(y1) * w;
    out[i] = Bilinear(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
  }
}

}  // namespace ws::player::raster
