// Puts the player's pixels on an X drawable, damaged rectangles only. Where the MIT
// shared-memory extension allows it, the player draws into a buffer of its own, and each frame's
// damaged rectangles are copied, converted to the visual's layout where it differs, into a ring
// of memory shared with the server, tightly packed one after another, and sent from there. The
// server reads a rectangle when it gets to its request: the ring is written over only once the
// server is known to have handled what was sent from it, which costs a round trip only when the
// ring comes round (every few seconds while just a second hand moves), not every frame. Without
// shared memory the image is sent over the connection, and the player draws straight into it
// when it has the player's pixel layout (32 bits in this machine's byte order, red, green and
// blue from the high byte down: the usual 24-bit visual).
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
  // set when they are new and hold nothing yet. Never waits for the server.
  gfx::FrameBuffer& Target(int width, int height, bool& fresh) {
    return Target(width, height, {0, 0, width, height}, 0, fresh);
  }
  // The same for a player that draws nothing but `beyond_rgb` (0xRRGGBB) outside `painted`
  // (a part of width x height): where the pixels go through the ring, it draws into a buffer
  // of that part alone, and Put shows the colour wherever a rectangle reaches beyond it.
  gfx::FrameBuffer& Target(int width, int height, const gfx::IntRect& painted, uint32_t beyond_rgb,
                           bool& fresh);
  // Makes the buffers for width x height (`painted` as Target takes it) ahead of the first
  // Target, while nothing else waits for the server (attaching shared memory takes a round
  // trip).
  void Prepare(int width, int height, const gfx::IntRect& painted) {
    unused_ = Reserve(width, height, painted) || unused_;
  }
  // Backs every page of the player's pixels with memory now, once, keeping what they hold: for
  // after the first frame, which touches only what it draws, so that later frames find their
  // pages ready rather than fault them in one by one. The server may be reading the image:
  // each page is written the byte it holds.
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
  // Round trips made to wait for the server before the ring is written over, since the start.
  uint64_t ring_waits() const { return ring_waits_; }

 private:
  // An image of width x height and the player's pixels of `painted` (all of it where they are
  // not sent through the ring), kept while both stay; true when they are new.
  bool Reserve(int width, int height, const gfx::IntRect& painted);
  // The part of `r` (of the target) that the player's pixels hold, sent; the rest filled.
  void PutOne(const gfx::IntRect& r, int x, int y, uint32_t back_rgb);
  void Release();
  // The player's pixels in `r` (of the target), copied into the ring and sent to the drawable
  // at (x, y) of it, in bands of rows that fit the ring.
  void PutThroughRing(const gfx::IntRect& r, int x, int y, uint32_t back_rgb);
  // Room for `bytes` at the ring's cursor; waits for the server when the ring comes round and
  // it may still be reading what was sent from it.
  char* RingRoom(size_t bytes);
  // The bytes of one row of `width` pixels as the server lays out a shared image.
  size_t RowBytes(int width) const;

  Display* dpy_;
  Drawable drawable_;
  Visual* visual_;
  int depth_;
  GC gc_;
  gfx::PixelMasks masks_;
  bool try_shm_ = false;
  bool shm_ = false;     // the image is a ring in shared memory
  bool direct_ = false;  // the player draws into the image
  bool unused_ = false;  // made by Prepare, and no Target has had it yet
  bool ready_ = false;   // ReadyImage has backed the pixels' pages
  XShmSegmentInfo shm_info_{};
  XImage* image_ = nullptr;  // over own_pixels_, or the ring's header, re-aimed at each piece
  std::unique_ptr<char[]> own_pixels_;  // the image's pixels when not shared
  Surface drawn_;                       // what the player draws when not direct
  gfx::FrameBuffer target_;
  int width_ = 0, height_ = 0;
  gfx::IntRect painted_;     // as Target was last given it
  uint32_t beyond_rgb_ = 0;  // shown where the player's pixels do not reach
  // The ring: its bytes, where the next piece goes, and the request that sent the last piece
  // (0: nothing sent since the server was last known to be done with it).
  size_t ring_bytes_ = 0, ring_at_ = 0;
  unsigned long ring_last_put_ = 0;
  uint64_t ring_waits_ = 0;
};

}  // namespace ws::platform::x11
