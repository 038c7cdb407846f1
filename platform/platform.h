// The platform layer: everything the saver asks of an operating system, and nothing more.
//
// Three platforms implement it: the simulated one (virtual clock, scripted input; tests and
// watchsaver-tool), Xlib on Linux/X11, and later Windows. The saver, clock and movie code is
// the same on all of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "player/frame_buffer.h"

namespace ws::platform {

enum class WindowState : uint8_t { Normal, Minimized, Maximized };

struct TimeOfDay {
  int16_t hour = 0, minute = 0, second = 0;  // local time, whole seconds, 24-hour
};

struct CalendarDate {
  int16_t year = 2000, month = 1, day = 1;  // local date
};

// What the platform delivers to the saver window. Positions are layout units of the window's
// client area (10 twips each).
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void MouseDown(int16_t button, int16_t shift, float x, float y) = 0;
  virtual void MouseMove(int16_t button, int16_t shift, float x, float y) = 0;
  virtual void KeyDown(int16_t key_code, int16_t shift) = 0;
};

// The player's own child window: its pixels and the pointer input over it. Positions are
// pixels from the child's top-left corner.
class ChildWindow {
 public:
  virtual ~ChildWindow() = default;
  virtual void PointerMove(float x, float y) = 0;
  virtual void PointerDown(float x, float y) = 0;
  virtual void PointerUp(float x, float y) = 0;
  virtual void PointerLeave() = 0;
  // Brings the child's pixels up to date; `dirty` receives what changed since the last call
  // (the whole child after a resize). The buffer stays valid until the next call.
  virtual const player::FrameBuffer& Paint(std::vector<player::IntRect>& dirty) = 0;
};

// The local clock. Each call is a reading of its own.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Time() = 0;
  virtual CalendarDate Date() = 0;
  virtual float Timer() = 0;  // local time of day, seconds since midnight, with fractions
};

class Platform : public Clock {
 public:
  // --- screen and window -------------------------------------------------------------------
  virtual float ScreenWidthTwips() const = 0;
  virtual float ScreenHeightTwips() const = 0;
  virtual float TwipsPerPixelX() const = 0;
  virtual float TwipsPerPixelY() const = 0;

  virtual void SetWindowState(WindowState state) = 0;
  virtual WindowState GetWindowState() const = 0;
  virtual void SetWindowWidth(float twips) = 0;  // outer size
  virtual void SetWindowHeight(float twips) = 0;
  virtual float GetWindowWidth() const = 0;
  virtual float GetWindowHeight() const = 0;
  virtual void SetBackColor(uint32_t rgb) = 0;  // 0xRRGGBB
  virtual void ShowWindow() = 0;                // after the load handler has returned

  // ShowCursor from user32: True shows, False hides; returns the new display count (the
  // pointer is visible while it is >= 0).
  virtual int ShowCursor(bool show) = 0;

  // The player's child window: where it lies (pixels of the client area) and who answers it.
  virtual void SetChildWindow(ChildWindow* child) = 0;
  virtual void SetChildBounds(int x, int y, int width, int height) = 0;
  // The child's pixels changed; the platform will call Paint() when it presents next.
  virtual void InvalidateChild() = 0;

  virtual void SetWindowEvents(WindowEvents* events) = 0;

  // --- event loop -----------------------------------------------------------------------------
  // A periodic timer whose ticks arrive through the event loop, the first one interval_ms
  // after this call. Timers live for the program's run.
  virtual void StartTimer(int interval_ms, std::function<void()> on_tick) = 0;
  // Queues `event` to run from the event loop (the player's command events use this).
  virtual void PostEvent(std::function<void()> event) = 0;
  // Handles every pending event of the thread, then returns.
  virtual void DoEvents() = 0;
  // Runs the event loop until the program ends.
  virtual void RunEventLoop() = 0;
  // Ends the program at once: no handler runs afterwards, nothing is unloaded.
  [[noreturn]] virtual void EndProgram() = 0;

  // --- diagnostics: the simulated platform prints these; real platforms ignore them ----------
  virtual void Trace(std::string_view /*event*/) {}
  virtual bool TracesGotos() const { return false; }
};

}  // namespace ws::platform
