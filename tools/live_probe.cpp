// ws_live_probe: what scripts/bench-live cannot see from the shell.
//   ws_live_probe first-frame PROGRAM [ARGS...]
// starts PROGRAM on the display that $DISPLAY names, prints "pid N" at once and then
// "first_frame_ms T": the milliseconds from the start of PROGRAM to the first drawing on the
// screen that is neither the screen's previous contents nor plain white (a window's white
// background is not a frame). PROGRAM keeps running; the probe ends. Exit status 1 when no
// frame shows within 30 s or PROGRAM ends first.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Whether the screen inside `r` holds a pixel that is not white.
bool ShowsAFrame(Display* dpy, Window root, const XRectangle& r) {
  if (r.width == 0 || r.height == 0) return false;
  XImage* img = XGetImage(dpy, root, r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
  if (!img) return false;
  bool seen = false;
  const unsigned long white = (img->red_mask | img->green_mask | img->blue_mask);
  for (int y = 0; y < img->height && !seen; ++y)
    for (int x = 0; x < img->width && !seen; ++x)
      seen = (XGetPixel(img, x, y) & white) != white;
  XDestroyImage(img);
  return seen;
}

int FirstFrame(char** program) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "ws_live_probe: cannot open the display\n");
    return 2;
  }
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(dpy, &event_base, &error_base)) {
    std::fprintf(stderr, "ws_live_probe: the display has no DAMAGE extension\n");
    return 2;
  }
  const Window root = DefaultRootWindow(dpy);
  XDamageCreate(dpy, root, XDamageReportRawRectangles);
  // The server's clock at the start: the time stamp of a property change of our own. Damage
  // events carry the same clock, so a slow look at one event does not delay the next.
  const Window stamp = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(dpy, stamp, PropertyChangeMask);
  const Atom atom = XInternAtom(dpy, "WS_LIVE_PROBE", False);
  XChangeProperty(dpy, stamp, atom, XA_STRING, 8, PropModeReplace, nullptr, 0);
  Time server_start = 0;
  for (;;) {
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type == PropertyNotify && ev.xproperty.window == stamp) {
      server_start = ev.xproperty.time;
      break;
    }
  }

  const double start = NowMs();
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execvp(program[0], program);
    std::fprintf(stderr, "ws_live_probe: cannot start %s\n", program[0]);
    _exit(127);
  }
  std::printf("pid %d\n", static_cast<int>(pid));
  std::fflush(stdout);

  while (NowMs() - start < 30000) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "ws_live_probe: %s ended before its first frame\n", program[0]);
      return 1;
    }
    if (XPending(dpy) == 0) {
      pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
      poll(&pfd, 1, 50);
      continue;
    }
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type != event_base + XDamageNotify) continue;
    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
    if (ShowsAFrame(dpy, root, d.area)) {
      std::printf("first_frame_ms %lu\n", static_cast<unsigned long>(d.timestamp - server_start));
      return 0;
    }
  }
  std::fprintf(stderr, "ws_live_probe: no frame within 30 s\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "first-frame") == 0) return FirstFrame(argv + 2);
  std::fprintf(stderr, "usage: ws_live_probe first-frame PROGRAM [ARGS...]\n");
  return 2;
}
