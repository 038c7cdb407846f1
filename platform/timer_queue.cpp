/*
 * Keeps each timer as an origin, an interval and a count of intervals to its next tick, from which
 * Schedule derives the deadline. RunDue moves the origin and reschedules before it calls the
 * handler, so a SetNextTick made inside the handler has the last word. An Id is an index into
 * timers_, from which nothing is removed.
 */
#include "platform/timer_queue.h"

#include <algorithm>
#include <utility>

namespace ws::platform {
namespace {

// Far enough never to come, near enough not to overflow.
constexpr uint64_t kNever = UINT64_MAX / 4;

}  // namespace

TimerQueue::Id TimerQueue::Add(uint64_t now_ms, int interval_ms, std::function<void()> on_tick) {
  return AddGrid(now_ms, interval_ms, [tick = std::move(on_tick)](int64_t) { tick(); });
}

TimerQueue::Id TimerQueue::AddGrid(uint64_t now_ms, int interval_ms,
                                   std::function<void(int64_t)> on_tick) {
  const uint64_t interval = static_cast<uint64_t>(std::max(interval_ms, 1));
  timers_.push_back(Timer{interval, now_ms, 1, now_ms + interval, std::move(on_tick)});
  return timers_.size() - 1;
}

void TimerQueue::Schedule(Timer& t) {
  // Dividing first shows whether skip intervals still fit below kNever, so the product below
  // cannot overflow.
  const uint64_t room = (kNever - t.origin_ms) / t.interval_ms;
  t.due_ms = static_cast<uint64_t>(t.skip) >= room
                 ? kNever
                 : t.origin_ms + static_cast<uint64_t>(t.skip) * t.interval_ms;
}

int TimerQueue::RunDue(uint64_t now_ms) {
  int ran = 0;
  const size_t count = timers_.size();  // timers added by a tick wait for the next run
  for (size_t i = 0; i < count; ++i) {
    Timer& t = timers_[i];
    if (t.due_ms > now_ms) continue;
    const int64_t taken = t.skip;
    t.origin_ms = t.due_ms;
    t.skip = 1;
    Schedule(t);
    // With interval 16 and a tick due at 116, a run at 120 sets 132; a run at 140 finds 132 past
    // as well and restarts the grid, giving 156.
    if (t.due_ms <= now_ms) {
      t.origin_ms = now_ms;
      Schedule(t);
    }
    ++ran;
    t.on_tick(taken);
  }
  return ran;
}

int64_t TimerQueue::TakePassed(Id id, uint64_t now_ms) {
  Timer& t = timers_[id];
  if (now_ms <= t.origin_ms) return 0;
  // The cap leaves the pending tick's own point to RunDue. Origin 100, interval 10, skip 5 at 137:
  // three points pass, leaving origin 130 and skip 2, still due at 150.
  const int64_t passed =
      std::min(static_cast<int64_t>((now_ms - t.origin_ms) / t.interval_ms), t.skip - 1);
  t.origin_ms += static_cast<uint64_t>(passed) * t.interval_ms;
  t.skip -= passed;
  return passed;
}

void TimerQueue::SetNextTick(Id id, int64_t intervals) {
  Timer& t = timers_[id];
  t.skip = std::max<int64_t>(intervals, 1);
  Schedule(t);
}

std::optional<uint64_t> TimerQueue::NextDeadline() const {
  // The size is no timer's index, so none is left out.
  return NextDeadlineBesides(timers_.size());
}

std::optional<uint64_t> TimerQueue::NextDeadlineBesides(Id id) const {
  std::optional<uint64_t> next;
  for (size_t i = 0; i < timers_.size(); ++i) {
    if (i != id && (!next || timers_[i].due_ms < *next)) next = timers_[i].due_ms;
  }
  return next;
}

}  // namespace ws::platform
