// The simulated clock's calendar: days counted from 1970-01-01, across the ends of February in
// leap years and others (the day counts are the Unix calendar's).
#include "platform/sim/civil_time.h"

#include <gtest/gtest.h>

namespace ws::platform::sim {
namespace {

TEST(CivilTime, DaysAcrossTheEndsOfFebruary) {
  constexpr int64_t kDay = 86'400'000'000;
  const struct {
    CivilTime date;
    int64_t days;  // since 1970-01-01
  } cases[] = {
      {{1970, 1, 1}, 0},       {{2000, 2, 29}, 11016}, {{2000, 3, 1}, 11017},
      {{2026, 12, 31}, 20818}, {{2027, 2, 28}, 20877}, {{2027, 3, 1}, 20878},
      {{2028, 1, 31}, 21214},  {{2028, 2, 29}, 21243}, {{2028, 3, 1}, 21244},
      {{2100, 2, 28}, 47540},  {{2100, 3, 1}, 47541},
  };
  for (const auto& c : cases) {
    const std::string name = FormatCivilTime(c.date);
    EXPECT_EQ(ToMicros(c.date), c.days * kDay) << name;
    const CivilTime back = FromMicros(c.days * kDay + 1);
    EXPECT_EQ(back.year, c.date.year) << name;
    EXPECT_EQ(back.month, c.date.month) << name;
    EXPECT_EQ(back.day, c.date.day) << name;
  }
  // The day after 28 February: the 29th in 2028, 1 March in 2027 and 2100.
  EXPECT_EQ(FromMicros(ToMicros({2028, 2, 28}) + kDay).day, 29);
  EXPECT_EQ(FromMicros(ToMicros({2027, 2, 28}) + kDay).month, 3);
  EXPECT_EQ(FromMicros(ToMicros({2100, 2, 28}) + kDay).month, 3);
}

}  // namespace
}  // namespace ws::platform::sim
