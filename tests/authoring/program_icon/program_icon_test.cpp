// The Windows program's icon file, read back: the five sizes Windows shows, in full colour,
// each picture a watch on a transparent ground.
#include "authoring/program_icon/program_icon.h"

#include <gtest/gtest.h>

#include <set>

namespace ws::authoring::program_icon {
namespace {

uint32_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b.at(at) | b.at(at + 1) << 8);
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

TEST(ProgramIcon, HoldsEverySizeInFullColour) {
  const std::vector<uint8_t> ico = MakeProgramIcon();
  ASSERT_EQ(U16(ico, 0), 0u);
  ASSERT_EQ(U16(ico, 2), 1u);  // an icon
  ASSERT_EQ(U16(ico, 4), std::size(kSizes));
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    const int n = kSizes[i];
    SCOPED_TRACE(n);
    const size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico[entry], n == 256 ? 0 : n);  // 0 stands for 256
    EXPECT_EQ(ico[entry + 1], n == 256 ? 0 : n);
    EXPECT_EQ(ico[entry + 2], 0);         // no palette
    EXPECT_EQ(U16(ico, entry + 6), 32u);  // bits per pixel
    const uint32_t size = U32(ico, entry + 8), offset = U32(ico, entry + 12);
    ASSERT_LE(static_cast<size_t>(offset) + size, ico.size());
    if (n == 256) {
      EXPECT_EQ(std::vector<uint8_t>(ico.begin() + offset, ico.begin() + offset + 8),
                (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
      continue;
    }
    // A 32-bit bitmap twice as high as wide (colour and mask), its colour rows bottom-up.
    EXPECT_EQ(U32(ico, offset), 40u);
    EXPECT_EQ(U32(ico, offset + 4), static_cast<uint32_t>(n));
    EXPECT_EQ(U32(ico, offset + 8), static_cast<uint32_t>(2 * n));
    EXPECT_EQ(U16(ico, offset + 14), 32u);
    const auto alpha = [&](int x, int y) {
      return ico.at(offset + 40 + (static_cast<size_t>(n - 1 - y) * n + x) * 4 + 3);
    };
    EXPECT_EQ(alpha(0, n / 2), 0);  // beside the watch
    EXPECT_EQ(alpha(n / 2, n / 2), 255);
    const size_t mask_row = static_cast<size_t>((n + 31) / 32) * 4;
    const size_t mask = offset + 40 + static_cast<size_t>(n) * n * 4;
    EXPECT_EQ(size, 40 + static_cast<size_t>(n) * n * 4 + mask_row * n);
    EXPECT_EQ(ico.at(mask + (n - 1 - n / 2) * mask_row) & 0x80, 0x80);  // (0, n/2) masked
  }
}

TEST(ProgramIcon, EachSizeIsTheWatchSmoothed) {
  for (int n : kSizes) {
    SCOPED_TRACE(n);
    const std::vector<uint32_t> p = DrawWatch(n);
    ASSERT_EQ(p.size(), static_cast<size_t>(n) * n);
    const auto at = [&](double fx, double fy) {
      return p[static_cast<size_t>(fy * n) * n + static_cast<size_t>(fx * n)];
    };
    EXPECT_EQ(at(0.02, 0.5) >> 24, 0u);    // the ground left of the case: transparent
    EXPECT_EQ(at(0.5, 0.02) >> 24, 255u);  // the strap
    const uint32_t dial = at(0.4, 0.6);    // below left of the centre, on the dial
    EXPECT_GT(dial >> 16 & 0xFF, 200u);
    EXPECT_GT(dial & 0xFF, 180u);
    std::set<uint32_t> colours(p.begin(), p.end());
    EXPECT_GT(colours.size(), 40u);  // shades and smoothed edges, not 16 colours
    // Smoothed: partly covered pixels along the case's edge.
    EXPECT_TRUE(std::any_of(p.begin(), p.end(),
                            [](uint32_t v) { return (v >> 24) > 0 && (v >> 24) < 255; }));
  }
}

}  // namespace
}  // namespace ws::authoring::program_icon
