// A clock-driven timer that the event loop sleeps through while its ticks find nothing to do:
// every tick still runs, in order, with the clock reading of its own deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock_ticks.h"
#include "platform/timer_queue.h"

namespace ws::platform {
namespace {

// The loop's clock, and a wall clock that runs with it from an offset that does not put the
// ends of its seconds on the timer's grid; g_wall_step_ms is where the wall clock was set to
// since.
uint64_t g_now_ms = 0;
int64_t g_wall_step_ms = 0;
constexpr uint64_t kWallOffsetMs = 1'800'000'000'000 + 430;

uint64_t LoopNow() {
  return g_now_ms;
}
LocalReading WallAt(uint64_t loop_ms) {
  const uint64_t wall = loop_ms + kWallOffsetMs + static_cast<uint64_t>(g_wall_step_ms);
  const auto second = static_cast<std::time_t>(wall / 1000);
  return LocalReading{second, static_cast<long>(wall % 1000) * 1'000'000, LocalTimeAt(second)};
}
LocalReading WallNow() {
  return WallAt(g_now_ms);
}

struct Loop {
  TimerQueue queue;
  ClockTicks ticks{queue, &LoopNow, &WallNow};
  int wakes = 0;
  uint64_t late_ms = 0;  // how long after a deadline the loop wakes

  // Sleeps to each deadline up to `until_ms` and does what an event loop does on waking.
  void RunUntil(uint64_t until_ms) {
    for (;;) {
      const std::optional<uint64_t> next = queue.NextDeadline();
      if (!next || *next > until_ms) break;
      g_now_ms = std::max(g_now_ms, *next + late_ms);
      ++wakes;
      ticks.CatchUp();
      queue.RunDue(g_now_ms);
    }
    g_now_ms = until_ms;
  }
};

struct Seen {
  int ordinal;  // the tick's place on the timer's grid
  int second;   // the second it read
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "tick " << s.ordinal << " read :" << s.second;
}

TEST(ClockTicks, TicksThatFindNothingAreSleptThroughAndRunLaterWithTheirOwnReadings) {
  g_now_ms = 0;
  Loop loop;
  std::vector<Seen> seen;
  loop.ticks.Start(100, [&] {
    seen.push_back({static_cast<int>(seen.size()) + 1, loop.ticks.Time().second});
    (void)loop.ticks.Date();
  });
  loop.RunUntil(5600);  // the wall clock's seconds end at 570, 1570, ... on the loop's clock
  std::vector<Seen> expected;
  for (int i = 1; i <= 56; ++i)
    expected.push_back({i, TimeOfDayFrom(WallAt(i * 100u).local).second});
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], expected[i]);
  // At the first tick, then once a second at the first tick in a new second (600, 1600, ...
  // 5600): 7 wakes, not 56.
  EXPECT_EQ(loop.wakes, 7);
  EXPECT_TRUE(loop.ticks.quiet());
}

TEST(ClockTicks, ATickBeforeAnotherTimersTickRunsBeforeItAndAChangeWakesTheNextOnTime) {
  for (const uint64_t late : {0, 60}) {
    SCOPED_TRACE(late);
    g_now_ms = 0;
    Loop loop;
    loop.late_ms = late;
    std::string order;
    std::vector<uint64_t> ran_at;
    loop.ticks.Start(100, [&] {
      order += 't';
      ran_at.push_back(g_now_ms);
      (void)loop.ticks.Time();
    });
    // Another timer that changes something at 1350 and 2350 (its ticks are 1000 apart).
    loop.queue.Add(350, 1000, [&] {
      order += 'C';
      loop.ticks.NoteChange();
    });
    loop.RunUntil(1650);
    // The 13 ticks of 100..1300 before the change at 1350, even when the loop wakes after the
    // tick of 1400 was due; those after it later.
    EXPECT_EQ(order, "tttttttttttttCttt");
    ASSERT_EQ(ran_at.size(), 16u);
    EXPECT_EQ(ran_at[12], 1350 + late);  // slept through, run on waking for the other timer
    EXPECT_EQ(ran_at[13], 1400 + late);  // the first after the change, on time
    for (size_t i = 0; i < ran_at.size(); ++i) EXPECT_GE(ran_at[i], (i + 1) * 100) << i;
  }
}

TEST(ClockTicks, ATickThatChangesSomethingOrReadsFractionsIsNotSleptThrough) {
  struct Case {
    const char* name;
    bool change;
    bool fraction;
  };
  for (const Case& c : {Case{"changes", true, false}, Case{"reads fractions", false, true}}) {
    SCOPED_TRACE(c.name);
    g_now_ms = 0;
    Loop loop;
    int ticks = 0;
    loop.ticks.Start(100, [&] {
      ++ticks;
      (void)loop.ticks.Time();
      if (c.fraction) (void)loop.ticks.Timer();
      if (c.change) loop.ticks.NoteChange();
    });
    loop.RunUntil(2000);
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(loop.wakes, 20);
    EXPECT_FALSE(loop.ticks.quiet());
  }
}

TEST(ClockTicks, ATickThatChangedOnlyTheChildIsSleptAfterWhenTheSameCallsWouldChangeNothing) {
  for (const bool child_rests : {true, false}) {
    SCOPED_TRACE(child_rests ? "the child would rest" : "the child would change");
    g_now_ms = 0;
    Loop loop;
    int begun = 0, asked = 0, ticks = 0;
    int16_t shown = -1;  // what the child shows: the second of the last tick
    const ClockTicks::ChildCalls child{[&] { ++begun; },
                                       [&] {
                                         ++asked;
                                         return child_rests;
                                       }};
    loop.ticks.Start(
        100,
        [&] {
          ++ticks;
          const int16_t second = loop.ticks.Time().second;
          if (second == shown) return;
          shown = second;
          loop.ticks.NoteChildChange();
        },
        child);
    loop.RunUntil(2000);
    // The seconds end at 570 and 1570. A tick that moved the child wakes the next one unless
    // the child says that the same calls again would move nothing.
    EXPECT_EQ(loop.wakes, child_rests ? 3 : 6);  // 100, 600, 1600 (and 200, 700, 1700)
    EXPECT_EQ(ticks, child_rests ? 16 : 17);     // the rest run on the next waking
    EXPECT_EQ(begun, loop.wakes);  // asked around each tick that ran on time, not the others
    EXPECT_EQ(asked, loop.wakes);
  }
}

TEST(ClockTicks, AfterTheWallClockIsSetTheNextTickReadsItOnTime) {
  // The wall clock is set at 1250, while the ticks sleep until the second that ends at 1570
  // is over: forward by 2.4 s (its second now ends at 1170, already past) or back by 0.8 s.
  struct Case {
    const char* name;
    int64_t step_ms;
    bool noted;  // the platform heard of it (its wall-clock watch woke the loop)
  };
  for (const Case& c : {Case{"forward, noted", 2400, true}, Case{"back, noted", -800, true},
                        Case{"forward, not noted", 2400, false}}) {
    SCOPED_TRACE(c.name);
    g_now_ms = 0;
    g_wall_step_ms = 0;
    Loop loop;
    std::vector<std::pair<uint64_t, int>> seen;  // when each tick ran, and the second it read
    loop.ticks.Start(100, [&] { seen.emplace_back(g_now_ms, loop.ticks.Time().second); });
    loop.queue.Add(0, 1250, [&] {
      g_wall_step_ms = c.step_ms;
      if (c.noted) loop.ticks.NoteChange();
    });
    loop.RunUntil(2000);
    // The first tick that ran after the clock was set: when, and the second it read.
    const auto first =
        std::find_if(seen.begin(), seen.end(), [](const auto& s) { return s.first > 1250; });
    ASSERT_NE(first, seen.end());
    if (c.noted) {
      EXPECT_EQ(first->first, 1300u);  // on time
      EXPECT_EQ(first->second, TimeOfDayFrom(WallAt(1300).local).second);
    } else {
      EXPECT_EQ(first->first, 1600u);  // unheard of, the ticks sleep out the old second
    }
  }
  g_wall_step_ms = 0;
}

TEST(ClockTicks, OnlyOneTimerIsClockDriven) {
  g_now_ms = 0;
  Loop loop;
  EXPECT_TRUE(loop.ticks.Start(100, [] {}));
  EXPECT_FALSE(loop.ticks.Start(100, [] {}));
  EXPECT_EQ(loop.queue.size(), 1u);
}

}  // namespace
}  // namespace ws::platform
