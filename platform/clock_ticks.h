// A timer whose ticks read the local clock in whole seconds and change nothing but what the
// platform hears of (the child's pixels, posted events): the saver's clock driver, which sets
// the watches' hands every 100 ms. A tick that changed nothing, or changed only the child
// which says that the same calls again would change nothing, will change nothing again until
// the second it read is over or something else changes, so the event loop need not wake for
// the ticks in between. It sleeps until the first tick after that second, or until something
// else wakes it, and then, before anything else it has to do, runs the ticks it slept through,
// in order, each with the reading its own deadline would have given. The program sees every
// tick and every reading it would have seen; the loop wakes about once a second instead of
// ten times.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <utility>

#include "platform/local_clock.h"
#include "platform/platform.h"
#include "platform/timer_queue.h"

namespace ws::platform {

class ClockTicks final : public Clock {
 public:
  using MonotonicMs = std::function<uint64_t()>;  // the event loop's clock
  using WallClock = LocalReading (*)();

  ClockTicks(TimerQueue& queue, MonotonicMs now_ms, WallClock wall = &ReadLocalClock)
      : queue_(queue), now_ms_(std::move(now_ms)), wall_(wall) {}
  ClockTicks(const ClockTicks&) = delete;
  ClockTicks& operator=(const ClockTicks&) = delete;

  // What is asked of the child around a tick that changed it (platform::ChildWindow's
  // BeginCalls and RepeatChangesNothing); without them such a tick is not slept after.
  struct ChildCalls {
    std::function<void()> begin;
    std::function<bool()> repeat_changes_nothing;
  };
  // Those of a platform's child window, whichever it is at the time (`child` is the
  // platform's own pointer to it, null while there is none).
  static ChildCalls CallsOf(ChildWindow* const& child);

  // Starts the timer, the first tick interval_ms from now. There is one such timer: false,
  // and nothing started, when it runs already.
  bool Start(int interval_ms, std::function<void()> on_tick, ChildCalls child = {});

  // Something a tick may depend on has changed: the next tick is due on the timer's grid again.
  // NoteChildChange for a change of the child (its pixels), NoteChange for anything else.
  void NoteChange();
  void NoteChildChange();

  // Runs the ticks slept through whose deadlines have passed, up to the next deadline of any
  // other timer. The loop calls this first thing each time it wakes.
  void CatchUp();

  // The local clock, as the platform gives it to everything in the program.
  TimeOfDay Time() override { return TimeOfDayFrom(Read(nullptr)); }
  CalendarDate Date() override { return DateFrom(Read(nullptr)); }
  float Timer() override;

  // Whether the next tick lies beyond the grid point after the last one: the loop sleeps.
  bool quiet() const { return quiet_; }

 private:
  enum class Running : uint8_t { Nothing, Tick, Replay };

  std::tm Read(long* nanoseconds);
  void EndQuiet();
  void OnTick(int64_t taken);
  void Replay(int64_t ticks);

  TimerQueue& queue_;
  MonotonicMs now_ms_;
  WallClock wall_;
  std::optional<TimerQueue::Id> id_;
  uint64_t interval_ms_ = 1;
  std::function<void()> on_tick_;
  ChildCalls child_;

  uint64_t changes_ = 0;        // NoteChange calls
  uint64_t child_changes_ = 0;  // NoteChildChange calls
  Running running_ = Running::Nothing;
  bool quiet_ = false;
  // What a running tick has read: the second (-1: none yet), whether all its readings were
  // whole seconds of that one second, and until when on the loop's clock that second lasts.
  std::time_t second_read_ = -1;
  bool whole_seconds_ = true;
  uint64_t holds_until_ms_ = 0;
  std::time_t quiet_second_ = 0;  // the second that the ticks slept through read
};

}  // namespace ws::platform
