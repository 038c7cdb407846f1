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

// Images resampled once for a scale and sub-pixel position that keeps coming back. A
// bitmap drawn again at the same scale, moved by whole pixels only (a photo that stays put
// from frame to frame), then copies rows instead of filtering again. An image is resampled
// only when the same placement is seen a second time, so a picture that is zoomed frame by
// frame never pays for it.
class ScaledImageCache {
 public:
  struct Entry {
    std::weak_ptr<const Bitmap> source;
    double a = 0, d = 0, phase_x = 0, phase_y = 0;  // the key
    bool seen = false;
    int x0 = 0, y0 = 0, width = 0, height = 0;  // pixels, from the whole-pixel origin
    std::vector<uint32_t> pixels;               // empty until resampled
    uint64_t used = 0;
  };
  static constexpr size_t kBudgetPixels = size_t{16} << 20;  // 64 MB
  static constexpr size_t kMaxEntries = 64;

  // The entry for this image and placement, created on first sight.
  std::shared_ptr<Entry> Find(const std::shared_ptr<const Bitmap>& source, double a, double d,
                              double phase_x, double phase_y);
  // Makes room for `pixels` more, dropping the least recently used images.
  void Reserve(size_t pixels);
  void Account(size_t pixels) { total_ += pixels; }

 private:
  std::vector<std::shared_ptr<Entry>> entries_;
  size_t total_ = 0;
  uint64_t clock_ = 0;
};

class Paint {
 public:
  enum class Kind : uint8_t { None, Solid, Linear, Radial, Bitmap };

  // Prepares `fill` as seen through `to_pixels` and `cx`. With `solid` set, the fill paints
  // that colour instead. smooth_allowed: bilinear bitmap sampling when the fill asks for it.
  // Afterwards kind() is None when the fill can show nothing (no image, no stops, a singular
  // matrix).
  // `cache`, when set, keeps resampled images between draws.
  void Setup(const FillStyle& fill, const Matrix& to_pixels, const ColorTransform& cx,
             const RGBA* solid, bool smooth_allowed, ScaledImageCache* cache = nullptr);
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
  void SampleBitmap(int x, int y, int n, uint32_t* out) const;
  void UseCache(ScaledImageCache& cache, const std::shared_ptr<const Bitmap>& source,
                const Matrix& to_image_placement);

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
  std::weak_ptr<const Bitmap> scanned_;    // the last image checked for transparency
  bool scanned_opaque_ = false;
  std::shared_ptr<const ScaledImageCache::Entry> cached_;  // resampled rows, or null
  int origin_x_ = 0, origin_y_ = 0;                        // whole-pixel origin of the cached image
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
