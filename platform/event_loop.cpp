/*
 * Makes each pass of the shared loop and works out how long the loop may sleep before the next.
 * Native input goes out through input_, ticks come from timers_, and what they change comes back
 * as child_dirty_ or posted events. InvalidateChild and PostEvent also tell clock_ticks_, so its
 * slept-through stretch ends.
 */
#include "platform/event_loop.h"

#include <utility>

namespace ws::platform {

EventLoopPlatform::EventLoopPlatform(float layout_units_per_pixel, uint64_t (*now_ms)())
    : input_(layout_units_per_pixel), now_ms_(now_ms), clock_ticks_(timers_, now_ms) {}

void EventLoopPlatform::SetChildWindow(ChildWindow* child) {
  child_ = child;
  input_.SetChild(child);
  child_dirty_ = true;
}

void EventLoopPlatform::InvalidateChild() {
  child_dirty_ = true;
  clock_ticks_.NoteChildChange();
}

void EventLoopPlatform::SetWindowEvents(WindowEvents* events) {
  events_ = events;
  input_.SetEvents(events);
}

void EventLoopPlatform::StartTimer(int interval_ms, std::function<void()> on_tick,
                                   TickInputs inputs) {
  // on_tick is copied here, not moved: Start returns false when its one timer already runs, and
  // the plain timer below then needs it. CallsOf takes child_ by reference, so a child set later
  // is still the one asked.
  if (inputs == TickInputs::ClockSeconds &&
      clock_ticks_.Start(interval_ms, on_tick, ClockTicks::CallsOf(child_)))
    return;
  timers_.Add(now_ms_(), interval_ms, std::move(on_tick));
}

std::unique_ptr<FrameTimer> EventLoopPlatform::StartFrameTimer(
    int interval_ms, std::function<void(int64_t)> on_tick) {
  const TimerQueue::Id id = timers_.AddGrid(now_ms_(), interval_ms, std::move(on_tick));
  return std::make_unique<QueueFrameTimer>(timers_, id, now_ms_);
}

void EventLoopPlatform::PostEvent(std::function<void()> event) {
  // A clock tick that posts an event thus counts as a change and is not slept after.
  clock_ticks_.NoteChange();
  posted_.Post(std::move(event));
}

void EventLoopPlatform::DoEvents() {
  if (!display_asleep_) clock_ticks_.CatchUp();
  HandleNativeEvents();
  if (!display_asleep_) timers_.RunDue(now_ms_());
  posted_.RunQueued();
  if (!display_asleep_) Present();
}

void EventLoopPlatform::Turn() {
  // A pending present must not count while the display sleeps: DoEvents skips Present then, so a
  // zero deadline would keep the loop spinning.
  const bool busy = !posted_.empty() || (!display_asleep_ && PresentPending());
  const std::optional<uint64_t> deadline =
      display_asleep_ ? DisplayCheckDeadline() : timers_.NextDeadline();
  WaitForNative(busy ? std::optional<uint64_t>(0) : deadline);
  DoEvents();
}

void EventLoopPlatform::RunEventLoop() {
  for (;;) Turn();
}

void EventLoopPlatform::SetDisplayAsleep(bool asleep) {
  if (asleep == display_asleep_) return;
  display_asleep_ = asleep;
  // Awake again: the clock driver's next tick is due now, whatever it slept through.
  if (!asleep) clock_ticks_.NoteChange();
}

TimeOfDay EventLoopPlatform::Time() {
  return clock_ticks_.Time();
}
CalendarDate EventLoopPlatform::Date() {
  return clock_ticks_.Date();
}
float EventLoopPlatform::Timer() {
  return clock_ticks_.Timer();
}

}  // namespace ws::platform
