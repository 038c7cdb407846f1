#include "platform/x11/presenter.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>

#include "platform/x11/connection.h"

namespace ws::platform::x11 {
namespace {

constexpr int kNativeByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

}  // namespace

Presenter::Presenter(Display* dpy, Drawable drawable, Visual* visual, int depth)
    : dpy_(dpy), drawable_(drawable), visual_(visual), depth_(depth) {
  masks_ = {static_cast<uint32_t>(visual->red_mask), static_cast<uint32_t>(visual->green_mask),
            static_cast<uint32_t>(visual->blue_mask)};
  XGCValues values{};
  values.graphics_exposures = False;
  gc_ = XCreateGC(dpy_, drawable_, GCGraphicsExposures, &values);
  // The server must be able to see this process's memory: a local display only.
  try_shm_ = XShmQueryExtension(dpy_) == True;
}

Presenter::~Presenter() {
  Release();
  XFreeGC(dpy_, gc_);
}

void Presenter::Release() {
  if (!image_) return;
  if (shm_) {
    XShmDetach(dpy_, &shm_info_);
    XSync(dpy_, False);  // the server lets go of the segment before it goes
    shmdt(shm_info_.shmaddr);
    shm_ = false;
    ring_bytes_ = ring_at_ = 0;
    ring_last_put_ = 0;
  }
  image_->data = nullptr;  // the pixels are not Xlib's to free
  XDestroyImage(image_);
  image_ = nullptr;
  own_pixels_.reset();
  drawn_.Reserve(0, 0);
  target_ = {};
  direct_ = false;
  ready_ = false;
  width_ = height_ = 0;
}

bool Presenter::Reserve(int width, int height, const gfx::IntRect& painted) {
  if (image_ && width == width_ && height == height_ && painted == painted_) return false;
  Release();
  painted_ = painted;
  // What the player's pixels hold: where they go through the ring, the part it paints.
  const gfx::IntRect whole{0, 0, width, height};
  const gfx::IntRect part =
      gfx::Intersect(painted, whole).Empty() ? whole : gfx::Intersect(painted, whole);
  const auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
  if (try_shm_) {
    // The ring's header: its size is set anew for each piece sent from the ring.
    image_ = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                             &shm_info_, 1, 1);
    if (image_) {
      // An eighth of a frame, a megabyte at least: a second hand's move is a few tens of
      // kilobytes, the largest frame of a change of watch a few hundred.
      const size_t frame_bytes =
          static_cast<size_t>(RowBytes(part.Width())) * static_cast<size_t>(part.Height());
      ring_bytes_ = (std::max<size_t>(size_t{1} << 20, frame_bytes / 8) + 4095) & ~size_t{4095};
      shm_info_.shmid = shmget(IPC_PRIVATE, ring_bytes_, IPC_CREAT | 0600);
      void* at = shm_info_.shmid >= 0 ? shmat(shm_info_.shmid, nullptr, 0) : nullptr;
      bool attached = false;
      if (at != nullptr && at != reinterpret_cast<void*>(-1)) {
        shm_info_.shmaddr = image_->data = static_cast<char*>(at);
        shm_info_.readOnly = False;
        ErrorTrap trap(dpy_);
        attached = XShmAttach(dpy_, &shm_info_) && trap.Finish() == 0;
        if (!attached) shmdt(at);
      }
      // The segment goes when both sides have let go of it.
      if (shm_info_.shmid >= 0) shmctl(shm_info_.shmid, IPC_RMID, nullptr);
      if (attached) {
        shm_ = true;
        ring_at_ = 0;
        ring_last_put_ = 0;
      } else {
        // A display on another machine, or no shared memory: send the pixels instead, from now
        // on.
        try_shm_ = false;
        ring_bytes_ = 0;
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
      }
    }
  }
  if (!image_) {
    image_ = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr, w, h,
                          32, 0);
    if (!image_)
      throw X11Error("cannot make an image of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels");
    // Pixels are written in this machine's byte order; Xlib reorders them for the server.
    image_->byte_order = kNativeByteOrder;
    // Not written here: the first full redraw is the first touch of these pages.
    own_pixels_ =
        std::make_unique_for_overwrite<char[]>(static_cast<size_t>(image_->bytes_per_line) * h);
    image_->data = own_pixels_.get();
  }
  width_ = width;
  height_ = height;
  direct_ = !shm_ && image_->bits_per_pixel == 32 && image_->byte_order == kNativeByteOrder &&
            masks_.red == 0x00ff0000 && masks_.green == 0x0000ff00 && masks_.blue == 0x000000ff;
  if (direct_) {
    // The player's opaque 0xFFRRGGBB is the visual's pixel; the byte above the colour is
    // padding to a 24-bit visual and full opacity to a 32-bit one.
    target_ = {reinterpret_cast<uint32_t*>(image_->data), width, height,
               image_->bytes_per_line / 4};
  } else {
    // Not touched here: the first frame, drawn over a fill of the player's background colour,
    // touches only the pages it draws; ReadyImage backs the others after it.
    drawn_.Reserve(shm_ ? part : whole);
    target_ = drawn_.frame();
  }
  return true;
}

size_t Presenter::RowBytes(int width) const {
  const auto bits = static_cast<size_t>(width) * static_cast<size_t>(image_->bits_per_pixel);
  const auto pad = static_cast<size_t>(image_->bitmap_pad > 0 ? image_->bitmap_pad : 32);
  return (bits + pad - 1) / pad * (pad / 8);
}

gfx::FrameBuffer& Presenter::Target(int width, int height, const gfx::IntRect& painted,
                                    uint32_t beyond_rgb, bool& fresh) {
  fresh = Reserve(width, height, painted) || unused_;
  unused_ = false;
  beyond_rgb_ = beyond_rgb;
  return target_;
}

void Presenter::ReadyImage() {
  if (!image_ || ready_) return;
  ready_ = true;
  ReadyPages(target_.pixels,
             static_cast<size_t>(target_.stride) * 4 * static_cast<size_t>(target_.height));
  if (shm_) ReadyPages(shm_info_.shmaddr, ring_bytes_);
}

void Presenter::Fill(int x, int y, int width, int height, uint32_t rgb) {
  if (width <= 0 || height <= 0) return;
  XSetForeground(dpy_, gc_, Pixel(rgb));
  XFillRectangle(dpy_, drawable_, gc_, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
}

char* Presenter::RingRoom(size_t bytes) {
  if (ring_at_ + bytes > ring_bytes_) {
    // Round again, over what was sent on the last lap: the server must be done with it. It is
    // known to be when it has answered or reported anything since the last piece was sent.
    if (ring_last_put_ != 0 && LastKnownRequestProcessed(dpy_) < ring_last_put_) {
      XSync(dpy_, False);
      ++ring_waits_;
    }
    ring_last_put_ = 0;
    ring_at_ = 0;
  }
  char* at = shm_info_.shmaddr + ring_at_;
  ring_at_ += (bytes + 63) & ~size_t{63};  // each piece on a cache line of its own
  return at;
}

void Presenter::PutThroughRing(const gfx::IntRect& r, int x, int y, uint32_t back_rgb) {
  const int w = r.Width();
  const size_t row = RowBytes(w);
  const int most_rows = static_cast<int>(std::max<size_t>(1, ring_bytes_ / row));
  const bool copy32 = image_->bits_per_pixel == 32 && image_->byte_order == kNativeByteOrder;
  for (int y0 = r.y0; y0 < r.y1; y0 += most_rows) {
    const int y1 = std::min(r.y1, y0 + most_rows), h = y1 - y0;
    char* at = RingRoom(row * static_cast<size_t>(h));
    image_->width = w;
    image_->height = h;
    image_->bytes_per_line = static_cast<int>(row);
    image_->data = at;
    if (copy32) {
      gfx::CopyPixels(target_, {r.x0, y0, r.x1, y1}, reinterpret_cast<uint32_t*>(at), w, h,
                      static_cast<int>(row / 4), -r.x0, -y0, masks_, back_rgb);
    } else {
      // Any other pixel format: one pixel at a time.
      for (int py = y0; py < y1; ++py) {
        const uint32_t* src =
            target_.pixels + static_cast<ptrdiff_t>(py - target_.y0) * target_.stride;
        for (int px = r.x0; px < r.x1; ++px) {
          XPutPixel(image_, px - r.x0, py - y0,
                    gfx::PackRgb(gfx::OverBackground(src[px - target_.x0], back_rgb), masks_));
        }
      }
    }
    ring_last_put_ = NextRequest(dpy_);
    XShmPutImage(dpy_, drawable_, gc_, image_, 0, 0, x + r.x0, y + y0, static_cast<unsigned>(w),
                 static_cast<unsigned>(h), False);
  }
}

void Presenter::Put(std::span<const gfx::IntRect> rects, int x, int y, int clip_width,
                    int clip_height, uint32_t back_rgb) {
  if (!image_ || rects.empty()) return;
  for (const gfx::IntRect& r : rects) {
    const gfx::IntRect c =
        gfx::Intersect(r, {0, 0, std::min(width_, clip_width), std::min(height_, clip_height)});
    if (c.Empty()) continue;
    const gfx::IntRect held = gfx::Bounds(target_);
    PutOne(gfx::Intersect(c, held), x, y, back_rgb);
    gfx::ForEachPartOutside(c, held, [&](const gfx::IntRect& part) {
      Fill(x + part.x0, y + part.y0, part.Width(), part.Height(), beyond_rgb_);
    });
  }
}

void Presenter::PutOne(const gfx::IntRect& c, int x, int y, uint32_t back_rgb) {
  if (c.Empty()) return;
  if (shm_) {
    PutThroughRing(c, x, y, back_rgb);
    return;
  }
  // Without the ring the player's pixels hold the whole image, from its corner.
  const bool copy32 = image_->bits_per_pixel == 32 && image_->byte_order == kNativeByteOrder;
  const int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
  if (direct_) {
    // Drawn in place.
  } else if (copy32) {
    gfx::CopyPixels(target_, {x0, y0, x1, y1}, reinterpret_cast<uint32_t*>(image_->data), width_,
                    height_, image_->bytes_per_line / 4, 0, 0, masks_, back_rgb);
  } else {
    // Any other pixel format: one pixel at a time.
    for (int py = y0; py < y1; ++py) {
      const uint32_t* row = target_.pixels + static_cast<ptrdiff_t>(py) * target_.stride;
      for (int px = x0; px < x1; ++px) {
        XPutPixel(image_, px, py, gfx::PackRgb(gfx::OverBackground(row[px], back_rgb), masks_));
      }
    }
  }
  XPutImage(dpy_, drawable_, gc_, image_, x0, y0, x + x0, y + y0, static_cast<unsigned>(x1 - x0),
            static_cast<unsigned>(y1 - y0));
}

}  // namespace ws::platform::x11
