// Periodic timers that the event loop runs itself: each timer has a deadline, the loop waits
// until the earliest one and runs what is due. Everything happens on the loop's thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/platform.h"

namespace ws::platform {

class TimerQueue {
 public:
  using Id = size_t;

  // A timer whose first tick is due interval_ms after now_ms (intervals below 1 ms count as 1).
  Id Add(uint64_t now_ms, int interval_ms, std::function<void()> on_tick);
  // The same on a grid whose ticks its owner thins out (FrameTimer): `on_tick(intervals)`
  // receives the grid points the tick takes.
  Id AddGrid(uint64_t now_ms, int interval_ms, std::function<void(int64_t)> on_tick);

  // Runs every timer that is due at now_ms, once each, in the order they were added, and
  // returns how many ran. A timer's next deadline is its last one plus its interval (or the
  // grid point its owner asks for); one that has fallen a whole interval behind starts again
  // from now_ms, so ticks lost to a busy handler are dropped rather than delivered in a burst.
  // Ticks may add timers or run the queue again (a nested event loop): a timer is rescheduled
  // before its tick runs, so a nested run does not repeat it.
  int RunDue(uint64_t now_ms);

  // A grid timer's FrameTimer operations, at now_ms: the grid points passed since the last
  // one taken (never the one its next tick is due at), and where its next tick comes.
  int64_t TakePassed(Id id, uint64_t now_ms);
  void SetNextTick(Id id, int64_t intervals);

  // The grid point a grid timer took last (its start, before its first tick).
  uint64_t LastTaken(Id id) const { return timers_[id].origin_ms; }

  // The earliest deadline, or nothing when there is no timer; the second form leaves one out.
  std::optional<uint64_t> NextDeadline() const;
  std::optional<uint64_t> NextDeadlineBesides(Id id) const;

  size_t size() const { return timers_.size(); }

 private:
  struct Timer {
    uint64_t interval_ms;
    uint64_t origin_ms;  // the grid point last taken
    int64_t skip = 1;    // the next tick is this many intervals after it
    uint64_t due_ms;
    std::function<void(int64_t)> on_tick;
  };
  void Schedule(Timer& t);
  std::deque<Timer> timers_;  // a deque keeps references valid while ticks add timers
};

// The FrameTimer of a grid timer in a TimerQueue, reading the loop's clock through `now_ms`.
class QueueFrameTimer final : public FrameTimer {
 public:
  QueueFrameTimer(TimerQueue& queue, TimerQueue::Id id, std::function<uint64_t()> now_ms)
      : queue_(queue), id_(id), now_ms_(std::move(now_ms)) {}
  int64_t TakePassed() override { return queue_.TakePassed(id_, now_ms_()); }
  void SetNextTick(int64_t intervals) override { queue_.SetNextTick(id_, intervals); }

 private:
  TimerQueue& queue_;
  TimerQueue::Id id_;
  std::function<uint64_t()> now_ms_;
};

}  // namespace ws::platform
