// Engine-internal header.
// Paint: the colour of every pixel a fill covers (solid, linear and radial gradients,
// bitmaps), colour transform included.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "player/model/model.h"
#include "player/raster/image_cache.h"

namespace ws::player::raster {

class Paint {
 public:
  enum class Kind : uint8_t { None, Solid, Linear, Radial, Bitmap };

  // Prepares `fill` as seen through `to_pixels` and `cx`. With `solid` set, the fill paints
  // that colour instead. smooth_allowed: bilinear bitmap sampling when the fill asks for it.
  // Afterwards kind() is None when the fill can show nothing (no image, no stops, a singular
  // matrix).
  // `cache`, when set, keeps resampled images between draws, and the steps of large gradients
  // over `extent` (the device pixels the shape can cover).
  void Setup(const FillStyle& fill, const Matrix& to_pixels, const ColorTransform& cx,
             const RGBA* solid, bool smooth_allowed, ScaledImageCache* cache = nullptr,
             const IntRect* extent = nullptr);
  void SetupSolid(RGBA color, const ColorTransform& cx);

  Kind kind() const { return kind_; }
  uint32_t color() const { return color_; }  // Solid: the premultiplied colour
  // Solid and Bitmap: every pixel it paints is opaque.
  bool opaque() const { return opaque_; }

  // Writes the paint of pixels (x, y) .. (x + n - 1, y), sampled at pixel centres. Every
  // pixel's value depends on its position alone, not on the run it is fetched in.
  void Fetch(int x, int y, int n, uint32_t* out) const;

 private:
  void FetchGradient(int x, int y, int n, uint32_t* out) const;
  // The gradient's step (0..255) at the centres of pixels (x, y) .. (x + n - 1, y).
  void GradientSteps(int x, int y, int n, uint8_t* out) const;
  void UseKeptSteps(ScaledImageCache& cache, const IntRect& extent);
  void FetchBitmap(int x, int y, int n, uint32_t* out) const;
  // Image samples at the centres of pixels (x, y) .. (x + n - 1, y), before the colour
  // transform: the nearest image pixel, or bilinear (the four image pixels whose centres
  // surround the sample point), along one image row when the map keeps rows level. u, v: the
  // first centre in image pixels.
  void SampleBitmap(int x, int y, int n, uint32_t* out) const;
  void SampleNearest(double u, double v, int n, uint32_t* out) const;
  void SampleBilinearAligned(double u, double v, int n, uint32_t* out) const;
  void SampleBilinear(double u, double v, int n, uint32_t* out) const;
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
  mutable std::vector<uint32_t> columns_;                  // scratch: image rows blended per column
  std::shared_ptr<const ScaledImageCache::Entry> cached_;  // resampled rows, or null
  std::shared_ptr<const ScaledImageCache::GradientSteps> steps_;  // kept steps, or null
  int origin_x_ = 0, origin_y_ = 0;  // whole-pixel origin of the cached image
};

}  // namespace ws::player::raster
