#include "platform/timer_queue.h"

#include <algorithm>
#include <utility>

namespace ws::platform {

void TimerQueue::Add(uint64_t now_ms, int interval_ms, std::function<void()> on_tick) {
  const uint64_t interval = static_cast<uint64_t>(std::max(interval_ms, 1));
  timers_.push_back(Timer{interval, now_ms + interval, std::move(on_tick)});
}

int TimerQueue::RunDue(uint64_t now_ms) {
  int ran = 0;
  const size_t count = timers_.size();  // timers added by a tick wait for the next run
  for (size_t i = 0; i < count; ++i) {
    Timer& t = timers_[i];
    if (t.due_ms > now_ms) continue;
    t.due_ms += t.interval_ms;
    if (t.due_ms <= now_ms) t.due_ms = now_ms + t.interval_ms;
    ++ran;
    t.on_tick();
  }
  return ran;
}

std::optional<uint64_t> TimerQueue::NextDeadline() const {
  std::optional<uint64_t> next;
  for (const Timer& t : timers_) {
    if (!next || t.due_ms < *next) next = t.due_ms;
  }
  return next;
}

}  // namespace ws::platform
