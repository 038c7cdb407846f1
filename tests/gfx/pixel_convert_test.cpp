// The player's pixels converted to a display's layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/pixel_convert.h"

namespace ws::gfx {
namespace {

struct PixelCase {
  const char* name;
  uint32_t src;
  PixelMasks masks;
  uint32_t back;
  uint32_t expect;
};

TEST(CopyPixels, ConvertsEachPixel) {
  const PixelMasks rgb{0x00ff0000, 0x0000ff00, 0x000000ff};
  const PixelMasks bgr{0x000000ff, 0x0000ff00, 0x00ff0000};
  const PixelMasks r5g6b5{0xf800, 0x07e0, 0x001f};
  const PixelMasks r10g10b10{0x3ff00000, 0x000ffc00, 0x000003ff};
  const PixelCase cases[] = {
      {"opaque, native layout", 0xff123456, rgb, 0xffffff, 0x123456},
      {"opaque, blue first", 0xff123456, bgr, 0xffffff, 0x563412},
      {"transparent shows the background", 0x00000000, rgb, 0xffffff, 0xffffff},
      {"transparent over another background", 0x00000000, rgb, 0x204080, 0x204080},
      {"half-covered red over white", 0x80800000, rgb, 0xffffff, 0xff7f7f},
      {"half-covered red over white, blue first", 0x80800000, bgr, 0xffffff, 0x7f7fff},
      {"5-6-5 white", 0xffffffff, r5g6b5, 0, 0xffff},
      {"5-6-5 pure green", 0xff00ff00, r5g6b5, 0, 0x07e0},
      {"10-bit white", 0xffffffff, r10g10b10, 0, 0x3fffffff},
      {"10-bit mid red", 0xff800000, r10g10b10, 0, 0x20200000},  // 0x80 -> 0x202
  };
  for (const PixelCase& c : cases) {
    uint32_t src = c.src;
    uint32_t dst = 0xdeadbeef;
    FrameBuffer fb{&src, 1, 1, 1};
    CopyPixels(fb, {0, 0, 1, 1}, &dst, 1, 1, 1, 0, 0, c.masks, c.back);
    EXPECT_EQ(dst, c.expect) << c.name;
  }
}

TEST(CopyPixels, CopiesOnlyTheRectangleAndStaysInsideTheDestination) {
  // A 4 x 3 source numbered 1..12, opaque.
  std::vector<uint32_t> src(4 * 3);
  for (uint32_t i = 0; i < src.size(); ++i) src[i] = 0xff000000u | (i + 1);
  FrameBuffer fb{src.data(), 4, 3, 4};
  struct Case {
    const char* name;
    IntRect rect;
    int dx, dy;
    std::vector<uint32_t> expect;  // a 3 x 3 destination with stride 4 (the 4th column is guard)
    int ox = 0, oy = 0;            // the source holds the view from (ox, oy) on
  };
  const uint32_t G = 7;  // untouched
  const Case cases[] = {
      {"one pixel at an offset", {1, 1, 2, 2}, 1, 0, {G, G, G, G, G, G, 6, G, G, G, G, G}},
      {"row clipped at the right edge", {0, 0, 4, 1}, 1, 0, {G, 1, 2, G, G, G, G, G, G, G, G, G}},
      {"negative offset clips the top-left",
       {0, 0, 4, 3},
       -2,
       -1,
       {7, 8, G, G, 11, 12, G, G, G, G, G, G}},
      {"rectangle past both edges", {2, 1, 9, 9}, 0, 0, {G, G, G, G, G, G, 7, G, G, G, 11, G}},
      {"empty rectangle", {2, 2, 2, 3}, 0, 0, {G, G, G, G, G, G, G, G, G, G, G, G}},
      // A source that holds a part of the view: rectangles are the view's, clipped to the part.
      {"a part of the view", {2, 1, 4, 2}, -2, -1, {1, 2, G, G, G, G, G, G, G, G, G, G}, 2, 1},
      {"reaching beyond the part", {0, 0, 3, 3}, 0, 0, {G, G, G, G, G, G, 1, G, G, G, 5, G}, 2, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> dst(12, G);
    fb.x0 = c.ox;
    fb.y0 = c.oy;
    CopyPixels(fb, c.rect, dst.data(), 3, 3, 4, c.dx, c.dy, PixelMasks{}, 0xffffff);
    EXPECT_EQ(dst, c.expect) << c.name;
  }
}

// Rows are converted a block of pixels at a time, opaque blocks by a plain placing of channels:
// every pixel must come out the same alone among opaque ones (at the ends of blocks and of the
// row), in a run of its own, and after a destination offset.
TEST(CopyPixels, ConvertsEachPixelOfALongRowWhateverItsNeighbours) {
  struct Layout {
    const char* name;
    PixelMasks masks;
    uint32_t white;  // opaque white in this layout
  };
  const Layout rgb{"red first", {0x00ff0000, 0x0000ff00, 0x000000ff}, 0xffffff};
  const Layout bgr{"blue first", {0x000000ff, 0x0000ff00, 0x00ff0000}, 0xffffff};
  const Layout high{"colour in the high bytes", {0xff000000, 0x00ff0000, 0x0000ff00}, 0xffffff00};
  const Layout r5g6b5{"5-6-5", {0xf800, 0x07e0, 0x001f}, 0xffff};
  struct Case {
    const char* name;
    uint32_t src;
    const Layout* layout;
    uint32_t expect;  // over the background 0x204080
  };
  const Case cases[] = {
      {"opaque", 0xff123456, &rgb, 0x123456},
      {"opaque", 0xff123456, &bgr, 0x563412},
      {"opaque", 0xff123456, &high, 0x12345600},
      {"opaque", 0xff123456, &r5g6b5, 0x11aa},
      {"transparent", 0x00000000, &rgb, 0x204080},
      {"transparent", 0x00000000, &bgr, 0x804020},
      {"transparent", 0x00000000, &high, 0x20408000},
      {"half-covered red", 0x80800000, &rgb, 0x902040},
      {"half-covered red", 0x80800000, &bgr, 0x402090},
      {"half-covered red", 0x80800000, &high, 0x90204000},
      {"half-covered red", 0x80800000, &r5g6b5, 0x9108},
      {"nearly clear", 0x01010203, &rgb, 0x214282},
      {"nearly opaque grey", 0xfe7f7f7f, &rgb, 0x7f7f80},
      {"nearly opaque grey", 0xfe7f7f7f, &bgr, 0x807f7f},
  };
  constexpr int kWidth = 150;
  for (const Case& c : cases) {
    const std::string name = std::string(c.name) + ", " + c.layout->name;
    for (const int at : {0, 63, 64, 127, 128, kWidth - 1, -1}) {  // -1: a run of its own
      std::vector<uint32_t> src(kWidth, at < 0 ? c.src : 0xffffffffu);
      if (at >= 0) src[static_cast<size_t>(at)] = c.src;
      FrameBuffer fb{src.data(), kWidth, 1, kWidth};
      for (const int dx : {0, 3}) {
        std::vector<uint32_t> dst(kWidth + 3, 7);
        CopyPixels(fb, {0, 0, kWidth, 1}, dst.data(), kWidth + 3, 1, kWidth + 3, dx, 0,
                   c.layout->masks, 0x204080);
        for (int x = 0; x < kWidth; ++x) {
          const uint32_t want = at < 0 || x == at ? c.expect : c.layout->white;
          ASSERT_EQ(dst[static_cast<size_t>(x + dx)], want)
              << name << ": pixel " << x << " of a row with it at " << at << ", offset " << dx;
        }
        for (int x = 0; x < dx; ++x) ASSERT_EQ(dst[static_cast<size_t>(x)], 7u) << name;
      }
    }
  }
}

}  // namespace
}  // namespace ws::gfx
