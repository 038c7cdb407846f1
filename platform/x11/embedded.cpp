#include "platform/x11/embedded.h"

#include <X11/Xlib.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "platform/x11/connection.h"
#include "platform/x11/presenter.h"

namespace ws::platform::x11 {
namespace {

std::string WindowName(unsigned long window) {
  char name[32];
  std::snprintf(name, sizeof name, "0x%lx", window);
  return name;
}

// XScreenSaver may destroy the window before it sends SIGTERM: errors about a window or
// drawable mean that it has gone.
bool WindowGone(Connection& conn) {
  bool gone = false;
  // Takes every queued error, since one about the window may stand behind others; those with other
  // codes are dropped.
  while (const std::optional<XErrorSeen> e = conn.TakeError()) {
    if (e->code == BadWindow || e->code == BadDrawable) gone = true;
  }
  return gone;
}

}  // namespace

int RunEmbedded(std::optional<unsigned long> target, Hack& hack) {
  Connection conn({SIGTERM, SIGINT, SIGHUP});
  Display* dpy = conn.display();
  const Window window = target ? *target : conn.root();

  XWindowAttributes attr{};
  if (!XGetWindowAttributes(dpy, window, &attr) || WindowGone(conn)) {
    throw X11Error("no window " + WindowName(window) + " on the display");
  }
  if (attr.visual->c_class != TrueColor) {
    throw X11Error("window " + WindowName(window) + ": only true-colour visuals are supported");
  }
  // Only structure and exposure: input is XScreenSaver's.
  XSelectInput(dpy, window, StructureNotifyMask | ExposureMask);
  Presenter presenter(dpy, window, attr.visual, attr.depth);

  int width = std::max(attr.width, 1), height = std::max(attr.height, 1);
  hack.Reshape(width, height);
  bool gone = false;
  bool present_all = true;
  std::vector<gfx::IntRect> dirty;
  const auto handle = [&](XEvent& ev) {
    if (ev.type == ConfigureNotify && ev.xconfigure.window == window) {
      if (ev.xconfigure.width != width || ev.xconfigure.height != height) {
        width = std::max(ev.xconfigure.width, 1);
        height = std::max(ev.xconfigure.height, 1);
        hack.Reshape(width, height);
      }
    } else if (ev.type == Expose) {
      present_all = true;
    } else if (ev.type == DestroyNotify && ev.xdestroywindow.window == window) {
      gone = true;
    }
  };

  for (;;) {
    conn.Drain(handle);
    if (conn.stop_requested() || gone || WindowGone(conn)) break;
    hack.Advance(MonotonicMs());
    dirty.clear();
    bool fresh = false;
    // The hack's pixels hold only what it paints other than its background colour, where it
    // says so; the server fills in the rest.
    const gfx::IntRect whole{0, 0, width, height};
    const std::optional<uint32_t> back = hack.BackgroundRgb();
    gfx::FrameBuffer& image = presenter.Target(
        width, height, LentPart(whole, back, hack.PaintedArea()), back.value_or(0), fresh);
    hack.Draw(image, fresh, dirty);
    if (present_all) dirty.assign(1, gfx::IntRect{0, 0, width, height});
    present_all = false;
    presenter.Put(dirty, 0, 0, width, height, 0x000000);
    conn.Wait(hack.NextDeadline());
  }
  return 0;
}

}  // namespace ws::platform::x11
