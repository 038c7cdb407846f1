// The X11 presenter on a real server: frames of rectangles drawn into its target and sent,
// enough of them for the shared-memory ring to come round several times, then the window read
// back and compared with what was drawn, pixel for pixel. With PAINTED (X0,Y0,X1,Y1) the
// player paints only that part: the target holds it alone, and beyond it every rectangle shows
// the colour of its frame, a new one each frame.
//   presenter_probe WxH FRAMES [PAINTED]
// prints "match BYTES WAITS SHM HELD_PIXELS" or "differ X Y GOT WANTED"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/x11/presenter.h"

namespace {

uint32_t g_seed = 12345;
int Next(int below) {
  g_seed = g_seed * 1103515245u + 12345u;
  return static_cast<int>((g_seed >> 8) % static_cast<uint32_t>(below));
}

}  // namespace

int main(int argc, char** argv) {
  int w = 0, h = 0, frames = 0;
  if (argc < 3 || argc > 4 || std::sscanf(argv[1], "%dx%d", &w, &h) != 2 ||
      (frames = std::atoi(argv[2])) < 1)
    return 2;
  ws::gfx::IntRect painted{0, 0, w, h};
  if (argc == 4 &&
      std::sscanf(argv[3], "%d,%d,%d,%d", &painted.x0, &painted.y0, &painted.x1, &painted.y1) != 4)
    return 2;
  // What each pixel beyond the painted part should show.
  std::vector<uint32_t> beyond(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 2;
  const int screen = DefaultScreen(dpy);
  const Window win =
      XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), 0, 0, 0);
  XSetWindowAttributes attr{};
  attr.override_redirect = True;
  attr.backing_store = Always;
  XChangeWindowAttributes(dpy, win, CWOverrideRedirect | CWBackingStore, &attr);
  XMapRaised(dpy, win);
  XSync(dpy, False);
  ws::platform::x11::Presenter presenter(dpy, win, DefaultVisual(dpy, screen),
                                         DefaultDepth(dpy, screen));
  bool fresh = false;
  uint64_t sent = 0;
  for (int f = 0; f < frames; ++f) {
    const uint32_t colour = static_cast<uint32_t>(Next(1 << 24));
    ws::gfx::FrameBuffer& fb = presenter.Target(w, h, painted, colour, fresh);
    const ws::gfx::IntRect held = ws::gfx::Bounds(fb);
    std::vector<ws::gfx::IntRect> dirty;
    if (fresh) dirty.push_back({0, 0, w, h});
    // A few rectangles a frame, most small, now and then one as large as a tenth of the view.
    for (int k = 1 + Next(4); k > 0; --k) {
      const int rw = 1 + (Next(10) == 0 ? Next(w) : Next(w / 8 + 1));
      const int rh = 1 + (Next(10) == 0 ? Next(h) : Next(h / 8 + 1));
      const int x = Next(w - rw + 1), y = Next(h - rh + 1);
      dirty.push_back({x, y, x + rw, y + rh});
    }
    for (const ws::gfx::IntRect& r : dirty) {
      for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
          if (ws::gfx::Contains(held, static_cast<float>(x), static_cast<float>(y))) {
            fb.pixels[static_cast<size_t>(y - fb.y0) * static_cast<size_t>(fb.stride) +
                      static_cast<size_t>(x - fb.x0)] =
                0xff000000u | static_cast<uint32_t>(Next(1 << 24));
          } else {
            beyond[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                colour;
          }
        }
      }
      sent += static_cast<uint64_t>(r.Width()) * static_cast<uint64_t>(r.Height()) * 4;
    }
    presenter.Put(dirty, 0, 0, w, h, 0xffffff);
    XFlush(dpy);
  }
  XSync(dpy, False);
  XImage* got = XGetImage(dpy, win, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                          AllPlanes, ZPixmap);
  if (!got) return 2;
  bool dummy = false;
  const ws::gfx::FrameBuffer& fb = presenter.Target(w, h, painted, 0, dummy);
  const ws::gfx::IntRect held = ws::gfx::Bounds(fb);
  const Visual* v = DefaultVisual(dpy, screen);
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    int bits = 0;
    for (unsigned long m = mask; m & 1; m >>= 1) ++bits;
    const unsigned long value = (pixel >> shift) & mask;
    return static_cast<int>(value >> (bits > 8 ? bits - 8 : 0)) << (bits < 8 ? 8 - bits : 0);
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(got, x, y);
      const bool in = ws::gfx::Contains(held, static_cast<float>(x), static_cast<float>(y));
      const uint32_t want =
          in ? fb.pixels[static_cast<size_t>(y - fb.y0) * static_cast<size_t>(fb.stride) +
                         static_cast<size_t>(x - fb.x0)]
             : beyond[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      const int r = channel(p, v->red_mask), g = channel(p, v->green_mask),
                b = channel(p, v->blue_mask);
      // What the visual keeps of each channel: its top bits.
      const auto keep = [](unsigned long mask) {
        int bits = 0;
        for (; mask; mask >>= 1) bits += static_cast<int>(mask & 1);
        return 0xff & (0xff << (8 - (bits < 8 ? bits : 8)));
      };
      const int wr = (want >> 16) & keep(v->red_mask), wg = (want >> 8) & keep(v->green_mask),
                wb = want & keep(v->blue_mask);
      if (r != wr || g != wg || b != wb) {
        std::printf("differ %d %d %02x%02x%02x %02x%02x%02x\n", x, y, r, g, b, wr, wg, wb);
        return 1;
      }
    }
  }
  std::printf("match %llu %llu %d %lld\n", static_cast<unsigned long long>(sent),
              static_cast<unsigned long long>(presenter.ring_waits()),
              presenter.shared_memory() ? 1 : 0, static_cast<long long>(held.Area()));
  return 0;
}
