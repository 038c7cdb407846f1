/*
 * Runs a program against virtual time: timers, input, clock changes and posted calls all become
 * entries in queue_, which RunEventLoop and DoEvents take from the front through Dispatch.
 * Dispatch runs the entry, then presents the child if presenting is on, the window is shown and
 * the display is awake, then calls the after-event hook. A timer keeps itself going by queuing its
 * next entry each time one fires; while the display sleeps it goes to parked_ instead. Local time
 * is worked out from the start time, now_us_ and clock_offset_us_, so setting the clock moves no
 * queued entry.
 */
#include "platform/sim/sim_platform.h"

#include <algorithm>
#include <utility>

#include "gfx/pixel_convert.h"

namespace ws::platform::sim {

namespace {
constexpr int64_t kMicrosPerDay = 86'400'000'000;
}  // namespace

// The window reports positions in layout units.
SimPlatform::SimPlatform(SimOptions options)
    : options_(options), input_(options.twips_per_pixel / kTwipsPerLayoutUnit) {}

float SimPlatform::ScreenWidthTwips() const {
  return static_cast<float>(options_.screen_width) * options_.twips_per_pixel;
}
float SimPlatform::ScreenHeightTwips() const {
  return static_cast<float>(options_.screen_height) * options_.twips_per_pixel;
}

int SimPlatform::ShowCursor(bool show) {
  cursor_count_ += show ? 1 : -1;
  Trace(show ? "cursor show" : "cursor hide");
  return cursor_count_;
}

void SimPlatform::SetChildBounds(int x, int y, int width, int height) {
  child_bounds_ = {x, y, width, height};
  input_.SetChildBounds(x, y, width, height);
  // The child may have left pixels at its old place, so the next Present rebuilds the whole screen
  // rather than the child's dirty rectangles.
  present_all_ = true;
}

void SimPlatform::ShowWindow() {
  shown_ = true;
  if (options_.present) Present();
}

void SimPlatform::Present() {
  const bool all = present_all_;
  if (!all && !child_dirty_) return;
  // Cleared before Paint, so an InvalidateChild made while painting is kept for the next Present.
  present_all_ = child_dirty_ = false;
  const int w = options_.screen_width, h = options_.screen_height;
  const bool keep = options_.keep_screen;
  // Also resizes presented_ after a screen change; ShowChild indexes it as w times h pixels.
  if (all && keep) presented_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), back_color_);
  dirty_.clear();
  if (child_ == nullptr) return;
  const Bounds& b = child_bounds_;
  // As the X11 platform does: an image of the part the child paints, where it says which,
  // and its background colour shown beyond it.
  const gfx::IntRect whole{0, 0, b.width, b.height};
  const std::optional<uint32_t> child_back = child_->BackgroundRgb();
  const bool fresh = child_image_.Reserve(LentPart(whole, child_back, child_->PaintedArea()));
  child_->Paint(child_image_.frame(), fresh, dirty_);
  if (!keep) {
    // The screen lives elsewhere.
  } else if (all) {
    ShowChild(whole, child_back);
  } else {
    for (const gfx::IntRect& r : dirty_) ShowChild(gfx::Intersect(r, whole), child_back);
  }
  if (present_hook_) present_hook_(dirty_);
}

void SimPlatform::ShowChild(const gfx::IntRect& r, std::optional<uint32_t> child_back) {
  const int w = options_.screen_width, h = options_.screen_height;
  const Bounds& b = child_bounds_;
  const gfx::FrameBuffer& fb = child_image_.frame();
  gfx::CopyPixels(fb, r, presented_.data(), w, h, w, b.x, b.y, gfx::PixelMasks{}, back_color_);
  if (!child_back) return;
  gfx::ForEachPartOutside(r, gfx::Bounds(fb), [&](const gfx::IntRect& part) {
    // Child pixels become screen pixels: with the child at x 100, a part from 0 to 50 fills
    // columns 100 to 149, and what falls off the screen is clipped.
    const gfx::IntRect on_screen =
        gfx::Intersect({part.x0 + b.x, part.y0 + b.y, part.x1 + b.x, part.y1 + b.y}, {0, 0, w, h});
    for (int y = on_screen.y0; y < on_screen.y1; ++y) {
      const auto row = presented_.begin() + static_cast<ptrdiff_t>(y) * w;
      std::fill(row + on_screen.x0, row + on_screen.x1, *child_back);
    }
  });
}

void SimPlatform::Schedule(Micros at_us, std::function<void()> event, Phase phase) {
  queue_.emplace(std::pair{at_us, phase}, std::move(event));
}

void SimPlatform::ScheduleInput(const InputEvent& event) {
  Schedule(event.at, [this, event] { DeliverInput(event); });
}

void SimPlatform::ScheduleClockSet(Micros at, const CivilTime& to) {
  // The offset makes start + at + offset equal `to`. With a start of 12:00:00, a change at 60 s to
  // 13:00:00 gives 3600 - 60 = 3540 s, so at 90 s the clock reads 13:00:30.
  Schedule(at, [this, at, to] { clock_offset_us_ = ToMicros(to) - ToMicros(options_.start) - at; });
}

void SimPlatform::ScheduleScreenChange(Micros at, int width, int height) {
  Schedule(at, [this, width, height] {
    options_.screen_width = width;
    options_.screen_height = height;
    present_all_ = true;
    if (events_) events_->Resize();
  });
}

void SimPlatform::ScheduleDisplayPower(Micros at, bool on) {
  Schedule(at, [this, on] {
    if (display_asleep_ == !on) return;
    display_asleep_ = !on;
    if (display_asleep_) return;
    // The list is emptied here, otherwise the next power-up would start these timers a second
    // time. Their ticks are queued, not called, and each re-queues itself from now: a 100 ms timer
    // parked at 300 ms, with power back at 750 ms, ticks at 750 and 850.
    for (const auto& [grid, index] : std::exchange(parked_, {})) {
      if (grid) {
        Schedule(now_us_, [this, i = index] { FireGridPoint(i); });
      } else {
        Schedule(now_us_, [this, i = index] { FireTimer(i); });
      }
    }
  });
}

void SimPlatform::ScheduleCall(Micros at, std::function<void()> call) {
  Schedule(at, std::move(call));
}

void SimPlatform::ScheduleObservation(Micros at, std::function<void()> look) {
  Schedule(at, std::move(look), Phase::Observation);
}

void SimPlatform::StartTimer(int interval_ms, std::function<void()> on_tick, TickInputs) {
  const int64_t interval = std::max<int64_t>(1, interval_ms) * 1000;
  const size_t index = timers_.size();
  timers_.push_back({interval, std::move(on_tick)});
  Schedule(now_us_ + interval, [this, index] { FireTimer(index); });
}

void SimPlatform::FireTimer(size_t index) {
  if (display_asleep_) {
    // Nothing is queued from here, so the timer stands still until ScheduleDisplayPower wakes it.
    parked_.emplace_back(false, index);
    return;
  }
  // The next tick is queued before this one runs, so that a handler that pumps events still
  // sees the timer going on.
  Schedule(now_us_ + timers_[index].interval_us, [this, index] { FireTimer(index); });
  timers_[index].on_tick();
}

class SimPlatform::SimFrameTimer final : public FrameTimer {
 public:
  SimFrameTimer(SimPlatform& platform, size_t index) : platform_(platform), index_(index) {}
  int64_t TakePassed() override {
    GridTimer& t = platform_.grid_timers_[index_];
    const int64_t passed = t.passed;
    t.passed = 0;
    // next counts from the last point taken, so it shrinks with the points handed over: passed 2
    // and next 5 become 0 and 3, the same moment on the grid.
    t.next -= passed;
    return passed;
  }
  void SetNextTick(int64_t intervals) override {
    GridTimer& t = platform_.grid_timers_[index_];
    t.next = std::max<int64_t>(intervals, 1);
    if (t.passed >= t.next) {  // that point has gone by: at once
      // Queued rather than called, so the owner is not re-entered from its own call; TickIfDue
      // checks again when the entry runs, in case another tick has taken the points meanwhile.
      const size_t index = index_;
      platform_.Schedule(platform_.now_us_, [p = &platform_, index] { p->TickIfDue(index); });
    }
  }

 private:
  SimPlatform& platform_;
  size_t index_;
};

std::unique_ptr<FrameTimer> SimPlatform::StartFrameTimer(int interval_ms,
                                                         std::function<void(int64_t)> on_tick) {
  if (!options_.frame_timer_sleeps) {
    return Platform::StartFrameTimer(interval_ms, [this, tick = std::move(on_tick)](int64_t n) {
      ++frame_ticks_;
      tick(n);
    });
  }
  const int64_t interval = std::max<int64_t>(1, interval_ms) * 1000;
  const size_t index = grid_timers_.size();
  grid_timers_.push_back({interval, 0, 1, std::move(on_tick)});
  Schedule(now_us_ + interval, [this, index] { FireGridPoint(index); });
  return std::make_unique<SimFrameTimer>(*this, index);
}

void SimPlatform::FireGridPoint(size_t index) {
  if (display_asleep_) {
    parked_.emplace_back(true, index);
    return;
  }
  // As FireTimer: the next point is queued before this one runs.
  Schedule(now_us_ + grid_timers_[index].interval_us, [this, index] { FireGridPoint(index); });
  ++grid_timers_[index].passed;
  TickIfDue(index);
}

void SimPlatform::TickIfDue(size_t index) {
  GridTimer& t = grid_timers_[index];
  // With next at 3, points one and two return here and the third calls on_tick(3).
  if (t.passed < t.next || display_asleep_) return;
  const int64_t taken = t.passed;
  // Reset before the call, because on_tick may use SetNextTick to choose its next point and a
  // later reset would undo that.
  t.passed = 0;
  t.next = 1;
  ++frame_ticks_;
  t.on_tick(taken);
}

void SimPlatform::PostEvent(std::function<void()> event) {
  Schedule(now_us_, std::move(event));
}

void SimPlatform::Dispatch(Queue::iterator it) {
  // The entry leaves the queue before it runs: a handler may call DoEvents, which would otherwise
  // find the same entry at the front and run it again.
  std::function<void()> event = std::move(it->second);
  queue_.erase(it);
  ++events_handled_;
  event();
  // A ProgramEnded thrown by the event skips both the present and the hook.
  if (options_.present && shown_ && !display_asleep_) Present();
  if (after_event_) after_event_();
}

void SimPlatform::DoEvents() {
  ++do_events_calls_;
  while (Due(now_us_)) Dispatch(queue_.begin());
  // Nothing more is due: the busy caller's clock moves on, to the next event at the latest.
  Micros next = now_us_ + options_.pump_step_us;
  // From 5000 with a step of 1000 and the next entry at 5400, the clock stops at 5400 and that
  // entry runs in the next call.
  if (!queue_.empty()) next = std::min(next, queue_.begin()->first.first);
  now_us_ = next;
}

void SimPlatform::RunEventLoop() {
  try {
    while (Due(until_us_)) {
      // An entry may have been scheduled for a time already past; max keeps the clock from running
      // backwards.
      now_us_ = std::max(now_us_, queue_.begin()->first.first);
      Dispatch(queue_.begin());
    }
    now_us_ = std::max(now_us_, until_us_);
    Trace("until");
  } catch (const ProgramEnded&) {
    ended_ = true;
  }
}

void SimPlatform::EndProgram() {
  Trace("end");
  ended_ = true;
  throw ProgramEnded{};
}

void SimPlatform::DeliverInput(const InputEvent& e) {
  const auto x = static_cast<float>(e.x), y = static_cast<float>(e.y);
  switch (e.kind) {
    case InputEvent::Kind::Move:
      input_.PointerMove(x, y, 0, 0);
      break;
    case InputEvent::Kind::Down:
      input_.PointerDown(x, y, kButtonLeft, 0);
      break;
    case InputEvent::Kind::Up:
      input_.PointerUp(x, y, kButtonLeft, 0);
      break;
    case InputEvent::Kind::Wheel:
      input_.Wheel(x, y, 0);
      break;
    case InputEvent::Kind::Key:
      input_.Key(static_cast<int16_t>(e.code), 0);
      break;
  }
}

CivilTime SimPlatform::LocalTime() const {
  return FromMicros(ToMicros(options_.start) + now_us_ + clock_offset_us_);
}

TimeOfDay SimPlatform::Time() {
  const CivilTime t = LocalTime();
  return {static_cast<int16_t>(t.hour), static_cast<int16_t>(t.minute),
          static_cast<int16_t>(t.second)};
}

CalendarDate SimPlatform::Date() {
  const CivilTime t = LocalTime();
  return {static_cast<int16_t>(t.year), static_cast<int16_t>(t.month), static_cast<int16_t>(t.day)};
}

float SimPlatform::Timer() {
  int64_t of_day = (ToMicros(options_.start) + now_us_ + clock_offset_us_) % kMicrosPerDay;
  // The remainder is negative for local times before 1970; adding a day brings it back into the
  // range of one day.
  if (of_day < 0) of_day += kMicrosPerDay;
  return static_cast<float>(static_cast<double>(of_day) / 1e6);
}

void SimPlatform::Trace(std::string_view event) {
  if (trace_) trace_(Now(), event);
}

std::vector<uint32_t> SimPlatform::Screen() {
  const int w = options_.screen_width, h = options_.screen_height;
  std::vector<uint32_t> screen(static_cast<size_t>(w) * static_cast<size_t>(h),
                               0xFF000000u | back_color_);
  if (child_ == nullptr) return screen;
  std::vector<gfx::IntRect> dirty;
  const Bounds& b = child_bounds_;
  // Takes the image for the whole child, so if Present lent a different area, Reserve reports
  // fresh here and again at the next Present.
  const bool fresh = child_image_.Reserve(b.width, b.height);
  const gfx::FrameBuffer& fb = child_image_.frame();
  child_->Paint(child_image_.frame(), fresh, dirty);
  for (int y = 0; y < fb.height; ++y) {
    const int sy = b.y + y;
    if (sy < 0 || sy >= h) continue;
    for (int x = 0; x < fb.width; ++x) {
      const int sx = b.x + x;
      if (sx < 0 || sx >= w) continue;
      screen[static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)] =
          fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(fb.stride) +
                    static_cast<size_t>(x)];
    }
  }
  return screen;
}

}  // namespace ws::platform::sim
