#include "platform/clock_ticks.h"

#include <algorithm>
#include <utility>

namespace ws::platform {

bool ClockTicks::Start(int interval_ms, std::function<void()> on_tick, ChildCalls child) {
  if (id_) return false;
  interval_ms_ = static_cast<uint64_t>(std::max(interval_ms, 1));
  on_tick_ = std::move(on_tick);
  child_ = std::move(child);
  id_ = queue_.AddGrid(now_ms_(), interval_ms, [this](int64_t taken) { OnTick(taken); });
  return true;
}

ClockTicks::ChildCalls ClockTicks::CallsOf(ChildWindow* const& child) {
  return {[&child] {
            if (child) child->BeginCalls();
          },
          [&child] { return child && child->RepeatChangesNothing(); }};
}

void ClockTicks::NoteChange() {
  ++changes_;
  EndQuiet();
}

void ClockTicks::NoteChildChange() {
  ++child_changes_;
  EndQuiet();
}

void ClockTicks::EndQuiet() {
  if (!quiet_) return;
  quiet_ = false;
  queue_.SetNextTick(*id_, 1);
}

void ClockTicks::CatchUp() {
  if (!quiet_ || running_ != Running::Nothing) return;
  // Ticks due before another timer's tick ran before it; one due with it or later runs after
  // it, when that tick may have changed what the slept-through ticks would find.
  uint64_t limit = now_ms_();
  if (const std::optional<uint64_t> other = queue_.NextDeadlineBesides(*id_);
      other && *other <= limit) {
    if (*other == 0) return;
    limit = *other - 1;
  }
  Replay(queue_.TakePassed(*id_, limit));
}

void ClockTicks::Replay(int64_t ticks) {
  if (ticks <= 0) return;
  const Running outer = running_;
  running_ = Running::Replay;
  for (int64_t i = 0; i < ticks; ++i) on_tick_();
  running_ = outer;
}

void ClockTicks::OnTick(int64_t taken) {
  // A tick that comes later than the grid point after the last one taken takes the points
  // slept through that the loop has not caught up with yet.
  Replay(taken - 1);

  const uint64_t changes = changes_, child_changes = child_changes_;
  const Running outer = running_;
  quiet_ = false;
  running_ = Running::Tick;
  second_read_ = -1;
  whole_seconds_ = true;
  const bool asks_child = child_.begin && child_.repeat_changes_nothing;
  if (asks_child) child_.begin();
  on_tick_();
  running_ = outer;
  // Whether the child would stay as it is (asked in any case: it stops keeping the calls).
  const bool child_rests = asks_child && child_.repeat_changes_nothing();
  if (changes_ != changes || !whole_seconds_ || second_read_ < 0 || quiet_) return;
  if (child_changes_ != child_changes && !child_rests) return;

  // Nothing changed, or the child only, and the same calls would change it no further: the
  // ticks until the second is over would read what this one read, find what it left, and
  // change nothing.
  const uint64_t origin = queue_.LastTaken(*id_);
  if (holds_until_ms_ <= origin + interval_ms_) return;  // the next tick reads a new second
  quiet_second_ = second_read_;
  quiet_ = true;
  const uint64_t intervals = (holds_until_ms_ - origin + interval_ms_ - 1) / interval_ms_;
  queue_.SetNextTick(*id_, static_cast<int64_t>(intervals));
}

std::tm ClockTicks::Read(long* nanoseconds) {
  if (running_ == Running::Replay) {
    if (nanoseconds) *nanoseconds = 0;
    return LocalTimeAt(quiet_second_);
  }
  const LocalReading r = wall_();
  if (nanoseconds) *nanoseconds = r.nanoseconds;
  if (running_ == Running::Tick) {
    if (second_read_ >= 0 && r.second != second_read_) whole_seconds_ = false;
    second_read_ = r.second;
    // The loop's clock, read after the wall clock, to the whole millisecond below, and a
    // millisecond to spare: the end of the second as the loop sees it never comes late.
    const uint64_t left_ms = static_cast<uint64_t>(1'000'000'000 - r.nanoseconds) / 1'000'000;
    holds_until_ms_ = now_ms_() + (left_ms > 0 ? left_ms - 1 : 0);
  }
  return r.local;
}

float ClockTicks::Timer() {
  long nanoseconds = 0;
  const std::tm local = Read(&nanoseconds);
  if (running_ == Running::Tick) whole_seconds_ = false;  // a reading finer than the second
  return SecondsSinceMidnight(local, nanoseconds);
}

}  // namespace ws::platform
