#include "gfx/pixel_convert.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace ws::gfx {
namespace {

// Places an 8-bit channel value into the bits of `mask`, scaled to the mask's width.
uint32_t Place(uint32_t value8, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  uint32_t v = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
  if (bits > 8) v |= value8 >> (16 - bits);  // fill the low bits of a wider channel
  return (v << shift) & mask;
}

}  // namespace

uint32_t PackRgb(uint32_t rgb, const PixelMasks& masks) {
  return Place((rgb >> 16) & 0xff, masks.red) | Place((rgb >> 8) & 0xff, masks.green) |
         Place(rgb & 0xff, masks.blue);
}

uint32_t OverBackground(uint32_t argb, uint32_t back_rgb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb & 0xffffff;
  // Premultiplied: colour + background * (1 - alpha).
  const uint32_t k = 255 - a;
  const uint32_t br = (back_rgb >> 16) & 0xff, bg = (back_rgb >> 8) & 0xff, bb = back_rgb & 0xff;
  const uint32_t r = std::min<uint32_t>(255, ((argb >> 16) & 0xff) + (br * k + 127) / 255);
  const uint32_t g = std::min<uint32_t>(255, ((argb >> 8) & 0xff) + (bg * k + 127) / 255);
  const uint32_t b = std::min<uint32_t>(255, (argb & 0xff) + (bb * k + 127) / 255);
  return (r << 16) | (g << 8) | b;
}

void CopyPixels(const FrameBuffer& src, IntRect rect, uint32_t* dst, int dst_width, int dst_height,
                int dst_stride, int dst_x, int dst_y, const PixelMasks& masks, uint32_t back_rgb) {
  if (!src.pixels || !dst) return;
  // Clip to the source, then to the destination.
  const IntRect c = Intersect(Intersect(rect, Bounds(src)),
                              {-dst_x, -dst_y, dst_width - dst_x, dst_height - dst_y});
  if (c.Empty()) return;
  const int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;

  // Channels of eight bits each are placed by shifts alone.
  const auto byte_shift = [](uint32_t mask) {
    const int shift = std::countr_zero(mask);
    return std::popcount(mask) == 8 && (mask >> shift) == 0xff ? shift : -1;
  };
  const int rs = byte_shift(masks.red), gs = byte_shift(masks.green), bs = byte_shift(masks.blue);
  const bool bytes = rs >= 0 && gs >= 0 && bs >= 0;
  const bool native = rs == 16 && gs == 8 && bs == 0;
  // Everything the player shows is opaque, and an opaque premultiplied colour is the colour
  // itself: a run of opaque pixels needs no more than its alpha dropped and its channels
  // placed, a loop the compiler turns into vector code. Runs are looked at in blocks.
  constexpr int kBlock = 64;
  const int n = x1 - x0;
  for (int y = y0; y < y1; ++y) {
    // The row's first pixel in each: s[i] goes to d[i].
    const uint32_t* s =
        src.pixels + static_cast<ptrdiff_t>(y - src.y0) * src.stride + (x0 - src.x0);
    uint32_t* d = dst + static_cast<ptrdiff_t>(y + dst_y) * dst_stride + (x0 + dst_x);
    for (int b0 = 0; b0 < n; b0 += kBlock) {
      const int b1 = std::min(b0 + kBlock, n);
      uint32_t alpha = 0xff000000u;
      for (int x = b0; x < b1; ++x) alpha &= s[x];
      if (alpha != 0xff000000u) {
        for (int x = b0; x < b1; ++x) d[x] = PackRgb(OverBackground(s[x], back_rgb), masks);
      } else if (native) {
        for (int x = b0; x < b1; ++x) d[x] = s[x] & 0xffffffu;
      } else if (bytes) {
        const auto r = static_cast<uint32_t>(rs), g = static_cast<uint32_t>(gs),
                   b = static_cast<uint32_t>(bs);
        for (int x = b0; x < b1; ++x) {
          const uint32_t p = s[x];
          d[x] = (((p >> 16) & 0xffu) << r) | (((p >> 8) & 0xffu) << g) | ((p & 0xffu) << b);
        }
      } else {
        for (int x = b0; x < b1; ++x) d[x] = PackRgb(s[x], masks);
      }
    }
  }
}

}  // namespace ws::gfx
