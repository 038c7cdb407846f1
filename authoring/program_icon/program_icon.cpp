#include "authoring/program_icon/program_icon.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "authoring/byte_writer.h"

namespace ws::authoring::program_icon {
namespace {

struct Colour {
  double r = 0, g = 0, b = 0, a = 0;  // straight, 0..1
};
constexpr Colour Opaque(double r, double g, double b) {
  return {r, g, b, 1};
}
Colour Mix(const Colour& x, const Colour& y, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  double t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kCx = 16, kCy = 16;  // the design lies on a 32-unit square

// The watch at a point of the 32-unit square, drawn for a picture of `scale` pixels a unit:
// the stored window's icon (a gold case with a white dial and black hands at ten past ten, on
// a strap), with its light and shade; lines keep at least about a pixel's width when small.
Colour WatchAt(double px, double py, double scale) {
  const double r = std::hypot(px - kCx, py - kCy);
  if (r <= 7.5) {
    const double px_units = 1.0 / scale;  // one pixel, in units
    // Hands: hour towards 10, minute towards 2 o'clock, seconds (large pictures only) at 6:32.
    const Colour hand = Opaque(0.11, 0.11, 0.13);
    if (DistanceToSegment(px, py, kCx, kCy, kCx - 4.0, kCy - 2.3) <
            std::max(0.75, 0.7 * px_units) ||
        DistanceToSegment(px, py, kCx, kCy, kCx + 5.2, kCy - 3.0) <
            std::max(0.5, 0.55 * px_units) ||
        r < std::max(0.9, 0.8 * px_units)) {
      return hand;
    }
    if (scale >= 1.0) {
      const double a = 196 * kPi / 180;
      const double dx = std::sin(a), dy = -std::cos(a);
      if (DistanceToSegment(px, py, kCx - 1.6 * dx, kCy - 1.6 * dy, kCx + 6.4 * dx,
                            kCy + 6.4 * dy) < std::max(0.2, 0.5 * px_units)) {
        return Opaque(0.78, 0.12, 0.10);
      }
    }
    // Hour marks: round ones at 12, 3, 6 and 9, small ones between.
    for (int h = 0; h < 12; ++h) {
      const double a = h * kPi / 6;
      const double mx = kCx + 6.1 * std::sin(a), my = kCy - 6.1 * std::cos(a);
      const double size = h % 3 == 0 ? 0.75 : std::max(0.35, 0.45 * px_units);
      if (std::hypot(px - mx, py - my) < size) return Opaque(0.40, 0.40, 0.42);
    }
    // The dial, a little darker towards its rim.
    const double shade = 1 - 0.07 * (r / 7.5) * (r / 7.5);
    return Opaque(0.99 * shade, 0.975 * shade, 0.94 * shade);
  }
  if (r <= 9.5) {
    // The case, lit from above, its outer edge darker.
    Colour gold = Mix(Opaque(0.99, 0.88, 0.52), Opaque(0.60, 0.44, 0.12), (py - 6.5) / 19);
    if (r > 9.0) gold = Mix(gold, Opaque(0.45, 0.32, 0.08), 0.5);
    return gold;
  }
  if (px >= 25 && px < 27.5 && py >= 14.5 && py < 17.5) {  // the crown, grooved
    const bool groove = scale >= 2 && std::fmod(py - 14.5, 0.75) < 0.3;
    return groove ? Opaque(0.55, 0.41, 0.12) : Opaque(0.80, 0.63, 0.25);
  }
  if (px >= 11 && px < 21 && (py < 8 || py >= 24)) {  // the strap, leather, stitched
    if (px < 12 || px >= 20) return Opaque(0.30, 0.18, 0.09);
    const bool stitch = scale >= 2 &&
                        (std::fabs(px - 12.7) < 0.18 || std::fabs(px - 19.3) < 0.18) &&
                        std::fmod(py, 1.2) < 0.7;
    return stitch ? Opaque(0.86, 0.76, 0.55) : Opaque(0.45, 0.28, 0.14);
  }
  return {};
}

// A premultiplied pixel from premultiplied channels 0..1.
uint32_t Pack(double r, double g, double b, double a) {
  const auto byte = [](double v) {
    return static_cast<uint32_t>(std::clamp(std::lround(v * 255), 0L, 255L));
  };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Straight RGBA bytes of a premultiplied pixel.
std::array<uint8_t, 4> Straight(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0) return {0, 0, 0, 0};
  const auto un = [a](uint32_t c) {
    return static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
  };
  return {un(p >> 16 & 0xFF), un(p >> 8 & 0xFF), un(p & 0xFF), static_cast<uint8_t>(a)};
}

void Chunk(ByteWriter& out, const char (&type)[5], const std::vector<uint8_t>& data) {
  // PNG's numbers are big-endian.
  const auto be32 = [&out](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.U8(v >> shift & 0xFF);
  };
  be32(static_cast<uint32_t>(data.size()));
  const size_t start = out.Size();
  for (int i = 0; i < 4; ++i) out.U8(static_cast<uint8_t>(type[i]));
  out.Raw(data);
  be32(static_cast<uint32_t>(
      crc32(0, out.bytes.data() + start, static_cast<uInt>(out.Size() - start))));
}

// An 8-bit RGBA PNG of the picture.
std::vector<uint8_t> Png(const std::vector<uint32_t>& pixels, int n) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(n) * (4 * static_cast<size_t>(n) + 1));
  for (int y = 0; y < n; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < n; ++x) {
      const auto c = Straight(
          pixels[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)]);
      raw.insert(raw.end(), c.begin(), c.end());
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("the icon's PNG cannot be compressed");
  packed.resize(packed_size);

  ByteWriter out;
  out.Raw(std::array<uint8_t, 8>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  std::vector<uint8_t> header;
  for (uint32_t v : {static_cast<uint32_t>(n), static_cast<uint32_t>(n)})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>(v >> shift));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  Chunk(out, "IHDR", header);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", {});
  return std::move(out.bytes);
}

// A 32-bit bitmap as icons hold them: the header (twice the height: colour and mask), rows
// bottom-up in blue, green, red, alpha (straight), then the AND mask, set where transparent.
std::vector<uint8_t> Bitmap(const std::vector<uint32_t>& pixels, int n) {
  const size_t mask_row = static_cast<size_t>((n + 31) / 32) * 4;
  ByteWriter out;
  out.U32(40);
  out.U32(static_cast<uint32_t>(n));
  out.U32(static_cast<uint32_t>(2 * n));
  out.U16(1);   // planes
  out.U16(32);  // bits per pixel
  out.U32(0);   // no compression
  out.U32(static_cast<uint32_t>((4 * static_cast<size_t>(n) + mask_row) * static_cast<size_t>(n)));
  for (int i = 0; i < 4; ++i) out.U32(0);
  for (int y = n - 1; y >= 0; --y) {
    for (int x = 0; x < n; ++x) {
      const auto c = Straight(
          pixels[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)]);
      out.Raw(std::array<uint8_t, 4>{c[2], c[1], c[0], c[3]});
    }
  }
  for (int y = n - 1; y >= 0; --y) {
    std::vector<uint8_t> row(mask_row, 0);
    for (int x = 0; x < n; ++x) {
      if (pixels[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)] >> 24 ==
          0)
        row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    out.Raw(row);
  }
  return std::move(out.bytes);
}

}  // namespace

std::vector<uint32_t> DrawWatch(int n) {
  constexpr int kSamples = 4;  // a side: 16 samples a pixel
  const double scale = n / 32.0;
  std::vector<uint32_t> pixels(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Colour c = WatchAt((x + (sx + 0.5) / kSamples) / scale,
                                   (y + (sy + 0.5) / kSamples) / scale, scale);
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      }
      constexpr double kN = kSamples * kSamples;
      pixels[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)] =
          Pack(r / kN, g / kN, b / kN, a / kN);
    }
  }
  return pixels;
}

std::vector<uint8_t> MakeProgramIcon() {
  std::vector<std::vector<uint8_t>> images;
  for (int n : kSizes) {
    const std::vector<uint32_t> pixels = DrawWatch(n);
    images.push_back(n >= 256 ? Png(pixels, n) : Bitmap(pixels, n));
  }
  ByteWriter out;
  out.U16(0);  // reserved
  out.U16(1);  // type: icon
  out.U16(static_cast<uint32_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int n = kSizes[i];
    out.U8(n >= 256 ? 0 : static_cast<uint32_t>(n));  // 0 means 256
    out.U8(n >= 256 ? 0 : static_cast<uint32_t>(n));
    out.U8(0);  // no palette
    out.U8(0);
    out.U16(1);   // planes
    out.U16(32);  // bits per pixel
    out.U32(static_cast<uint32_t>(images[i].size()));
    out.U32(offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const std::vector<uint8_t>& image : images) out.Raw(image);
  return std::move(out.bytes);
}

}  // namespace ws::authoring::program_icon
