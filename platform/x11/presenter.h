// Puts the player's pixels on an X drawable, damaged rectangles only. The player draws straight
// into the image that is sent when that image has the player's pixel layout (32 bits in this
// machine's byte order, red, green and blue from the high byte down: the usual 24-bit visual);
// for any other layout it draws into a buffer whose damaged rectangles are converted into the
// image before they are sent. The image lives in memory shared with the server when the MIT
// shared-memory extension allows it and is sent over the connection otherwise.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <span>

#include "gfx/frame_buffer.h"
#include "gfx/pixel_convert.h"
#include "platform/surface.h"

namespace ws::platform::x11 {

class Presenter {
 public:
  // `visual` and `depth` are the drawable's; the visual must be true colour.
  Presenter(Display* dpy, Drawable drawable, Visual* visual, int depth);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // The pixels the player draws into, width x height, kept while the size stays. `fresh` is
  // set when they are new and hold nothing yet. Waits, when the last image went through shared
  // memory, until the server has read it.
  gfx::FrameBuffer& Target(int width, int height, bool& fresh);
  // Makes the image for width x height ahead of the first Target, while nothing else waits
  // for the server (attaching shared memory takes a round trip).
  void Prepare(int width, int height) { unused_ = Reserve(width, height) || unused_; }
  // Backs every page of the image with memory now, once, keeping what it holds: for after the
  // first frame, which touches only what it draws, so that later frames find their pages
  // ready rather than fault them in one by one. The server may be reading the image: each
  // page is written the byte it holds.
  void ReadyImage();

  // Sends `rects` (coordinates of the target) to the drawable at (x + r.x0, y + r.y0), clipped
  // to the target and to the clip_width x clip_height area at (x, y). Where the image's layout
  // is not the player's, pixels that are not opaque are laid over `back_rgb` (0xRRGGBB).
  void Put(std::span<const gfx::IntRect> rects, int x, int y, int clip_width, int clip_height,
           uint32_t back_rgb);

  // Fills width x height at (x, y) of the drawable with `rgb` (0xRRGGBB), on the server: no
  // pixels are sent.
  void Fill(int x, int y, int width, int height, uint32_t rgb);

  // A colour (0xRRGGBB) as a pixel value of the visual.
  unsigned long Pixel(uint32_t rgb) const { return gfx::PackRgb(rgb, masks_); }

  bool shared_memory() const { return shm_; }
  // Whether the player draws into the image that is sent.
  bool direct() const { return direct_; }

 private:
  // An image of width x height, kept while the size stays; true when it is new.
  bool Reserve(int width, int height);
  void Release();

  Display* dpy_;
  Drawable drawable_;
  Visual* visual_;
  int depth_;
  GC gc_;
  gfx::PixelMasks masks_;
  bool try_shm_ = false;
  bool shm_ = false;            // the current image lives in shared memory
  bool shm_in_flight_ = false;  // the server may still be reading it
  bool direct_ = false;         // the player draws into the image
  bool unused_ = false;         // made by Prepare, and no Target has had it yet
  bool ready_ = false;          // ReadyImage has backed the image's pages
  XShmSegmentInfo shm_info_{};
  XImage* image_ = nullptr;
  std::unique_ptr<char[]> own_pixels_;  // the image's pixels when not shared
  Surface converted_;                   // what the player draws when not direct
  gfx::FrameBuffer target_;
  int width_ = 0, height_ = 0;
};

}  // namespace ws::platform::x11
