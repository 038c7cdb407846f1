// Module1: the saver's shared state and the pause.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace ws::saver {

struct Module1 {
  explicit Module1(platform::Platform& platform) : platform_(platform) {}

  // The first report of activity after start-up is still to be forgiven.
  bool FirstActivityPending = false;
  // Position (layout units) of the last activity report that differed from the one before;
  // (-1, -1) marks a key.
  float LastX = 0.0f;
  float LastY = 0.0f;
  // A pause is running (past its guards and not yet returned).
  bool PauseActive = false;

  // Waits until at least `seconds` seconds of the time of day have passed, handling every
  // event of the thread meanwhile. Returns at once for seconds <= 0 and inside another pause.
  void Pause(int16_t seconds);

 private:
  platform::Platform& platform_;
};

}  // namespace ws::saver
