// The timer deadlines of the one event loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/timer_queue.h"

namespace ws::platform {
namespace {

TEST(TimerQueue, TicksAtEachIntervalFromTheStart) {
  TimerQueue q;
  std::vector<uint64_t> ticks;
  uint64_t now = 1000;
  q.Add(now, 100, [&] { ticks.push_back(now); });
  EXPECT_EQ(q.NextDeadline(), 1100u);
  for (now = 1000; now <= 1350; now += 10) q.RunDue(now);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1100, 1200, 1300}));
}

TEST(TimerQueue, ALateLoopGetsOneTickNotABurst) {
  TimerQueue q;
  int ticks = 0;
  q.Add(0, 100, [&] { ++ticks; });
  EXPECT_EQ(q.RunDue(550), 1);  // five periods late: one tick
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(q.NextDeadline(), 650u);  // and the next one a full period later
  EXPECT_EQ(q.RunDue(649), 0);
  // Slightly late ticks keep the original phase.
  EXPECT_EQ(q.RunDue(660), 1);
  EXPECT_EQ(q.NextDeadline(), 750u);
}

TEST(TimerQueue, TimersRunInTheirOrderAndEarliestDeadlineWins) {
  TimerQueue q;
  std::string order;
  q.Add(0, 100, [&] { order += 'a'; });
  q.Add(0, 40, [&] { order += 'b'; });
  EXPECT_EQ(q.NextDeadline(), 40u);
  q.RunDue(100);
  EXPECT_EQ(order, "ab");
  q.RunDue(120);  // b due at 140 after its reschedule from 100 -> next 140
  EXPECT_EQ(order, "ab");
  q.RunDue(140);
  EXPECT_EQ(order, "abb");
}

TEST(TimerQueue, ANestedRunInsideATickDoesNotRepeatIt) {
  TimerQueue q;
  int ticks = 0;
  q.Add(0, 100, [&] {
    ++ticks;
    q.RunDue(100);  // a tick that pumps the loop (the saver's pause does)
  });
  q.RunDue(100);
  EXPECT_EQ(ticks, 1);
}

TEST(TimerQueue, ATimerAddedByATickStartsFromItsOwnAddTime) {
  TimerQueue q;
  int inner = 0;
  bool added = false;
  q.Add(0, 100, [&] {
    if (!added) q.Add(100, 50, [&] { ++inner; });
    added = true;
  });
  q.RunDue(100);
  EXPECT_EQ(q.size(), 2u);
  EXPECT_EQ(inner, 0);
  q.RunDue(150);
  EXPECT_EQ(inner, 1);
}

TEST(TimerQueue, IntervalsBelowOneMillisecondCountAsOne) {
  TimerQueue q;
  q.Add(10, 0, [] {});
  q.Add(10, -5, [] {});
  EXPECT_EQ(q.NextDeadline(), 11u);
  EXPECT_FALSE(TimerQueue().NextDeadline().has_value());
}

// A grid timer whose owner thins out its ticks, as the player's frame clock does.
TEST(TimerQueue, AGridTimerTicksWhereItsOwnerSaysAndCountsWhatItSkipped) {
  TimerQueue q;
  std::vector<std::pair<uint64_t, int64_t>> ticks;  // (time, grid points taken)
  uint64_t now = 0;
  const TimerQueue::Id id = q.AddGrid(0, 40, [&](int64_t n) { ticks.emplace_back(now, n); });
  EXPECT_EQ(q.NextDeadline(), 40u);
  q.SetNextTick(id, 5);  // nothing to do for four intervals
  EXPECT_EQ(q.NextDeadline(), 200u);
  for (now = 0; now <= 400; now += 10) q.RunDue(now);
  // After a tick the timer goes back to every interval.
  EXPECT_EQ(ticks, (std::vector<std::pair<uint64_t, int64_t>>{
                       {200, 5}, {240, 1}, {280, 1}, {320, 1}, {360, 1}, {400, 1}}));
}

TEST(TimerQueue, TakingPassedGridPointsLeavesTheNextTickWhereItWas) {
  struct Case {
    uint64_t at;         // when the owner catches up
    int64_t passed;      // grid points it takes
    int64_t tick_takes;  // what the tick at 400 then takes
  };
  // Ticks every 40 ms from 0, the next one asked for at the tenth point (400).
  for (const Case c : {Case{0, 0, 10}, Case{39, 0, 10}, Case{40, 1, 9}, Case{130, 3, 7},
                       Case{399, 9, 1}, Case{400, 9, 1}, Case{900, 9, 1}}) {
    SCOPED_TRACE(c.at);
    TimerQueue q;
    int64_t took = 0;
    const TimerQueue::Id id = q.AddGrid(0, 40, [&](int64_t n) { took = n; });
    q.SetNextTick(id, 10);
    EXPECT_EQ(q.TakePassed(id, c.at), c.passed);
    EXPECT_EQ(q.TakePassed(id, c.at), 0);  // each point is taken once
    EXPECT_EQ(q.NextDeadline(), 400u);
    q.RunDue(std::max<uint64_t>(c.at, 400));
    EXPECT_EQ(took, c.tick_takes);
  }
}

TEST(TimerQueue, TheNextTickCountsFromTheLastGridPointTaken) {
  TimerQueue q;
  const TimerQueue::Id id = q.AddGrid(0, 40, [](int64_t) {});
  q.SetNextTick(id, 100);
  EXPECT_EQ(q.TakePassed(id, 130), 3);  // points 40, 80, 120
  q.SetNextTick(id, 2);                 // something to do soon after all
  EXPECT_EQ(q.NextDeadline(), 200u);
  q.SetNextTick(id, 0);  // at once: the next point
  EXPECT_EQ(q.NextDeadline(), 160u);
  q.SetNextTick(id, INT64_MAX);  // nothing to do until told otherwise
  EXPECT_GT(q.NextDeadline().value(), uint64_t{1} << 60);
}

}  // namespace
}  // namespace ws::platform
