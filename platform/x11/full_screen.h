// The X11 platform's full-screen mode, the saver window's platform: one override-redirect
// window over the primary monitor, which it treats as the screen, and a plain one in the
// background colour over every other monitor; keyboard and pointer held, the pointer hidden,
// input routed to the player's child window or to the window's handlers, and one event loop on
// one thread that sleeps until X input or the next timer deadline.
//
// Pointer input over the other monitors' windows reaches the window's handlers like input in
// its margin, in layout units from the saver window's top-left corner (negative to its left and
// above it).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/event_loop.h"
#include "platform/wall_clock_watch.h"
#include "platform/x11/connection.h"
#include "platform/x11/monitors.h"
#include "platform/x11/presenter.h"

namespace ws::platform::x11 {

class FullScreenPlatform final : public EventLoopPlatform {
 public:
  static constexpr float kTwipsPerPixel = 15.0f;

  // Connects to the display and makes the (still unmapped) window. SIGTERM and SIGINT end the
  // program as EndProgram does, after showing the pointer. Throws X11Error.
  FullScreenPlatform();
  ~FullScreenPlatform() override;
  FullScreenPlatform(const FullScreenPlatform&) = delete;
  FullScreenPlatform& operator=(const FullScreenPlatform&) = delete;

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

  void SetChildBounds(int x, int y, int width, int height) override;
  [[noreturn]] void EndProgram() override;

  // The primary monitor's size.
  int screen_width_px() const { return screen_w_; }
  int screen_height_px() const { return screen_h_; }

 private:
  // Grabs the keyboard and the pointer, retrying for a second; throws X11Error, the pointer
  // shown again, when another program keeps either.
  void TakeInput();
  void Handle(XEvent& event);
  // Where the pointer is now is no movement.
  void NotePointerResting();
  // A window in `background` over each monitor but the primary one.
  void CoverOtherMonitors(unsigned long background);
  // After the screen or its monitors changed: the windows cover the monitors as they are now,
  // and the saver window, told to, lays itself out on the primary one again.
  void FollowMonitors();
  // Ends the program on a stop signal; throws X11Error on an error the server reported.
  void CheckConnection();
  // The X events that have arrived, then the connection's state, a change of the wall clock,
  // and now and then the display's power (DPMS): while it is off, nothing is drawn.
  void HandleNativeEvents() override;
  void CheckDisplayPower();
  std::optional<uint64_t> DisplayCheckDeadline() const override;
  void WaitForNative(std::optional<uint64_t> deadline_ms) override;
  // Draws what changed (everything when a full redraw is pending) and sends it.
  void Present() override;
  bool PresentPending() const override;
  // Fills the window outside `keep` (window pixels) with the background colour.
  // All of the child, in its own pixels.
  gfx::IntRect ChildArea() const { return {0, 0, child_w_, child_h_}; }
  void ClearAround(const gfx::IntRect& keep);
  void ApplyCursor(bool hidden);
  bool IsOurs(Window w) const;

  Connection conn_;
  Display* dpy_;
  WallClockWatch clock_watch_;  // the wall clock set: the hands follow at once
  std::optional<MonitorWatch> monitor_watch_;
  MonitorLayout monitors_;  // as the windows cover them
  Window window_ = 0;
  std::vector<Window> others_;  // over the other monitors
  Visual* visual_ = nullptr;
  int depth_ = 0;
  std::unique_ptr<Presenter> presenter_;
  bool has_xfixes_ = false;
  bool has_dpms_ = false;  // the server can tell the display's power
  uint64_t next_power_check_ms_ = 0;
  Cursor blank_cursor_ = 0;

  int screen_w_ = 0, screen_h_ = 0;                                // the primary monitor, pixels
  int window_x_ = 0, window_y_ = 0, window_w_ = 0, window_h_ = 0;  // window_x_, _y_: root pixels
  WindowState state_ = WindowState::Normal;
  uint32_t back_rgb_ = 0xffffff;
  int cursor_count_ = 0;
  bool cursor_hidden_ = false;
  bool shown_ = false;
  bool full_redraw_ = true;
  unsigned long full_present_serial_ = 0;  // the first request of the last full present

  int child_x_ = 0, child_y_ = 0, child_w_ = 0, child_h_ = 0;
  std::vector<gfx::IntRect> dirty_;
};

}  // namespace ws::platform::x11
