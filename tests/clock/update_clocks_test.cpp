/*
 * Checks how a time of day becomes frame indices and which commands carry them to the player. A
 * simulated or scripted clock supplies the time, UpdateClocks does the work, and RecordingPlayer
 * stands in for the movie and keeps what it is sent. The tests then read that list by position, so
 * they depend on the order of sending: 0, 2 and 4 are the second, minute and hour of the first
 * watch, and 12 is the date.
 */
#include "clock/update_clocks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.h"

namespace ws::clock {
namespace {

using platform::sim::CivilTime;
using platform::sim::SimOptions;
using platform::sim::SimPlatform;

// The index grows by 5 an hour, one step for 12 minutes, and rounds to the nearest step. A tie
// goes to the even neighbour: 0:06 is 0.5 and gives 0, 0:18 is 1.5 and gives 2, 0:30 is 2.5 and
// gives 2 again. The afternoon runs on to 120 and does not start over at noon.
TEST(HourIndex, WorkedValues) {
  struct Row {
    int16_t h, m;
    int32_t index;
  };
  const Row rows[] = {
      {0, 0, 0},   {0, 5, 0},     {0, 6, 0},     {0, 7, 1},     {0, 18, 2},   {0, 30, 2},
      {0, 42, 4},  {0, 54, 4},    {1, 6, 6},     {11, 54, 60},  {11, 59, 60}, {12, 6, 60},
      {13, 0, 65}, {23, 53, 119}, {23, 54, 120}, {23, 59, 120},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(HourIndex(r.h, r.m), r.index) << r.h << ":" << r.m;
  }
}

// The same rule in integers, for every minute of the day; and the hold times that follow from
// it: even indices 2..118 for 13 minutes, odd ones for 11, 0 for 7 and 120 for 6.
TEST(HourIndex, AgreesWithIntegerRuleAllDay) {
  std::map<int32_t, int> minutes_held;
  for (int16_t h = 0; h < 24; ++h) {
    for (int16_t m = 0; m < 60; ++m) {
      // q is the step reached and r the minutes past it, with 6 as the tie. At 0:18, t = 18 gives
      // q = 1 and r = 6; q is odd, so the index is 2.
      const int t = 60 * h + m, q = t / 12, r = t % 12;
      const int want = r < 6 ? q : r > 6 ? q + 1 : (q % 2 == 0 ? q : q + 1);
      ASSERT_EQ(HourIndex(h, m), want) << h << ":" << m;
      ++minutes_held[want];
    }
  }
  // Indices 0 to 120 all occur. This is checked before the lookups below, where operator[] would
  // quietly add a missing one.
  ASSERT_EQ(minutes_held.size(), 121u);
  EXPECT_EQ(minutes_held[0], 7);
  EXPECT_EQ(minutes_held[120], 6);
  // An even index wins the tie on both sides and gains two minutes over an odd one. Index 0 has
  // only its upper half, 0:00 to 0:06, and 120 only 23:54 to 23:59.
  for (int i = 1; i < 120; ++i) EXPECT_EQ(minutes_held[i], i % 2 == 0 ? 13 : 11) << i;
}

struct Sent {
  std::string target;
  int32_t index;
};

class RecordingPlayer : public movie::Automation {
 public:
  std::vector<Sent> sent;
  movie::Variant Invoke(int32_t dispid, std::span<const movie::Variant> args) override {
    EXPECT_EQ(dispid, movie::kDispidTGotoFrame);
    // The target is copied into a string of its own, so the record outlives the arguments.
    // std::get throws if the index is not sent as a 32-bit integer.
    sent.push_back({std::string(movie::TextOf(args[0]).value()), std::get<int32_t>(args[1])});
    return {};
  }
};

SimOptions At(int day, int h, int m, int s) {
  SimOptions o;
  o.start = CivilTime{2026, 3, day, h, m, s, 0};
  return o;
}

// The 29 targets in the order of sending, written out here: a target misspelt in the
// driver's table does not match them.
const char* const kTargets[29] = {
    "Veloria/seconde",
    "Veloria/seconde shadow",
    "Veloria/minute",
    "Veloria/minute shadow",
    "Veloria/heure",
    "Veloria/heure shadow",
    "Tarnvik/seconde",
    "Tarnvik/seconde shadow",
    "Tarnvik/minute",
    "Tarnvik/minute shadow",
    "Tarnvik/heure",
    "Tarnvik/heure shadow",
    "Tarnvik/date",
    "Milrose/minute",
    "Milrose/minute shadow",
    "Milrose/heure",
    "Milrose/heure shadow",
    "Quenby/seconde",
    "Quenby/seconde shadow",
    "Quenby/minute",
    "Quenby/minute shadow",
    "Quenby/heure",
    "Quenby/heure shadow",
    "Veloria2/seconde",
    "Veloria2/seconde shadow",
    "Veloria2/minute",
    "Veloria2/minute shadow",
    "Veloria2/heure",
    "Veloria2/heure shadow",
};

TEST(UpdateClocks, SendsTheTableInOrderWithTheIndices) {
  SimPlatform platform(At(5, 13, 7, 42));
  RecordingPlayer player;
  UpdateClocks(platform, player);
  ASSERT_EQ(player.sent.size(), 29u);
  // 13:07 is 13 * 5 + 7 / 12 = 65.58, which rounds to 66, and the 5th of the month has index 4.
  const std::map<std::string, int32_t> want_by_kind = {
      {"seconde", 42}, {"minute", 7}, {"heure", 66}, {"date", 4}};
  std::map<std::string, int> per_watch;
  for (size_t i = 0; i < player.sent.size(); ++i) {
    const Sent& s = player.sent[i];
    EXPECT_EQ(s.target, kTargets[i]) << i;
    const std::string watch = s.target.substr(0, s.target.find('/'));
    std::string hand = s.target.substr(s.target.find('/') + 1);
    // Cuts off " shadow", so that a shadow is held to the index of its hand. Without a space, find
    // returns npos and the name stays whole.
    hand = hand.substr(0, hand.find(' '));
    EXPECT_EQ(s.index, want_by_kind.at(hand)) << s.target;
    ++per_watch[watch];
  }
  EXPECT_EQ(player.sent.front().target, "Veloria/seconde");
  EXPECT_EQ(player.sent[12].target, "Tarnvik/date");
  EXPECT_EQ(player.sent.back().target, "Veloria2/heure shadow");
  const std::map<std::string, int> want_counts = {
      {"Veloria", 6}, {"Tarnvik", 7}, {"Milrose", 4}, {"Quenby", 6}, {"Veloria2", 6}};
  EXPECT_EQ(per_watch, want_counts);
}

TEST(UpdateClocks, DateIndexRunsFromZeroToThirty) {
  for (int day : {1, 31}) {
    SimPlatform platform(At(day, 23, 59, 59));
    RecordingPlayer player;
    UpdateClocks(platform, player);
    EXPECT_EQ(player.sent[12].index, day - 1);
    // The last minute of the day stays at 120 and does not wrap to 0.
    EXPECT_EQ(player.sent[4].index, 120);  // 23:59
  }
}

TEST(UpdateClocks, UnchangedTimeStillSendsEveryCommand) {
  SimPlatform platform(At(5, 8, 0, 0));
  RecordingPlayer player;
  UpdateClocks(platform, player);
  UpdateClocks(platform, player);
  // Two rounds of 29 commands: nothing is held back because the index is the same as before.
  EXPECT_EQ(player.sent.size(), 58u);
}

// Each value comes from its own reading of the clock: a clock that turns from 12:59:59 to
// 13:00:00 between the hour and the minute readings gives hour 12 with minute 0.
class SteppingClock : public platform::Clock {
 public:
  std::vector<platform::TimeOfDay> readings = {{12, 59, 59}, {13, 0, 0}, {13, 0, 0}};
  size_t next = 0;
  int date_readings = 0;
  // at() throws when the three readings are used up, so a fourth call fails the test.
  platform::TimeOfDay Time() override { return readings.at(next++); }
  platform::CalendarDate Date() override {
    ++date_readings;
    return {2026, 3, 5};
  }
  float Timer() override { return 12 * 3600 + 59 * 60 + 59; }
};

TEST(UpdateClocks, ReadsTheClockFourTimes) {
  SteppingClock clock;
  RecordingPlayer player;
  UpdateClocks(clock, player);
  // Three readings of the time, for hour, minute and second, and the one of the date below make
  // the four.
  EXPECT_EQ(clock.next, 3u);
  EXPECT_EQ(clock.date_readings, 1);
  // A single shared reading would give 65, both for 12:59, which rounds up, and for 13:00.
  EXPECT_EQ(player.sent[4].index, 60);  // hour 12 from the first reading, minute 0 from the second
  EXPECT_EQ(player.sent[2].index, 0);
  // The second comes from the third reading; taken from the first it would be 59.
  EXPECT_EQ(player.sent[0].index, 0);
}

}  // namespace
}  // namespace ws::clock
