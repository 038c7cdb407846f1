#include "platform/x11/monitors.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace ws::platform::x11 {
namespace {

gfx::IntRect Area(int x, int y, int width, int height) {
  return {x, y, x + width, y + height};
}

// RandR 1.5's monitors: every active one, cloned outputs as one monitor.
bool RandrMonitors(Display* dpy, Window root, std::vector<Monitor>& out) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(dpy, &event_base, &error_base) || !XRRQueryVersion(dpy, &major, &minor) ||
      major < 1 || (major == 1 && minor < 5)) {
    return false;
  }
  int n = 0;
  XRRMonitorInfo* info = XRRGetMonitors(dpy, root, True, &n);
  if (!info) return false;
  for (int i = 0; i < n; ++i) {
    out.push_back(
        {Area(info[i].x, info[i].y, info[i].width, info[i].height), info[i].primary != 0});
  }
  XRRFreeMonitors(info);
  // An empty list counts as failure, which sends QueryMonitors on to Xinerama.
  return n > 0;
}

// Xinerama's screens (servers without RandR's monitors); the first is the primary one.
bool XineramaMonitors(Display* dpy, std::vector<Monitor>& out) {
  int event_base = 0, error_base = 0;
  if (!XineramaQueryExtension(dpy, &event_base, &error_base) || !XineramaIsActive(dpy)) {
    return false;
  }
  int n = 0;
  XineramaScreenInfo* info = XineramaQueryScreens(dpy, &n);
  if (!info) return false;
  for (int i = 0; i < n; ++i) {
    out.push_back({Area(info[i].x_org, info[i].y_org, info[i].width, info[i].height), i == 0});
  }
  XFree(info);
  return n > 0;
}

}  // namespace

MonitorLayout ArrangeMonitors(std::span<const Monitor> monitors, int screen_width,
                              int screen_height) {
  std::vector<Monitor> shown;
  for (const Monitor& m : monitors) {
    const gfx::IntRect area = gfx::Intersect(m.area, {0, 0, screen_width, screen_height});
    if (!area.Empty()) shown.push_back({area, m.primary});
  }
  MonitorLayout layout;
  if (shown.empty()) {
    layout.primary = {0, 0, screen_width, screen_height};
    return layout;
  }
  const auto primary =
      std::find_if(shown.begin(), shown.end(), [](const Monitor& m) { return m.primary; });
  const size_t primary_index = primary == shown.end() ? 0 : primary - shown.begin();
  layout.primary = shown[primary_index].area;
  for (size_t i = 0; i < shown.size(); ++i) {
    const gfx::IntRect& area = shown[i].area;
    if (i == primary_index || gfx::Contains(layout.primary, area)) continue;
    if (std::any_of(layout.others.begin(), layout.others.end(),
                    [&](const gfx::IntRect& kept) { return gfx::Contains(kept, area); })) {
      continue;
    }
    layout.others.push_back(area);
  }
  return layout;
}

MonitorLayout QueryMonitors(Display* dpy, int screen) {
  std::vector<Monitor> monitors;
  if (!RandrMonitors(dpy, RootWindow(dpy, screen), monitors)) {
    monitors.clear();
    // The result can be ignored: an empty list makes ArrangeMonitors fall back to the whole
    // screen.
    XineramaMonitors(dpy, monitors);
  }
  return ArrangeMonitors(monitors, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen));
}

MonitorWatch::MonitorWatch(Display* dpy, int screen) : dpy_(dpy), root_(RootWindow(dpy, screen)) {
  int error_base = 0;
  if (XRRQueryExtension(dpy, &randr_events_, &error_base)) {
    XRRSelectInput(dpy, root_,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  } else {
    randr_events_ = -1;
  }
  // The root window's size is the screen's: told by a configure event with or without RandR.
  XWindowAttributes attrs{};
  XGetWindowAttributes(dpy, root_, &attrs);
  XSelectInput(dpy, root_, attrs.your_event_mask | StructureNotifyMask);
}

bool MonitorWatch::Changed(XEvent& event) const {
  if (event.type == ConfigureNotify && event.xconfigure.window == root_) {
    XRRUpdateConfiguration(&event);
    return true;
  }
  if (randr_events_ < 0) return false;
  if (event.type == randr_events_ + RRScreenChangeNotify) {
    XRRUpdateConfiguration(&event);
    // Some servers (a nested one whose window was resized, a virtual machine's) change the
    // screen's size first and their outputs only when asked to look at them: asking now brings
    // the monitors up to date, or sends the notifications that do.
    if (XRRScreenResources* resources = XRRGetScreenResources(dpy_, root_)) {
      XRRFreeScreenResources(resources);
    }
    return true;
  }
  return event.type == randr_events_ + RRNotify;
}

}  // namespace ws::platform::x11
