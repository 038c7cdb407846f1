/*
 * Passes the timer's grid points to the engine and, after each tick, tells the timer when to wake
 * next.
 */
#include "movie/player_clock.h"

#include <algorithm>
#include <cmath>

namespace ws::movie {

int PlayerClock::period_ms() const {
  // A rate of 12 gives 1000 / 12 = 83.3, so 83 ms.
  const double rate = engine_.FrameRate();
  const int period = rate > 0 ? static_cast<int>(std::lround(1000.0 / rate)) : 1000;
  return std::max(period, 1);
}

void PlayerClock::Tick(int64_t intervals) {
  engine_.Tick(intervals);
  Reschedule();
  if (after_tick_) after_tick_();
}

void PlayerClock::Start(std::unique_ptr<platform::FrameTimer> timer) {
  timer_ = std::move(timer);
  Reschedule();
}

// Before Start there is no timer, so nothing can have passed.
void PlayerClock::CatchUp() const {
  if (!timer_) return;
  if (const int64_t passed = timer_->TakePassed(); passed > 0) engine_.Tick(passed);
}

void PlayerClock::Reschedule() {
  if (timer_) timer_->SetNextTick(engine_.TicksUntilChange());
}

}  // namespace ws::movie
