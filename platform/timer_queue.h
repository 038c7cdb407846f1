// Periodic timers that the event loop runs itself: each timer has a deadline, the loop waits
// until the earliest one and runs what is due. Everything happens on the loop's thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace ws::platform {

class TimerQueue {
 public:
  // A timer whose first tick is due interval_ms after now_ms (intervals below 1 ms count as 1).
  void Add(uint64_t now_ms, int interval_ms, std::function<void()> on_tick);

  // Runs every timer that is due at now_ms, once each, in the order they were added, and
  // returns how many ran. A timer's next deadline is its last one plus its interval; one that
  // has fallen a whole interval behind starts again from now_ms, so ticks lost to a busy
  // handler are dropped rather than delivered in a burst. Ticks may add timers or run the
  // queue again (a nested event loop): a timer is rescheduled before its tick runs, so a
  // nested run does not repeat it.
  int RunDue(uint64_t now_ms);

  // The earliest deadline, or nothing when there is no timer.
  std::optional<uint64_t> NextDeadline() const;

  size_t size() const { return timers_.size(); }

 private:
  struct Timer {
    uint64_t interval_ms;
    uint64_t due_ms;
    std::function<void()> on_tick;
  };
  std::deque<Timer> timers_;  // a deque keeps references valid while ticks add timers
};

}  // namespace ws::platform
