// Twenty-four hours of the saver on the simulated platform, virtual time in whole
// microseconds: across midnight and a month's end, with the clock set back over midnight, set
// back again and set forward. At every tick every command that the driver sends must name the
// clip its row names and carry the index that the local time gives; memory must stay flat after
// the first hour; and the saver must never end until the user shows activity.
#include <gtest/gtest.h>
#include <malloc.h>

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/civil_time.h"
#include "platform/sim/sim_platform.h"
#include "saver/saver_program.h"

namespace ws::saver {
namespace {

using platform::sim::CivilTime;
using platform::sim::FromMicros;
using platform::sim::InputEvent;
using platform::sim::Micros;
using platform::sim::SimOptions;
using platform::sim::SimPlatform;
using platform::sim::ToMicros;

constexpr Micros kSecond = 1'000'000, kHour = 3600 * kSecond;

enum Hand { kSecondHand, kMinuteHand, kHourHand, kDateWheel };

// The 29 commands of a tick, written out here rather than taken from the driver's table.
struct Row {
  std::string_view target;
  Hand hand;
};
constexpr std::array<Row, 29> kRows = {{
    {"Veloria/seconde", kSecondHand},
    {"Veloria/seconde shadow", kSecondHand},
    {"Veloria/minute", kMinuteHand},
    {"Veloria/minute shadow", kMinuteHand},
    {"Veloria/heure", kHourHand},
    {"Veloria/heure shadow", kHourHand},
    {"Tarnvik/seconde", kSecondHand},
    {"Tarnvik/seconde shadow", kSecondHand},
    {"Tarnvik/minute", kMinuteHand},
    {"Tarnvik/minute shadow", kMinuteHand},
    {"Tarnvik/heure", kHourHand},
    {"Tarnvik/heure shadow", kHourHand},
    {"Tarnvik/date", kDateWheel},
    {"Milrose/minute", kMinuteHand},
    {"Milrose/minute shadow", kMinuteHand},
    {"Milrose/heure", kHourHand},
    {"Milrose/heure shadow", kHourHand},
    {"Quenby/seconde", kSecondHand},
    {"Quenby/seconde shadow", kSecondHand},
    {"Quenby/minute", kMinuteHand},
    {"Quenby/minute shadow", kMinuteHand},
    {"Quenby/heure", kHourHand},
    {"Quenby/heure shadow", kHourHand},
    {"Veloria2/seconde", kSecondHand},
    {"Veloria2/seconde shadow", kSecondHand},
    {"Veloria2/minute", kMinuteHand},
    {"Veloria2/minute shadow", kMinuteHand},
    {"Veloria2/heure", kHourHand},
    {"Veloria2/heure shadow", kHourHand},
}};

// The hour index by whole numbers: 60·H + M minutes, twelve to a step, a half step to even.
int HourIndex(int h, int m) {
  const int t = 60 * h + m, q = t / 12, r = t % 12;
  return r < 6 ? q : r > 6 ? q + 1 : q + (q % 2);
}

TEST(LongRun, TwentyFourHoursOfTicksAreExact) {
  const CivilTime start{2026, 1, 31, 12, 0, 0, 0};
  struct ClockSet {
    Micros at;
    CivilTime to;
  };
  const std::vector<ClockSet> sets = {
      {12 * kHour + kHour / 2, {2026, 1, 31, 23, 40, 0, 0}},  // back over midnight and month
      {20 * kHour, {2026, 2, 1, 6, 0, 0, 0}},                 // back 70 minutes
      {22 * kHour, {2026, 2, 1, 11, 0, 0, 0}},                // forward three hours
  };
  // The local time at `now`, from the start and the clock settings alone.
  auto local = [&](Micros now) {
    Micros base = ToMicros(start), since = 0;
    for (const ClockSet& s : sets) {
      if (s.at <= now) base = ToMicros(s.to), since = s.at;
    }
    return FromMicros(base + now - since);
  };

  SimOptions o;
  o.start = start;
  o.screen_width = 640;
  o.screen_height = 480;
  SimPlatform platform(o);
  for (const ClockSet& s : sets) platform.ScheduleClockSet(s.at, s.to);
  const Micros activity_at = 24 * kHour + 50'000;
  platform.ScheduleInput({InputEvent::Kind::Key, activity_at, 0, 0, 65});
  platform.SetUntil(activity_at + kSecond);
  platform.SetTraceGotos(true);

  long ticks = 0, bad = 0;
  size_t row = 0;
  Micros tick_at = -1;
  Micros ended_at = -1;
  int expected[4] = {};
  platform.SetTraceSink([&](Micros t, std::string_view e) {
    if (e == "end") ended_at = t;
    if (!e.starts_with("goto ")) return;
    if (row == 0) {
      ++ticks;
      tick_at = t;
      const CivilTime now = local(t);
      expected[kSecondHand] = now.second;
      expected[kMinuteHand] = now.minute;
      expected[kHourHand] = HourIndex(now.hour, now.minute);
      expected[kDateWheel] = now.day - 1;
    }
    const size_t space = e.rfind(' ');
    int index = -1;
    std::from_chars(e.data() + space + 1, e.data() + e.size(), index);
    const Row& want = kRows[row];
    if (t != tick_at || e.substr(5, space - 5) != want.target || index != expected[want.hand]) {
      if (++bad <= 5) ADD_FAILURE() << "at " << t << " us: " << e << " (row " << row << ")";
    }
    row = (row + 1) % kRows.size();
  });
  // Memory in use by the heap, at every hour.
  std::vector<size_t> heap;
  for (int h = 1; h <= 24; ++h) {
    platform.ScheduleObservation(h * kHour, [&] { heap.push_back(mallinfo2().uordblks); });
  }

  SaverProgram program(platform, EmbeddedForm());
  program.Start();
  platform.RunEventLoop();

  EXPECT_EQ(bad, 0);
  EXPECT_EQ(row, 0u);                     // every tick sent all 29
  EXPECT_EQ(ticks, 24 * 3600 * 10);       // one every tenth of a second
  EXPECT_EQ(ended_at, activity_at);       // not before the key, and at it
  EXPECT_EQ(platform.cursor_count(), 0);  // hidden once, shown once
  ASSERT_EQ(heap.size(), 24u);
  RecordProperty("heap_bytes_hour_1", std::to_string(heap.front()));
  RecordProperty("heap_bytes_hour_24", std::to_string(heap.back()));
  for (size_t h = 1; h < heap.size(); ++h)
    EXPECT_LE(heap[h], heap[0] + 64 * 1024) << "heap at hour " << h + 1 << " vs hour 1";
}

}  // namespace
}  // namespace ws::saver
