// The Windows platform's full-screen mode, the saver window's platform: a borderless topmost
// tool window over the primary monitor (maximised to it), plain white windows over every other
// monitor, all laid out again when the display changes; the player in a child window of its
// own, the pointer hidden with ShowCursor, input routed to the player or to the window's
// handlers (every key to the window first), the end when another program is activated; and one
// event loop on one thread that sleeps until a message arrives or a timer deadline is due.
//
// The process is DPI-aware (its manifest says so): sizes are the monitors' real pixels, and a
// twip is 1/1440 of the screen's real inch.
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/event_loop.h"
#include "platform/surface.h"
#include "platform/win32/gdi.h"

namespace ws::platform::win32 {

class FullScreenPlatform final : public EventLoopPlatform {
 public:
  static constexpr float kTwipsPerInch = 1440.0f;

  // Makes the (still hidden) windows. Throws Win32Error.
  explicit FullScreenPlatform(HINSTANCE instance);
  ~FullScreenPlatform() override;
  FullScreenPlatform(const FullScreenPlatform&) = delete;
  FullScreenPlatform& operator=(const FullScreenPlatform&) = delete;

  float ScreenWidthTwips() const override;
  float ScreenHeightTwips() const override;
  float TwipsPerPixelX() const override { return twips_per_px_x_; }
  float TwipsPerPixelY() const override { return twips_per_px_y_; }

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
  [[noreturn]] void EndProgram() override;

  HWND window() const { return window_; }

 private:
  enum class Role : uint8_t { Window, Player, Monitor };
  struct WindowData;  // what a window's procedure finds in it: the platform and the role
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(HWND hwnd, Role role, UINT msg, WPARAM wparam, LPARAM lparam);
  // Input from any of the windows, in the saver window's client pixels.
  void Pointer(HWND from, UINT msg, WPARAM wparam, LPARAM lparam);
  void PaintWindow(HWND hwnd, Role role);
  // A white window over each monitor but the primary one (those there before are let go).
  void CoverOtherMonitors();
  // After a display change: the windows cover the monitors as they are now, and the saver
  // window, told to, lays itself out on the primary one again.
  void FollowDisplay();
  // Where the pointer is now is no movement.
  void NotePointerResting();
  // The thread's messages, each to its window's procedure; a failure there is rethrown here.
  void HandleNativeEvents() override;
  // Also looks for a display change that no message told of.
  void WaitForNative(std::optional<uint64_t> deadline_ms) override;
  // Sends what changed in the player's pixels to its window.
  void Present() override;
  bool PresentPending() const override;
  HWND Create(Role role, DWORD style, DWORD ex_style, const RECT& r, HWND parent);

  // What the system says of the display: the primary monitor's size, the virtual screen's
  // rectangle and the number of monitors.
  struct DisplayShape {
    int width = 0, height = 0, x = 0, y = 0, virtual_width = 0, virtual_height = 0, monitors = 0;
    static DisplayShape Now();
    // Whether the virtual screen's size or the number of monitors differs from this shape's:
    // what a change of resolution or of monitors moves, in three metrics of the seven (under
    // Wine each read is a few calls to its server).
    bool ChangedAtAGlance() const;
    friend bool operator==(const DisplayShape&, const DisplayShape&) = default;
  };

  HINSTANCE instance_;
  DisplayShape display_;  // as the windows cover it
  uint64_t next_display_look_ms_ = 0;
  bool queue_empty_ = false;  // the last wait timed out with no message
  std::vector<std::unique_ptr<WindowData>> window_data_;
  HWND window_ = nullptr;
  HPOWERNOTIFY power_notify_ = nullptr;  // the display's power, told to window_
  HDC player_dc_ = nullptr;              // player_'s own (CS_OWNDC), kept
  HWND player_ = nullptr;
  std::vector<HWND> monitors_;
  RECT primary_{};  // the primary monitor, virtual-screen pixels
  float twips_per_px_x_ = 15.0f, twips_per_px_y_ = 15.0f;
  WindowState state_ = WindowState::Normal;
  uint32_t back_rgb_ = 0xffffff;
  HBRUSH back_brush_ = nullptr;
  HBRUSH child_back_brush_ = nullptr;  // the player's background colour, for the bands
  uint32_t child_back_rgb_ = 0;
  bool shown_ = false;
  int cursor_count_ = 0;

  int child_w_ = 0, child_h_ = 0;
  Surface image_;         // the player's pixels, sent from where it draws them
  bool painted_ = false;  // image_ holds the player's picture
  std::vector<gfx::IntRect> dirty_;

  // A handler's failure, carried out of the window procedure and rethrown by the loop.
  std::exception_ptr failure_;
};

}  // namespace ws::platform::win32
