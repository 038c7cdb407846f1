// What the full-screen platforms share: the window's handlers and the player's child window
// behind one input router, the timers of the one event loop (the clock driver's, slept through
// while its ticks find nothing to move, and the frame clock's grid), the events the program
// posts to itself, the clock's readings, and the order of one pass of the loop. Each platform
// adds its native side: its windows, how it handles its pending native events, how it sleeps
// until one comes, and how it presents the child's pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/clock_ticks.h"
#include "platform/input_router.h"
#include "platform/platform.h"
#include "platform/posted_events.h"
#include "platform/timer_queue.h"

namespace ws::platform {

class EventLoopPlatform : public Platform {
 public:
  void SetChildWindow(ChildWindow* child) override;
  void InvalidateChild() override;
  void SetWindowEvents(WindowEvents* events) override;

  void StartTimer(int interval_ms, std::function<void()> on_tick,
                  TickInputs inputs = TickInputs::Anything) override;
  std::unique_ptr<FrameTimer> StartFrameTimer(int interval_ms,
                                              std::function<void(int64_t)> on_tick) override;
  void PostEvent(std::function<void()> event) override;
  // One pass: the clock driver's slept-through ticks, the native events, the timers that are
  // due, the posted events, then the present. While the display sleeps: the native and the
  // posted events only.
  void DoEvents() override;
  // Sleeps until there is something to do, then makes a pass; again until the program ends.
  [[noreturn]] void RunEventLoop() override;
  // One turn of that loop.
  void Turn();

  // Whether the display is powered down, as the native side last heard.
  bool display_asleep() const { return display_asleep_; }

  TimeOfDay Time() override;
  CalendarDate Date() override;
  float Timer() override;

 protected:
  // `layout_units_per_pixel` is the input router's (1.5 at 15 twips a pixel); `now_ms` the
  // loop's monotonic clock in milliseconds.
  EventLoopPlatform(float layout_units_per_pixel, uint64_t (*now_ms)());

  // Handles every native event that is pending (input, window changes), without waiting.
  virtual void HandleNativeEvents() = 0;
  // Sleeps until a native event is pending or the loop's clock reaches `deadline_ms` (none: no
  // limit); returns at once when the deadline has passed.
  virtual void WaitForNative(std::optional<uint64_t> deadline_ms) = 0;
  // Brings what is shown up to date when it has to be (the child's pixels changed, say).
  virtual void Present() = 0;
  // Whether Present has something to do now.
  virtual bool PresentPending() const = 0;
  // While the display sleeps, when the native side wants to look at its power again (none:
  // only when a native event comes).
  virtual std::optional<uint64_t> DisplayCheckDeadline() const { return std::nullopt; }

  // The display powered down, or up again, as the native side hears of it. While it sleeps
  // nothing is drawn or presented and no timer runs: the loop sleeps until a native event (the
  // user's input, which ends the saver) or the native side's check. On waking the timers run at
  // once, each a tick, the clock's reading the time it is now, and what they changed is
  // presented; nothing slept through is made up.
  void SetDisplayAsleep(bool asleep);
  // The wall clock was set, or jumped on resume: the clock driver's next tick is due on its
  // grid, not when the second it last read would have been over.
  void NoteClockChange() { clock_ticks_.NoteChange(); }

  InputRouter input_;
  WindowEvents* events_ = nullptr;
  ChildWindow* child_ = nullptr;
  bool child_dirty_ = false;  // the child's pixels changed since the last present
  bool display_asleep_ = false;
  uint64_t (*now_ms_)();
  TimerQueue timers_;
  ClockTicks clock_ticks_;
  PostedEvents posted_;
};

}  // namespace ws::platform
