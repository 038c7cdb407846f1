/*
 * Checks how Module1::Pause waits out whole seconds while the platform goes on handling events.
 * Each test starts a simulated clock at a chosen time of day, schedules calls or clock changes,
 * and then runs Pause, which blocks until it is done, so anything meant to happen during the wait
 * must be scheduled first. Clock settings move the local time but not Now(), which therefore
 * measures how long the pause really took.
 */
#include "saver/module1.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_platform.h"

namespace ws::saver {
namespace {

using platform::sim::CivilTime;
using platform::sim::SimOptions;
using platform::sim::SimPlatform;

SimOptions StartAt(int h, int m, int s, int micro = 0) {
  SimOptions o;
  o.start = CivilTime{2026, 6, 1, h, m, s, micro};
  return o;
}

TEST(Pause, NonPositiveCountsReturnAtOnceWithoutHandlingEvents) {
  for (int16_t seconds : {int16_t{0}, int16_t{-1}, int16_t{-32768}}) {
    SimPlatform platform(StartAt(10, 0, 0));
    Module1 m(platform);
    m.Pause(seconds);
    EXPECT_EQ(platform.do_events_calls(), 0);
    EXPECT_FALSE(m.PauseActive);
    m.PauseActive = true;  // the guard leaves the flag alone
    m.Pause(seconds);
    EXPECT_TRUE(m.PauseActive);
  }
}

TEST(Pause, WaitsAtLeastTheSecondsAndHandlesEventsMeanwhile) {
  SimPlatform platform(StartAt(0, 0, 10));  // small time of day: fine single precision
  Module1 m(platform);
  bool handled = false;
  bool active_inside = false;
  platform.ScheduleCall(500'000, [&] {
    handled = true;
    active_inside = m.PauseActive;
  });
  m.Pause(2);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(active_inside);
  EXPECT_FALSE(m.PauseActive);
  EXPECT_GE(platform.Now(), 2'000'000);
  EXPECT_LT(platform.Now(), 2'010'000);
}

TEST(Pause, NestedPauseReturnsAtOnceAndTheOuterKeepsItsTime) {
  SimPlatform platform(StartAt(0, 0, 10));
  Module1 m(platform);
  // Starts at -1 so that the 0 expected below also proves that the nested call ran.
  platform::sim::Micros nested_took = -1;
  platform.ScheduleCall(300'000, [&] {
    const platform::sim::Micros before = platform.Now();
    m.Pause(1);
    nested_took = platform.Now() - before;
  });
  m.Pause(1);
  EXPECT_EQ(nested_took, 0);
  EXPECT_GE(platform.Now(), 1'000'000);
  EXPECT_LT(platform.Now(), 1'010'000);
}

TEST(Pause, HandlesEventsBeforeTheFirstClockReading) {
  SimPlatform platform(StartAt(0, 0, 10));
  Module1 m(platform);
  bool ran = false;
  platform.ScheduleCall(0, [&] { ran = true; });
  // A clock set far forward at once would end the pause at its first reading; the event due
  // now must have run by then.
  platform.ScheduleClockSet(0, CivilTime{2026, 6, 1, 5, 0, 0, 0});
  m.Pause(1);
  EXPECT_TRUE(ran);
  // The clock jumps to 05:00:00, far past the end at 00:00:11, so hardly any time passes.
  EXPECT_LT(platform.Now(), 10'000);
}

TEST(Pause, CrossesMidnight) {
  // The one-second pause would end at 86,400.5 s, but the time of day restarts from 0 at midnight.
  SimPlatform platform(StartAt(23, 59, 59, 500000));  // 86,399.5 s
  Module1 m(platform);
  m.Pause(1);
  // Floats of this size are 1/128 s apart, so rounding may end the wait slightly before a full
  // second.
  EXPECT_GE(platform.Now(), 990'000);  // single precision near 86,400 is coarse
  EXPECT_LT(platform.Now(), 1'020'000);
}

TEST(Pause, ClockSetBackOrFarForwardEndsItAtTheNextReading) {
  struct Case {
    const char* name;
    CivilTime set_to;
  };
  // The pause runs from 10:00:00 to 10:00:01; each setting lands before its start or after its
  // end.
  const Case cases[] = {
      {"back a little", {2026, 6, 1, 9, 59, 59, 0}},
      {"back hours", {2026, 6, 1, 1, 0, 0, 0}},
      {"forward past the end", {2026, 6, 1, 10, 0, 5, 0}},
  };
  for (const Case& c : cases) {
    SimPlatform platform(StartAt(10, 0, 0));
    Module1 m(platform);
    platform.ScheduleClockSet(250'000, c.set_to);
    m.Pause(1);
    EXPECT_GE(platform.Now(), 250'000) << c.name;
    EXPECT_LT(platform.Now(), 260'000) << c.name;
  }
}

TEST(Pause, ClockSetForwardWithinTheTimeLeftKeepsWaiting) {
  SimPlatform platform(StartAt(0, 0, 10));
  Module1 m(platform);
  platform.ScheduleClockSet(250'000, CivilTime{2026, 6, 1, 0, 0, 10, 500000});  // +0.25 s
  m.Pause(1);
  // The clock skips from 10.25 s to 10.5 s, leaving half a second to 11 s: 0.25 + 0.5 = 0.75 s
  // elapsed.
  EXPECT_GE(platform.Now(), 750'000);
  EXPECT_LT(platform.Now(), 760'000);
}

}  // namespace
}  // namespace ws::saver
