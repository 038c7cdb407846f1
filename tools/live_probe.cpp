// ws_live_probe: what scripts/bench-live cannot see from the shell.
//   ws_live_probe first-frame PROGRAM [ARGS...]
// starts PROGRAM on the display that $DISPLAY names, prints "pid N" at once and then
// "first_frame_ms T": the milliseconds from the start of PROGRAM to the first drawing on the
// screen that is neither the screen's previous contents nor plain white (a window's white
// background is not a frame). PROGRAM keeps running; the probe ends. Exit status 1 when no
// frame shows within 30 s or PROGRAM ends first.
// Before PROGRAM starts, the probe has the server draw its whole screen once, as a desktop has
// long done before any screen saver starts: a server that has just started (Xvfb, which forks
// its keymap compiler after drawing its screen) pays for the first write to every page of its
// screen, about 30 ms at 1920x1080 on a slow virtual machine, and would charge it to PROGRAM.
//   ws_live_probe first-frame-fresh PROGRAM [ARGS...]
// the same without that drawing: the first frame on a server that has drawn nothing since it
// started, that cost included.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int kNativeByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Reads parts of the screen. Through shared memory where the server has it, with the segment
// touched on both sides before the program starts: the probe's own reading then costs the
// server a copy, not the first touch of fresh pages, and delays the program's drawing less.
class ScreenReader {
 public:
  ScreenReader(Display* dpy, Window root) : dpy_(dpy), root_(root) {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, root, &a);
    width_ = a.width;
    height_ = a.height;
    if (!XShmQueryExtension(dpy)) return;
    XImage* probe =
        XShmCreateImage(dpy, a.visual, static_cast<unsigned>(a.depth), ZPixmap, nullptr, &shm_,
                        static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    if (!probe) return;
    const size_t bytes = static_cast<size_t>(probe->bytes_per_line) * static_cast<size_t>(height_);
    shm_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* at = shm_.shmid >= 0 ? shmat(shm_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
    if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1)) {
      XDestroyImage(probe);
      return;
    }
    shm_.shmaddr = probe->data = static_cast<char*>(at);
    shm_.readOnly = False;
    if (!XShmAttach(dpy, &shm_)) {
      probe->data = nullptr;
      XDestroyImage(probe);
      shmdt(at);
      return;
    }
    visual_ = a.visual;
    depth_ = a.depth;
    XShmGetImage(dpy, root, probe, 0, 0, AllPlanes);  // both sides touch every page
    probe->data = nullptr;
    XDestroyImage(probe);
    shared_ = true;
  }

  // Whether the screen inside `r` holds a pixel that is not white.
  bool ShowsAFrame(const XRectangle& r) {
    const int x0 = std::max<int>(r.x, 0), y0 = std::max<int>(r.y, 0);
    const int x1 = std::min(r.x + r.width, width_), y1 = std::min(r.y + r.height, height_);
    if (x1 <= x0 || y1 <= y0) return false;
    const auto w = static_cast<unsigned>(x1 - x0), h = static_cast<unsigned>(y1 - y0);
    XImage* img = nullptr;
    if (shared_) {
      img = XShmCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, shm_.shmaddr,
                            &shm_, w, h);
      if (img && !XShmGetImage(dpy_, root_, img, x0, y0, AllPlanes)) {
        img->data = nullptr;
        XDestroyImage(img);
        img = nullptr;
      }
    } else {
      img = XGetImage(dpy_, root_, x0, y0, w, h, AllPlanes, ZPixmap);
    }
    if (!img) return false;
    bool seen = false;
    const unsigned long white = (img->red_mask | img->green_mask | img->blue_mask);
    if (img->bits_per_pixel == 32 && img->byte_order == kNativeByteOrder) {
      // The usual layout, read word by word: a look at a whole screen of white costs the
      // processors that the program and the server share a millisecond, not tens.
      const auto mask = static_cast<uint32_t>(white);
      for (int y = 0; y < img->height && !seen; ++y) {
        const char* row = img->data + static_cast<ptrdiff_t>(y) * img->bytes_per_line;
        for (int x = 0; x < img->width && !seen; ++x) {
          uint32_t v = 0;
          std::memcpy(&v, row + 4 * static_cast<ptrdiff_t>(x), 4);
          seen = (v & mask) != mask;
        }
      }
    } else {
      for (int y = 0; y < img->height && !seen; ++y)
        for (int x = 0; x < img->width && !seen; ++x)
          seen = (XGetPixel(img, x, y) & white) != white;
    }
    if (shared_) img->data = nullptr;  // the segment is not Xlib's to free
    XDestroyImage(img);
    return seen;
  }

 private:
  Display* dpy_;
  Window root_;
  int width_ = 0, height_ = 0;
  bool shared_ = false;
  XShmSegmentInfo shm_{};
  Visual* visual_ = nullptr;
  int depth_ = 0;
};

// Maps a window over the whole screen and takes it away again: the server paints the window's
// background, then the root's where the window was, on every pixel.
void DrawWholeScreenOnce(Display* dpy, Window root) {
  XWindowAttributes a{};
  XGetWindowAttributes(dpy, root, &a);
  XSetWindowAttributes set{};
  set.override_redirect = True;
  set.background_pixel = BlackPixel(dpy, DefaultScreen(dpy));
  const Window cover = XCreateWindow(
      dpy, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), 0,
      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &set);
  XMapRaised(dpy, cover);
  XSync(dpy, False);
  XDestroyWindow(dpy, cover);
  XSync(dpy, False);
}

int FirstFrame(char** program, bool draw_screen_first) {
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
  if (draw_screen_first) DrawWholeScreenOnce(dpy, root);
  ScreenReader reader(dpy, root);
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
    if (reader.ShowsAFrame(d.area)) {
      std::printf("first_frame_ms %lu\n", static_cast<unsigned long>(d.timestamp - server_start));
      return 0;
    }
  }
  std::fprintf(stderr, "ws_live_probe: no frame within 30 s\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "first-frame") == 0) return FirstFrame(argv + 2, true);
  if (argc >= 3 && std::strcmp(argv[1], "first-frame-fresh") == 0)
    return FirstFrame(argv + 2, false);
  std::fprintf(stderr, "usage: ws_live_probe first-frame[-fresh] PROGRAM [ARGS...]\n");
  return 2;
}
