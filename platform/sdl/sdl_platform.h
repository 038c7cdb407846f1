// The Linux/X11 platform on SDL2: one borderless, always-on-top window over the whole primary
// screen, software drawing into the window surface, and one event loop on one thread that
// delivers input, timer ticks and posted events.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/input_router.h"
#include "platform/platform.h"
#include "platform/timer_queue.h"

struct SDL_Window;
union SDL_Event;

namespace ws::platform {

// SDL could not start or make the window; what() says which call failed and why.
class SdlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SdlPlatform final : public Platform {
 public:
  static constexpr float kTwipsPerPixel = 15.0f;
  static constexpr float kTwipsPerLayoutUnit = 10.0f;

  // Starts SDL's video and makes the (still hidden) window. Throws SdlError.
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  float ScreenWidthTwips() const override;
  float ScreenHeightTwips() const override;
  float TwipsPerPixelX() const override { return kTwipsPerPixel; }
  float TwipsPerPixelY() const override { return kTwipsPerPixel; }

  void SetWindowState(WindowState state) override;
  WindowState GetWindowState() const override { return state_; }
  void SetWindowWidth(float twips) override;
  void SetWindowHeight(float twips) override;
  float GetWindowWidth() const override;
  float GetWindowHeight() const override;
  void SetBackColor(uint32_t rgb) override;
  void ShowWindow() override;

  int ShowCursor(bool show) override;

  void SetChildWindow(ChildWindow* child) override;
  void SetChildBounds(int x, int y, int width, int height) override;
  void InvalidateChild() override;
  void SetWindowEvents(WindowEvents* events) override;

  void StartTimer(int interval_ms, std::function<void()> on_tick) override;
  void PostEvent(std::function<void()> event) override;
  void DoEvents() override;
  [[noreturn]] void RunEventLoop() override;
  [[noreturn]] void EndProgram() override;

  TimeOfDay Time() override;
  CalendarDate Date() override;
  float Timer() override;

  int screen_width_px() const { return screen_w_; }
  int screen_height_px() const { return screen_h_; }

 private:
  void HandleEvent(const SDL_Event& event);
  void RunPosted();
  // Draws what changed (everything when a full redraw is pending) and shows it.
  void Present();
  // Milliseconds the loop may sleep before something is due.
  int WaitBudgetMs() const;

  SDL_Window* window_ = nullptr;
  int screen_w_ = 0, screen_h_ = 0;  // pixels
  WindowState state_ = WindowState::Normal;
  uint32_t back_rgb_ = 0xffffff;
  int cursor_count_ = 0;
  bool shown_ = false;
  bool full_redraw_ = true;
  bool child_dirty_ = false;

  ChildWindow* child_ = nullptr;
  int child_x_ = 0, child_y_ = 0, child_w_ = 0, child_h_ = 0;
  std::vector<player::IntRect> dirty_;

  InputRouter input_;
  TimerQueue timers_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace ws::platform
