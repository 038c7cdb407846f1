// Readings of the local clock.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/local_clock.h"

namespace ws::platform {
namespace {

TEST(LocalClock, ReadingsFromTheCalendarTime) {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 59;
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(t, 500'000'000), 86399.5f);
  const TimeOfDay tod = TimeOfDayFrom(t);
  EXPECT_EQ(tod.hour, 23);
  EXPECT_EQ(tod.minute, 59);
  EXPECT_EQ(tod.second, 59);
  const CalendarDate d = DateFrom(t);
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  t.tm_sec = 60;  // a leap second
  EXPECT_EQ(TimeOfDayFrom(t).second, 59);
  t = std::tm{};
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(t, 250'000'000), 0.25f);
}

TEST(LocalClock, TimerAgreesWithTimeOfDay) {
  // Two readings a moment apart; retried when a second boundary falls between them.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const TimeOfDay tod = LocalTimeOfDay();
    const float timer = LocalTimer();
    const float whole = static_cast<float>(tod.hour * 3600 + tod.minute * 60 + tod.second);
    if (timer >= whole && timer < whole + 1.0f) return;
  }
  ADD_FAILURE() << "Timer() and Time() disagree on the time of day";
}

}  // namespace
}  // namespace ws::platform
