// The monitors that show the X screen and which of them is the primary one. The full-screen
// mode lays the saver window out on the primary monitor as if it were the whole screen, and
// covers every other monitor with a plain window of its own.
#pragma once

#include <X11/Xlib.h>

#include <span>
#include <vector>

#include "gfx/frame_buffer.h"

namespace ws::platform::x11 {

// A monitor as the server lists it: its area in root-window pixels.
struct Monitor {
  gfx::IntRect area;
  bool primary = false;
};

struct MonitorLayout {
  gfx::IntRect primary;              // root-window pixels
  std::vector<gfx::IntRect> others;  // every other monitor, in the server's order
  friend bool operator==(const MonitorLayout&, const MonitorLayout&) = default;
};

// Each monitor is clipped to the screen (screen_width x screen_height) and dropped when nothing
// is left of it. The primary one is the first marked primary, else the first listed; an
// other monitor is dropped when the primary or an other monitor kept before it covers it
// already (outputs that show the same picture, say). Without any monitor the whole screen is
// the primary one.
MonitorLayout ArrangeMonitors(std::span<const Monitor> monitors, int screen_width,
                              int screen_height);

// The monitors of the display's `screen`: RandR's monitors where the server has them (RandR
// 1.5), else Xinerama's screens, else the whole screen as one monitor.
MonitorLayout QueryMonitors(Display* dpy, int screen);

// Changes of the screen's size and of its monitors. The watch asks the server to report them
// (RandR's notifications where the server has RandR; the root window's own size otherwise),
// and tells them among the events, keeping Xlib's idea of the screen's size up to date.
class MonitorWatch {
 public:
  MonitorWatch(Display* dpy, int screen);
  // Whether `event` says that the screen or its monitors may have changed.
  bool Changed(XEvent& event) const;

 private:
  Display* dpy_;
  Window root_;
  int randr_events_ = -1;  // RandR's first event code, -1 without RandR
};

}  // namespace ws::platform::x11
