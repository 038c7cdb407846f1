// Engine-internal header.
// The image cache: bitmaps resampled for one placement, kept between draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/model/model.h"
#include "player/pixels.h"
#include "player/raster/resample.h"

namespace ws::player::raster {

// Images resampled once for a scale and sub-pixel position that keeps coming back. A
// bitmap drawn again at the same scale, moved by whole pixels only (a photo that stays put
// from frame to frame), then copies rows instead of filtering again. An image enlarged with
// the sharper filter is resampled when first seen, so that every frame shows the same
// picture; one sampled bilinearly is kept only when the same placement is seen a second time
// (its direct samples are the same within a level), so that a picture zoomed frame by frame
// does not fill the cache.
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
  // Lets go of images whose source is gone or no longer holds its pixels (the engine lets go
  // of the decoded pixels of what it no longer shows).
  void ForgetReleased();
  // Makes room for `pixels` more, dropping the least recently used images.
  void Reserve(size_t pixels);
  void Account(size_t pixels) { total_ += pixels; }
  // Gives `pixels` room for n pixels (contents unspecified), in the memory of the last image
  // let go of when it is large enough: the photographs take turns at one size, and fresh
  // memory costs a page fault every 4 KB. Call Reserve(n) first.
  void Allocate(std::vector<uint32_t>& pixels, size_t n);

  // The step (0..255) of a large gradient at every pixel of one placement, kept like the
  // images (the vignette over a photograph, which never moves relative to it): made on the
  // second sighting and let go of when it has not been used for kStepFrames frames. Any
  // colours and colour transform read their steps through it.
  struct GradientSteps {
    int kind = 0;      // the paint's kind
    double m[6] = {};  // device pixel -> gradient square, exactly
    bool seen = false;
    int x0 = 0, y0 = 0, width = 0, height = 0;  // device pixels
    std::vector<uint8_t> steps;                 // empty until made
    uint64_t used_frame = 0;
  };
  static constexpr size_t kStepBudgetBytes = size_t{16} << 20;
  static constexpr size_t kMaxSteps = 16;
  static constexpr int64_t kMinStepPixels = 1 << 16;  // smaller gradients are cheap to paint
  static constexpr uint64_t kStepFrames = 64;
  std::shared_ptr<GradientSteps> FindSteps(int kind, const double (&m)[6], const IntRect& extent);
  // Makes room for `bytes` more of steps; false when there cannot be room.
  bool ReserveSteps(size_t bytes);
  // Counts a frame, for the steps' ageing.
  void NewFrame();

  // The filter for pictures shown larger than they are stored.
  UpscaleFilter upscale() const { return upscale_; }
  void set_upscale(UpscaleFilter filter) { upscale_ = filter; }
  // While set, a placement is resampled when first seen: what is drawn is kept.
  bool lasting() const { return lasting_; }
  void set_lasting(bool lasting) { lasting_ = lasting; }

 private:
  void Keep(std::vector<uint32_t>& pixels);

  std::vector<std::shared_ptr<Entry>> entries_;
  size_t total_ = 0;
  std::vector<uint32_t> spare_;  // counts in the budget like the entries
  uint64_t clock_ = 0;
  UpscaleFilter upscale_ = UpscaleFilter::CatmullRom;
  bool lasting_ = false;
  std::vector<std::shared_ptr<GradientSteps>> steps_;
  uint64_t frame_ = 0;
};

}  // namespace ws::player::raster
