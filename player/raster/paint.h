// Paint: the colour of every pixel a fill covers (solid, gradient, bitmap), colour transform
// included, and the compositing of painted spans onto premultiplied 0xAARRGGBB pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "player/model/model.h"

namespace ws::player::raster {

// Premultiplies a straight-alpha colour.
uint32_t Premultiply(RGBA c);

class Paint {
 public:
  enum class Kind : uint8_t { None, Solid, Linear, Radial, Bitmap };

  // Prepares `fill` as seen through `to_pixels` and `cx`. With `solid` set, the fill paints
  // that colour instead. smooth_allowed: bilinear bitmap sampling when the fill asks for it.
  // Afterwards kind() is None when the fill can show nothing (no image, no stops, a singular
  // matrix).
  void Setup(const FillStyle& fill, const Matrix& to_pixels, const ColorTransform& cx,
             const RGBA* solid, bool smooth_allowed);
  void SetupSolid(RGBA color, const ColorTransform& cx);

  Kind kind() const { return kind_; }
  uint32_t color() const { return color_; }  // Solid: the premultiplied colour
  // Solid and Bitmap: every pixel it paints is opaque.
  bool opaque() const { return opaque_; }

  // Writes the paint of pixels (x, y) .. (x + n - 1, y), sampled at pixel centres.
  void Fetch(int x, int y, int n, uint32_t* out) const;

 private:
  void FetchGradient(int x, int y, int n, uint32_t* out) const;
  void FetchBitmap(int x, int y, int n, uint32_t* out) const;

  Kind kind_ = Kind::None;
  uint32_t color_ = 0;
  Matrix inv_;  // device pixel -> gradient square or image pixels
  uint32_t lut_[256] = {};
  const Bitmap* bitmap_ = nullptr;
  bool repeat_ = false, smooth_ = false;
  ColorTransform cx_;
  bool cx_identity_ = true;
  bool opaque_ = false;
  mutable std::vector<uint32_t> columns_;  // scratch: image rows blended per column
  std::weak_ptr<const Bitmap> scanned_;  // the last image checked for transparency
  bool scanned_opaque_ = false;
};

// Sets n pixels to one colour.
void FillPixels(uint32_t* dst, int n, uint32_t color);

// Compositing, source over destination, of n pixels. A source row (src) or one colour
// (solid, when src is null), under one coverage (cov 1..255) or per-pixel coverage (mask).
void CompositeRow(uint32_t* dst, const uint32_t* src, uint32_t solid, int n, int cov,
                  const uint8_t* mask);

// Adds coverage-weighted paint into a per-channel accumulator (4 per pixel, A R G B, each
// the sum of coverage x channel), for fills of one shape that must add up before they
// composite: neighbouring fills then close their shared edge without a seam.
void AccumulateRow(uint32_t* acc, const uint32_t* src, uint32_t solid, int n, int cov,
                   const uint8_t* mask);

// Composites an accumulator row onto dst and clears it.
void CompositeAccumulated(uint32_t* dst, uint32_t* acc, int n);

}  // namespace ws::player::raster
