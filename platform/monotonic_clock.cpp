/*
 * Turns one monotonic clock reading into whole milliseconds.
 */
#include "platform/monotonic_clock.h"

#include <ctime>

namespace ws::platform {

uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Rounds down: 2 s and 1,999,999 ns give 2001.
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1'000'000);
}

}  // namespace ws::platform
