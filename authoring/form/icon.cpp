#include "authoring/form/icon.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "authoring/byte_writer.h"

namespace ws::authoring::form {
namespace {

// The standard 16-colour palette, as blue, green, red, reserved.
constexpr std::array<std::array<uint8_t, 4>, 16> kPalette = {{
    {0, 0, 0, 0},
    {0, 0, 128, 0},
    {0, 128, 0, 0},
    {0, 128, 128, 0},
    {128, 0, 0, 0},
    {128, 0, 128, 0},
    {128, 128, 0, 0},
    {192, 192, 192, 0},
    {128, 128, 128, 0},
    {0, 0, 255, 0},
    {0, 255, 0, 0},
    {0, 255, 255, 0},
    {255, 0, 0, 0},
    {255, 0, 255, 0},
    {255, 255, 0, 0},
    {255, 255, 255, 0},
}};
enum : uint8_t { kBlack = 0, kOlive = 3, kSilver = 7, kGray = 8, kYellow = 11, kWhite = 15 };
constexpr int kTransparent = -1;

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The colour of pixel (x, y) of an n x n watch: a gold case with a white dial and black hands
// at ten past ten, on a grey strap; transparent around it.
int WatchPixel(int n, int x, int y) {
  const double s = n / 32.0;  // drawn on a 32-pixel grid, scaled
  const double px = (x + 0.5) / s, py = (y + 0.5) / s;
  const double cx = 16, cy = 16;
  const double r = std::hypot(px - cx, py - cy);
  if (r <= 7.5) {
    // Hands: hour towards 10, minute towards 2 o'clock.
    const double hour = DistanceToSegment(px, py, cx, cy, cx - 4.0, cy - 2.3);
    const double minute = DistanceToSegment(px, py, cx, cy, cx + 5.2, cy - 3.0);
    if (hour < 0.9 * std::max(1.0, 1.0 / s) || minute < 0.7 * std::max(1.0, 1.0 / s)) return kBlack;
    // Hour marks at 12, 3, 6 and 9.
    const double marks[4][2] = {{16, 9.5}, {22.5, 16}, {16, 22.5}, {9.5, 16}};
    for (const auto& m : marks) {
      if (std::hypot(px - m[0], py - m[1]) < 0.9) return kGray;
    }
    return kWhite;
  }
  if (r <= 9.5) return py < cy - 2 ? kYellow : kOlive;                  // the case, lit from above
  if (px >= 25 && px < 27.5 && py >= 14.5 && py < 17.5) return kOlive;  // the crown
  if (px >= 11 && px < 21 && (py < 8 || py >= 24)) {                    // the strap
    return (px < 12 || px >= 20) ? kGray : kSilver;
  }
  return kTransparent;
}

uint32_t ImageSize(int n) {
  const int color_row = ((n * 4 + 31) / 32) * 4;
  const int mask_row = ((n + 31) / 32) * 4;
  return static_cast<uint32_t>(40 + 16 * 4 + (color_row + mask_row) * n);
}

void PutImage(ByteWriter& out, int n) {
  const int color_row = ((n * 4 + 31) / 32) * 4;
  const int mask_row = ((n + 31) / 32) * 4;
  out.U32(40);                            // header size
  out.U32(static_cast<uint32_t>(n));      // width
  out.U32(static_cast<uint32_t>(2 * n));  // height: colour rows and mask rows
  out.U16(1);                             // planes
  out.U16(4);                             // bits per pixel
  out.U32(0);                             // no compression
  out.U32(static_cast<uint32_t>((color_row + mask_row) * n));
  out.U32(0);
  out.U32(0);
  out.U32(0);
  out.U32(0);
  for (const auto& c : kPalette) out.Raw(c);
  // Rows run bottom-up.
  for (int y = n - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(color_row), 0);
    for (int x = 0; x < n; ++x) {
      const int c = WatchPixel(n, x, y);
      const auto nibble = static_cast<uint8_t>(c == kTransparent ? 0 : c);
      row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 == 0 ? nibble << 4 : nibble);
    }
    out.Raw(row);
  }
  for (int y = n - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(mask_row), 0);
    for (int x = 0; x < n; ++x) {
      if (WatchPixel(n, x, y) == kTransparent) {
        row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    out.Raw(row);
  }
}

}  // namespace

std::vector<uint8_t> MakeWatchIcon() {
  constexpr int kSizes[2] = {32, 16};
  ByteWriter out;
  out.U16(0);  // reserved
  out.U16(1);  // type: icon
  out.U16(2);  // image count
  uint32_t offset = 6 + 2 * 16;
  for (int n : kSizes) {
    out.U8(static_cast<uint8_t>(n));
    out.U8(static_cast<uint8_t>(n));
    out.U8(16);  // colours
    out.U8(0);
    out.U16(1);  // planes
    out.U16(4);  // bits per pixel
    out.U32(ImageSize(n));
    out.U32(offset);
    offset += ImageSize(n);
  }
  for (int n : kSizes) PutImage(out, n);
  return std::move(out.bytes);
}

}  // namespace ws::authoring::form
