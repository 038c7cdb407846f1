// The platform layer: everything the saver asks of an operating system, and nothing more.
//
// Three platforms implement it: the simulated one (virtual clock, scripted input; tests and
// watchsaver-tool), Xlib on Linux/X11, and Win32 on Windows. The saver, clock and movie code is
// the same on all of them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "gfx/frame_buffer.h"

namespace ws::platform {

// The window's layout unit: 10 twips (a twip is 1/1440 inch), the stored description's scale.
inline constexpr float kTwipsPerLayoutUnit = 10.0f;

// A window's size in twips as whole pixels, the nearest, at least one.
inline int TwipsToPixels(float twips, float twips_per_pixel) {
  return std::max(1, static_cast<int>(std::lround(twips / twips_per_pixel)));
}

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
  // The screen changed size, or the monitors changed: the platform has put the window on the
  // screen as it is now, and the window lays itself out again.
  virtual void Resize() {}
  // Another program took the keyboard from the saver (on platforms that can lose it).
  virtual void Deactivate() {}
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
  // Whether pointer input at (x, y), pixels of the child, is the child's: over what it shows of
  // its content. Elsewhere in the child (the bands that a stage of another shape leaves beside
  // it) pointer input is the window's, as in the margin around the child.
  virtual bool TakesPointerAt(float /*x*/, float /*y*/) const { return true; }
  // Draws what changed into `target`, the platform's image of the child's size (the image
  // that is shown where the platform can lend it) or of its PaintedArea(), and puts in `dirty`
  // what it drew. `target` holds what the last call drew unless `fresh` (a new image, or one
  // the platform could not keep), in which case the child draws all of it. Every pixel the
  // player draws is opaque: each rectangle it redraws starts from the movie's background
  // colour. What of `dirty` lies beyond `target` has that colour.
  virtual void Paint(gfx::FrameBuffer& target, bool fresh, std::vector<gfx::IntRect>& dirty) = 0;
  // The one opaque colour (0xRRGGBB) that every rectangle the child redraws starts from, if it
  // has one.
  virtual std::optional<uint32_t> BackgroundRgb() const { return std::nullopt; }
  // Where the child draws anything but BackgroundRgb(), when it has one: a platform may lend
  // it an image of this part alone (gfx::FrameBuffer's origin at its corner) and show that
  // colour beyond it. The bands that a stage of another shape leaves beside it are never
  // drawn otherwise. Not known: the whole child.
  virtual std::optional<gfx::IntRect> PaintedArea() const { return std::nullopt; }
  // For a platform that has just filled all of the child's area on the screen with
  // BackgroundRgb(): draws into `target` only what differs from that colour and puts it in
  // `dirty`. `target`'s other pixels are left as they are: it need not hold anything before,
  // and holds only what `dirty` names after. A new image's pages that show only the
  // background are never touched.
  virtual void PaintOverBackground(gfx::FrameBuffer& target, std::vector<gfx::IntRect>& dirty) {
    Paint(target, true, dirty);
  }
  // What a platform that sleeps through clock ticks asks around a tick that changed the child:
  // BeginCalls before it, RepeatChangesNothing after it (whether the calls made to the child
  // since, made again now in the same order, would change nothing). Not known: false.
  virtual void BeginCalls() {}
  virtual bool RepeatChangesNothing() { return false; }
};

// The local clock. Each call is a reading of its own.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay Time() = 0;
  virtual CalendarDate Date() = 0;
  virtual float Timer() = 0;  // local time of day, seconds since midnight, with fractions
};

// What a timer's ticks depend on.
enum class TickInputs : uint8_t {
  Anything,
  // The clock's readings in whole seconds (Time and Date, not Timer) and state whose every
  // change the platform hears of: the child's pixels (InvalidateChild) and posted events. A
  // tick that changed nothing, or changed only the child which says that the same calls again
  // would change nothing (ChildWindow::RepeatChangesNothing), would change nothing again until
  // the second it read is over or something else has changed, so the platform may sleep
  // through those ticks and run them later, in order, each with the readings it would have had.
  ClockSeconds,
};

// A periodic timer for a clock that knows when it will next have something to do: the
// player's frame clock, which sleeps through frames in which nothing can change. Its ticks lie
// on a fixed grid, one point every interval from the timer's start; its owner says at which
// grid point the next tick comes. Each grid point is taken once: by a tick, which takes every
// point since the last one taken, its own included, or by TakePassed, which the owner calls
// before it works outside a tick (a go-to, pointer input) to catch up with the points that
// its ticks skipped.
//
// The saver's timing does not depend on a platform's support: one that delivers a tick at
// every grid point (PeriodicFrameTimer below) plays the same frames at the same times, only
// awake more often.
class FrameTimer {
 public:
  virtual ~FrameTimer() = default;
  // Takes and counts the grid points passed since the last one taken: those whose tick would
  // have run before the event being handled, in the order the event loop delivers events. The
  // next tick comes at the same grid point as before.
  virtual int64_t TakePassed() = 0;
  // The next tick comes at the `intervals`-th grid point after the last one taken (1: the
  // next point; at once when that point has passed already). A tick sets it back to 1.
  // Counts beyond what the platform can schedule mean "not until told otherwise".
  virtual void SetNextTick(int64_t intervals) = 0;
};

// A FrameTimer on a plain periodic timer: a tick at every grid point, nothing ever passed.
class PeriodicFrameTimer final : public FrameTimer {
 public:
  int64_t TakePassed() override { return 0; }
  void SetNextTick(int64_t) override {}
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
  // after this call. Timers live for the program's run. A timer whose ticks depend only on the
  // clock's whole seconds may be slept through where nothing can come of it (TickInputs).
  virtual void StartTimer(int interval_ms, std::function<void()> on_tick,
                          TickInputs inputs = TickInputs::Anything) = 0;
  // A FrameTimer on a grid of interval_ms from this call; `on_tick(intervals)` receives the
  // grid points that the tick takes (at least 1). Like StartTimer's, the timer lives for the
  // program's run; the object returned steers it. This default ticks at every grid point
  // through StartTimer; platforms whose event loop can sleep longer override it.
  virtual std::unique_ptr<FrameTimer> StartFrameTimer(int interval_ms,
                                                      std::function<void(int64_t)> on_tick) {
    StartTimer(interval_ms, [tick = std::move(on_tick)] { tick(1); });
    return std::make_unique<PeriodicFrameTimer>();
  }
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
