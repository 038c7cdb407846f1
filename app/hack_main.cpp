// watchsaver-hack: the watch movie as an XScreenSaver hack. It draws into the window that
// XScreenSaver hands it (-root with XSCREENSAVER_WINDOW, or -window-id ID), never opens a
// window of its own, follows that window's size, takes no input and runs until SIGTERM.
//
// The saver window's logic (the activity watch) is XScreenSaver's business here: the hack
// plays the movie, steps it at its frame rate and sets the watches' hands every 100 ms.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/hack_args.h"
#include "clock/update_clocks.h"
#include "movie/automation.h"
#include "platform/local_clock.h"
#include "platform/pixel_convert.h"
#include "platform/platform.h"
#include "player/player.h"
#include "player/raster/painter.h"
#include "saver/saver_program.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kClockPeriod = std::chrono::milliseconds(100);

volatile std::sig_atomic_t g_stop = 0;
bool g_window_gone = false;

void OnSignal(int) {
  g_stop = 1;
}

// XScreenSaver may destroy the window before it sends SIGTERM: errors about it are expected.
int OnXError(Display*, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable) g_window_gone = true;
  return 0;
}

int OnXIOError(Display*) {
  std::fprintf(stderr, "watchsaver-hack: lost the connection to the X server\n");
  std::fflush(stderr);
  std::_Exit(g_stop ? 0 : 1);
}

// The player's go-to-frame, reached the way the clock driver calls it.
class PlayerAutomation final : public ws::movie::Automation {
 public:
  explicit PlayerAutomation(ws::player::Player& player) : player_(player) {}
  ws::movie::Variant Invoke(int32_t dispid, std::span<const ws::movie::Variant> args) override {
    if (dispid != ws::movie::kDispidTGotoFrame) {
      throw std::invalid_argument("the hack's player takes only TGotoFrame(path, index)");
    }
    const ws::movie::TGotoFrameArgs a = ws::movie::UnpackTGotoFrame(args);
    player_.GotoFrame(a.target, a.frame);
    return {};
  }

 private:
  ws::player::Player& player_;
};

// The window's pixels as the player draws them, and the same pixels in the visual's layout.
class Surface {
 public:
  Surface(Display* dpy, Visual* visual, int depth) : dpy_(dpy), visual_(visual), depth_(depth) {
    masks_ = {static_cast<uint32_t>(visual->red_mask), static_cast<uint32_t>(visual->green_mask),
              static_cast<uint32_t>(visual->blue_mask)};
  }
  ~Surface() { Release(); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  void Resize(int width, int height) {
    Release();
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    movie_.assign(n, 0xffffffffu);
    screen_.assign(n, 0);
    image_ = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                          reinterpret_cast<char*>(screen_.data()), static_cast<unsigned>(width_),
                          static_cast<unsigned>(height_), 32, width_ * 4);
    if (!image_) throw std::runtime_error("cannot make an image of the window's size");
    image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  }

  ws::player::FrameBuffer Frame() {
    return ws::player::FrameBuffer{movie_.data(), width_, height_, width_};
  }

  void Put(Window window, GC gc, const std::vector<ws::player::IntRect>& rects) {
    const ws::player::FrameBuffer fb = Frame();
    for (const auto& r : rects) {
      ws::platform::CopyPixels(fb, r, screen_.data(), width_, height_, width_, 0, 0, masks_,
                               0x000000);
      const int x0 = std::max(r.x0, 0), y0 = std::max(r.y0, 0);
      const int x1 = std::min(r.x1, width_), y1 = std::min(r.y1, height_);
      if (x1 <= x0 || y1 <= y0) continue;
      XPutImage(dpy_, window, gc, image_, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                static_cast<unsigned>(y1 - y0));
    }
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void Release() {
    if (image_) {
      image_->data = nullptr;  // the pixels belong to screen_
      XDestroyImage(image_);
      image_ = nullptr;
    }
  }

  Display* dpy_;
  Visual* visual_;
  int depth_;
  ws::platform::PixelMasks masks_;
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> movie_;
  std::vector<uint32_t> screen_;
  XImage* image_ = nullptr;
};

bool HasPixmapFormat32(Display* dpy, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count);
  bool ok = false;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth && formats[i].bits_per_pixel == 32) ok = true;
  }
  if (formats) XFree(formats);
  return ok;
}

int Run(const ws::hack::HackTarget& target) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "watchsaver-hack: cannot open display \"%s\"\n", XDisplayName(nullptr));
    return 1;
  }
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
  const Window window = target.root ? DefaultRootWindow(dpy) : target.window;

  XWindowAttributes attr{};
  if (!XGetWindowAttributes(dpy, window, &attr) || g_window_gone) {
    std::fprintf(stderr, "watchsaver-hack: no window 0x%lx on the display\n", window);
    XCloseDisplay(dpy);
    return 1;
  }
  if (attr.visual->c_class != TrueColor || !HasPixmapFormat32(dpy, attr.depth)) {
    std::fprintf(stderr,
                 "watchsaver-hack: window 0x%lx: only true-colour visuals of 24 or 32 "
                 "bits are supported (depth %d)\n",
                 window, attr.depth);
    XCloseDisplay(dpy);
    return 1;
  }
  // Only structure and exposure: input is XScreenSaver's.
  XSelectInput(dpy, window, StructureNotifyMask | ExposureMask);
  GC gc = XCreateGC(dpy, window, 0, nullptr);

  ws::player::Settings settings;  // as the saver's player record stores them
  settings.play = false;
  settings.loop = true;
  settings.scale = ws::player::ScaleMode::NoBorder;
  settings.quality = ws::player::Quality::High;
  // The movie that the saver carries in its stored window description.
  const std::span<const uint8_t> movie = ws::saver::EmbeddedMovie();
  // The movie's commands ask the saver to end; here XScreenSaver decides that.
  auto player =
      ws::player::Player::Create(movie, settings, [](const std::string&, const std::string&) {});
  auto painter = ws::player::MakePainter(settings.quality);
  ws::platform::LocalClock local_clock;
  PlayerAutomation goto_target(*player);

  Surface surface(dpy, attr.visual, attr.depth);
  surface.Resize(attr.width, attr.height);
  player->SetViewSize(surface.width(), surface.height());

  const double fps = player->FrameRate() > 0 ? player->FrameRate() : 25.0;
  const auto frame_period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  auto next_frame = Clock::now() + frame_period;
  auto next_clock = Clock::now();
  std::vector<ws::player::IntRect> dirty;
  bool redraw_all = true;

  while (!g_stop && !g_window_gone) {
    // Window events: size changes, exposure, destruction.
    while (XPending(dpy) > 0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == ConfigureNotify && ev.xconfigure.window == window) {
        if (ev.xconfigure.width != surface.width() || ev.xconfigure.height != surface.height()) {
          surface.Resize(ev.xconfigure.width, ev.xconfigure.height);
          player->SetViewSize(surface.width(), surface.height());
          redraw_all = true;
        }
      } else if (ev.type == Expose) {
        redraw_all = true;
      } else if (ev.type == DestroyNotify && ev.xdestroywindow.window == window) {
        g_window_gone = true;
      }
    }
    if (g_stop || g_window_gone) break;

    const auto now = Clock::now();
    bool changed = redraw_all;
    if (now >= next_clock) {
      ws::clock::UpdateClocks(local_clock, goto_target);
      next_clock += kClockPeriod;
      if (next_clock <= now) next_clock = now + kClockPeriod;
      changed = true;
    }
    if (now >= next_frame) {
      player->Tick();
      next_frame += frame_period;
      if (next_frame <= now) next_frame = now + frame_period;
      changed = true;
    }
    if (changed) {
      dirty.clear();
      ws::player::FrameBuffer fb = surface.Frame();
      player->Render(fb, *painter, dirty);
      if (redraw_all) dirty.assign(1, ws::player::IntRect{0, 0, surface.width(), surface.height()});
      redraw_all = false;
      surface.Put(window, gc, dirty);
      XFlush(dpy);
    }

    const auto wake = std::min(next_frame, next_clock);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now());
    pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
    if (XPending(dpy) == 0)
      poll(&pfd, 1, static_cast<int>(std::clamp<long>(wait.count() + 1, 0, 100)));
  }

  XFreeGC(dpy, gc);
  XCloseDisplay(dpy);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  const auto target = ws::hack::ParseHackArgs(args, std::getenv("XSCREENSAVER_WINDOW"), error);
  if (!target) {
    std::fprintf(stderr, "watchsaver-hack: %s\n", error.c_str());
    return 2;
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  try {
    return Run(*target);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "watchsaver-hack: %s\n", e.what());
    return 1;
  }
}
