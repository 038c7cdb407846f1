// A test driver for the X11 platform's full-screen mode alone: it lays out a child window over the
// screen less a margin, the way the saver does, paints it in one colour with a small square that
// moves on every timer tick, and prints every event that reaches the window or the child, one a
// line.
//   key Q (code 20): shows the pointer and ends the program;
//   key P (code 19): pumps DoEvents for half a second and prints how many ticks ran.
#include <cstdio>
#include <vector>

#include "platform/x11/full_screen.h"

namespace {

constexpr uint32_t kChildColour = 0xff336699;
constexpr int kSquare = 20;

class ProbeChild final : public ws::platform::ChildWindow {
 public:
  void PointerMove(float x, float y) override {
    std::printf("child-move %g %g\n", double(x), double(y));
  }
  void PointerDown(float x, float y) override {
    std::printf("child-down %g %g\n", double(x), double(y));
  }
  void PointerUp(float x, float y) override {
    std::printf("child-up %g %g\n", double(x), double(y));
  }
  void PointerLeave() override { std::printf("child-leave\n"); }

  void Resize(int w, int h) {
    width_ = w;
    height_ = h;
    whole_ = true;
  }
  void Advance() { ++step_; }

  void Paint(ws::gfx::FrameBuffer& target, bool fresh,
             std::vector<ws::gfx::IntRect>& dirty) override {
    const int x = (step_ * 7) % std::max(1, width_ - kSquare);
    const ws::gfx::IntRect now{x, 10, x + kSquare, 10 + kSquare};
    if (fresh || whole_) {
      Fill(target, {0, 0, width_, height_}, kChildColour);
      Fill(target, now, 0xffffffff);
      dirty.push_back({0, 0, width_, height_});
    } else if (now != square_) {
      Fill(target, square_, kChildColour);
      Fill(target, now, 0xffffffff);
      dirty.push_back(square_);
      dirty.push_back(now);
    }
    square_ = now;
    whole_ = false;
  }

 private:
  static void Fill(ws::gfx::FrameBuffer& fb, const ws::gfx::IntRect& r, uint32_t c) {
    for (int y = std::max(r.y0, 0); y < std::min(r.y1, fb.height); ++y)
      for (int x = std::max(r.x0, 0); x < std::min(r.x1, fb.width); ++x)
        fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(fb.stride) +
                  static_cast<size_t>(x)] = c;
  }

  int width_ = 0, height_ = 0;
  ws::gfx::IntRect square_{};
  bool whole_ = true;
  int step_ = 0;
};

class ProbeEvents final : public ws::platform::WindowEvents {
 public:
  explicit ProbeEvents(ws::platform::x11::FullScreenPlatform& p) : p_(p) {}
  int ticks = 0;
  void MouseDown(int16_t b, int16_t s, float x, float y) override {
    std::printf("down %d %d %g %g\n", b, s, double(x), double(y));
  }
  void MouseMove(int16_t b, int16_t s, float x, float y) override {
    std::printf("move %d %d %g %g\n", b, s, double(x), double(y));
  }
  void KeyDown(int16_t k, int16_t s) override {
    std::printf("key %d %d\n", k, s);
    if (k == 20) {
      std::printf("cursor %d\n", p_.ShowCursor(true));
      p_.EndProgram();
    }
    if (k == 19) {
      const int before = ticks;
      const float start = p_.Timer();
      int rounds = 0;
      while (p_.Timer() - start < 0.5f) {
        p_.DoEvents();
        ++rounds;
      }
      std::printf("paused ticks=%d rounds>1=%d\n", ticks - before, rounds > 1 ? 1 : 0);
    }
    std::fflush(stdout);
  }

 private:
  ws::platform::x11::FullScreenPlatform& p_;
};

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    ws::platform::x11::FullScreenPlatform p;
    ProbeChild child;
    ProbeEvents events(p);
    p.SetWindowState(ws::platform::WindowState::Maximized);
    std::printf("cursor %d\n", p.ShowCursor(false));
    p.SetWindowHeight(p.ScreenHeightTwips());
    p.SetWindowWidth(p.ScreenWidthTwips());
    // The saver's layout: the screen less 5 layout units (50 twips) on every side.
    const int margin = static_cast<int>(50.0f / p.TwipsPerPixelX() + 0.5f);
    const int w = static_cast<int>(p.GetWindowWidth() / p.TwipsPerPixelX()) - 2 * margin;
    const int h = static_cast<int>(p.GetWindowHeight() / p.TwipsPerPixelY()) - 2 * margin;
    child.Resize(w, h);
    p.SetChildWindow(&child);
    p.SetChildBounds(margin, margin, w, h);
    p.SetWindowEvents(&events);
    p.SetBackColor(0xffffff);
    p.StartTimer(100, [&] {
      ++events.ticks;
      child.Advance();
      p.InvalidateChild();
      if (events.ticks % 10 == 0) std::printf("ticks %d\n", events.ticks);
    });
    p.PostEvent([&] {
      std::printf("posted\n");
      p.PostEvent([] { std::printf("posted-from-posted\n"); });
    });
    p.ShowWindow();
    std::printf("shown %d %d child %d %d %d %d\n", p.screen_width_px(), p.screen_height_px(),
                margin, margin, w, h);
    p.RunEventLoop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "x11_probe: %s\n", e.what());
    return 1;
  }
}
