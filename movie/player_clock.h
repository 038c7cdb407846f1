// The player's frame clock, as the player component and the hack both run it: the engine's
// frames at the movie's rate, on a FrameTimer that sleeps through the intervals in which
// nothing can change. Before any call from outside (a go-to, pointer input) the engine catches
// up with the intervals that passed unseen; after any call, and after each tick, the timer is
// told when the next change can come. Scripts and commands so run at exactly the times of
// playing frame by frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/platform.h"
#include "player/player.h"

namespace ws::movie {

class PlayerClock {
 public:
  // `after_tick` runs after each tick of the timer has moved the engine on.
  PlayerClock(player::Player& engine, std::function<void()> after_tick)
      : engine_(engine), after_tick_(std::move(after_tick)) {}

  // The interval between two frames of the engine's movie, in whole milliseconds (at least
  // one; a second for a movie without a rate).
  int period_ms() const;
  // What the timer calls on each tick: the grid points it takes.
  void Tick(int64_t intervals);
  // Starts the clock on `timer`, whose ticks call Tick.
  void Start(std::unique_ptr<platform::FrameTimer> timer);
  bool started() const { return timer_ != nullptr; }

  // Before a call from outside: the engine takes the intervals that passed unseen.
  void CatchUp() const;
  // After a call: when the next change can come.
  void Reschedule();

 private:
  player::Player& engine_;
  std::function<void()> after_tick_;
  std::unique_ptr<platform::FrameTimer> timer_;
};

}  // namespace ws::movie
