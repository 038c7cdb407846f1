// Puts the player's pixels on an X drawable, damaged rectangles only: converted from the
// engine's premultiplied 0xAARRGGBB into the visual's layout in an image of the buffer's size,
// which lives in memory shared with the server when the MIT shared-memory extension allows it
// and is sent over the connection otherwise.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/pixel_convert.h"
#include "player/frame_buffer.h"

namespace ws::platform::x11 {

class Presenter {
 public:
  // `visual` and `depth` are the drawable's; the visual must be true colour.
  Presenter(Display* dpy, Drawable drawable, Visual* visual, int depth);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Copies `rects` (coordinates of `fb`) to the drawable at (x + r.x0, y + r.y0), clipped to
  // `fb` and to the clip_width x clip_height area at (x, y). Pixels that are not opaque are
  // laid over `back_rgb` (0xRRGGBB).
  void Put(const player::FrameBuffer& fb, std::span<const player::IntRect> rects, int x, int y,
           int clip_width, int clip_height, uint32_t back_rgb);

  // A colour (0xRRGGBB) as a pixel value of the visual.
  unsigned long Pixel(uint32_t rgb) const { return PackRgb(rgb, masks_); }

  bool shared_memory() const { return shm_; }

 private:
  // An image of width x height, kept while the size stays.
  void Reserve(int width, int height);
  void Release();

  Display* dpy_;
  Drawable drawable_;
  Visual* visual_;
  int depth_;
  GC gc_;
  PixelMasks masks_;
  bool try_shm_ = false;
  bool shm_ = false;            // the current image lives in shared memory
  bool shm_in_flight_ = false;  // the server may still be reading it
  XShmSegmentInfo shm_info_{};
  XImage* image_ = nullptr;
  std::vector<char> own_pixels_;  // the image's pixels when not shared
  int width_ = 0, height_ = 0;
};

}  // namespace ws::platform::x11
