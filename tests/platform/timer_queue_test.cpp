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

}  // namespace
}  // namespace ws::platform
