// The four watch photographs of the clock movie.
//
// Each picture is drawn at build time with Cairo: a watch on a pure white ground, lit like a
// studio product shot, without the hands that the movie draws on top of it. The pictures are
// stored as abbreviated baseline JPEG images that share one tables stream. The functions are
// meant for one thread at a time (the fonts are loaded once and shared).
#pragma once

#include <cstdint>
#include <vector>

namespace ws::authoring::clock_movie::photos {

enum class Watch { Quenby, Milrose, Tarnvik, Veloria };

constexpr int kWidth = 518, kHeight = 578;

// The tables stream shared by the four images: SOI, two DQT tables whose every factor is 1,
// the four standard Huffman tables (DHT), EOI.
std::vector<uint8_t> JpegTables();

// One abbreviated JPEG image: SOI, JFIF APP0, SOF0 (baseline, 8 bits, three components
// YCbCr, luminance sampled 2x2 against 1x1 chroma: 4:2:0), SOS, scan data, EOI. It holds no
// tables: they come from JpegTables(). The same watch always gives the same bytes.
std::vector<uint8_t> EncodePhoto(Watch w);

// The drawn picture before encoding: kWidth x kHeight RGB pixels, 3 bytes each, rows
// top-down.
std::vector<uint8_t> DrawPhotoRgb(Watch w);

// The same picture drawn directly at `scale` times its size: round(kWidth * scale) x
// round(kHeight * scale) RGB pixels, every measure scaled; textures and noise keep their
// character and their mean but differ in detail. Scale 1 gives DrawPhotoRgb(w). Throws
// std::invalid_argument for a scale outside [kMinScale, kMaxScale].
constexpr double kMinScale = 0.25, kMaxScale = 8;
std::vector<uint8_t> DrawPhotoRgb(Watch w, double scale);

// Where a watch's dial lies in its picture. A point (px, py) of the hands' own plane (pixels,
// 12 o'clock towards negative y) lands at image pixel
// (a*px + c*py + cx, b*px + d*py + cy).
struct DialPlane {
  double a, b, c, d;  // the watch's dial matrix
  double cx, cy;      // the dial centre in image pixels
};
// Throws std::invalid_argument for a value that names no watch, as do the functions above.
DialPlane DialOf(Watch w);

}  // namespace ws::authoring::clock_movie::photos
