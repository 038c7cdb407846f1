// Readings of the local clock, as the platform interface gives them.
#pragma once

#include <ctime>

#include "platform/platform.h"

namespace ws::platform {

TimeOfDay TimeOfDayFrom(const std::tm& local);
CalendarDate DateFrom(const std::tm& local);
// Seconds since local midnight, with the fraction of the current second.
float SecondsSinceMidnight(const std::tm& local, long nanoseconds);

// One reading of the real clock: the second since the epoch, the nanoseconds into it, and the
// local time of that second.
struct LocalReading {
  std::time_t second = 0;
  long nanoseconds = 0;
  std::tm local{};
};
LocalReading ReadLocalClock();
// The local time of a second since the epoch.
std::tm LocalTimeAt(std::time_t second);

// Readings of the real clock; each call reads it anew.
TimeOfDay LocalTimeOfDay();
CalendarDate LocalDate();
float LocalTimer();

// The real local clock behind the platform's clock interface.
class LocalClock final : public Clock {
 public:
  TimeOfDay Time() override { return LocalTimeOfDay(); }
  CalendarDate Date() override { return LocalDate(); }
  float Timer() override { return LocalTimer(); }
};

}  // namespace ws::platform
