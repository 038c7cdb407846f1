// The hack's display-free core: the schedules of the frame clock and the clock driver, the
// hands set from the clock, and the pixels it draws into its host's image.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "hack/watch_hack.h"
#include "platform/local_clock.h"
#include "platform/surface.h"

namespace ws::hack {
namespace {

// A clock that stands still where the test puts it and counts its readings.
class FixedClock final : public platform::Clock {
 public:
  platform::TimeOfDay time{13, 7, 42};
  platform::CalendarDate date{2026, 3, 5};
  int readings = 0;
  platform::TimeOfDay Time() override {
    ++readings;
    return time;
  }
  platform::CalendarDate Date() override {
    ++readings;
    return date;
  }
  float Timer() override {
    ++readings;
    return static_cast<float>(time.hour * 3600 + time.minute * 60 + time.second);
  }
};

int FrameOf(const WatchHack& hack, const char* path) {
  const std::optional<player::InstanceInfo> info = hack.player().Find(path);
  return info ? info->current_frame : -1;
}

constexpr char kTimerClip[] = "#87";  // the unnamed clip whose frames pace the watches

TEST(WatchHack, FrameClockAndClockDriverKeepTheirPeriods) {
  FixedClock clock;
  WatchHack hack(clock);
  EXPECT_EQ(hack.frame_period_ms(), 40);  // the movie's 25 frames per second
  EXPECT_FALSE(hack.NextDeadline().has_value());
  const int first = FrameOf(hack, kTimerClip);
  ASSERT_GT(first, 0);
  struct Step {
    uint64_t now;
    int frames;       // frames moved since the start
    int clock_ticks;  // the clock driver's runs since the start, the one at the start included
    uint64_t next;    // the next deadline
  };
  const Step steps[] = {
      {1000, 0, 1, 1040},  // the hands at once, the first frame one period later
      {1039, 0, 1, 1040}, {1040, 1, 1, 1080}, {1100, 2, 2, 1120},  // both due: one each
      {1500, 3, 3, 1540},  // far behind: one of each, not a burst, then a full period
  };
  for (const Step& s : steps) {
    hack.Advance(s.now);
    EXPECT_EQ(FrameOf(hack, kTimerClip), first + s.frames) << "at " << s.now;
    EXPECT_EQ(clock.readings, 4 * s.clock_ticks) << "at " << s.now;  // hour, minute, second, day
    EXPECT_EQ(hack.NextDeadline(), s.next) << "at " << s.now;
  }
}

// Once the watch is uncovered nothing but the off-stage timer clip plays, through frames that
// hold nothing: the hack wakes only for the clock driver, and its player still stands where
// ticking every period would have put it.
TEST(WatchHack, SleepsThroughFramesInWhichNothingChanges) {
  FixedClock clock;
  WatchHack hack(clock);
  uint64_t now = 1000;
  hack.Advance(now);
  while (now < 2000) {  // the reveal: a frame every period
    now = hack.NextDeadline().value();
    hack.Advance(now);
  }
  ASSERT_EQ(now, 2000u);
  const int first = FrameOf(hack, kTimerClip);
  int wakeups = 0;
  while (now < 4000) {
    now = hack.NextDeadline().value();
    hack.Advance(now);
    ++wakeups;
  }
  EXPECT_EQ(wakeups, 20);                            // 2100, 2200, ... 4000
  EXPECT_EQ(FrameOf(hack, kTimerClip), first + 50);  // one a period all the same
}

// On the local clock of its own, the hack also sleeps through the clock driver's ticks that find
// no hand to move, and its hands still follow the clock.
uint64_t g_loop_ms = 0;
platform::LocalReading WallAt(uint64_t loop_ms) {
  const uint64_t wall = loop_ms + 1'800'000'000'000 + 250;  // seconds end at 750, 1750, ...
  const auto second = static_cast<std::time_t>(wall / 1000);
  return {second, static_cast<long>(wall % 1000) * 1'000'000, platform::LocalTimeAt(second)};
}
platform::LocalReading WallNow() {
  return WallAt(g_loop_ms);
}
int SecondAt(uint64_t loop_ms) {
  return platform::TimeOfDayFrom(WallAt(loop_ms).local).second;
}

TEST(WatchHack, OnItsOwnClockSleepsThroughClockTicksThatMoveNoHand) {
  g_loop_ms = 1000;
  WatchHack hack(&WallNow);
  platform::Surface image;
  image.Reserve(64, 48);
  std::vector<gfx::IntRect> dirty;
  hack.Reshape(64, 48);
  const auto step = [&] {  // what the host does each time it wakes
    hack.Advance(g_loop_ms);
    hack.Draw(image.frame(), false, dirty);
  };
  step();
  while (g_loop_ms < 2000) {  // the reveal
    g_loop_ms = hack.NextDeadline().value();
    step();
  }
  const uint64_t from = g_loop_ms;
  int wakeups = 0;
  while (hack.NextDeadline().value() <= from + 3000) {
    g_loop_ms = hack.NextDeadline().value();
    step();
    ++wakeups;
    // The second hand shows what the clock read at the last tick, at most a period ago.
    const int shown = FrameOf(hack, "Veloria/seconde") - 1;
    EXPECT_TRUE(shown == SecondAt(g_loop_ms) || shown == SecondAt(g_loop_ms - 100))
        << "at " << g_loop_ms << ": " << shown;
  }
  // Once a second, for the tick that moves the hands (the player says that the same go-tos
  // again would move nothing): 3 in 3 s, not 30.
  EXPECT_EQ(wakeups, 3);
}

TEST(WatchHack, HandsFollowTheClock) {
  FixedClock clock;
  WatchHack hack(clock);
  hack.Advance(0);
  EXPECT_EQ(FrameOf(hack, "Veloria/seconde"), 43);  // index 42
  EXPECT_EQ(FrameOf(hack, "Veloria/minute"), 8);    // index 7
  EXPECT_EQ(FrameOf(hack, "Tarnvik/heure"), 67);    // 5 * 13 + 7 / 12 = 65.58 -> index 66
  EXPECT_EQ(FrameOf(hack, "Tarnvik/date"), 5);      // the 5th: index 4
  clock.time.second = 43;
  hack.Advance(99);
  EXPECT_EQ(FrameOf(hack, "Veloria/seconde"), 43);  // the next tick is not due yet
  hack.Advance(100);
  EXPECT_EQ(FrameOf(hack, "Veloria/seconde"), 44);
}

TEST(WatchHack, DrawsTheWholeViewAfterAReshapeOrIntoANewImageAndOnlyChangesOtherwise) {
  FixedClock clock;
  WatchHack hack(clock);
  platform::Surface image;  // the host's image
  std::vector<gfx::IntRect> dirty;
  image.Reserve(200, 150);
  gfx::FrameBuffer& fb = image.frame();
  std::fill(fb.pixels, fb.pixels + 200 * 150, 0x12345678u);
  hack.Draw(fb, true, dirty);  // no size yet: nothing to draw
  EXPECT_TRUE(dirty.empty());
  EXPECT_EQ(std::count(fb.pixels, fb.pixels + 200 * 150, 0x12345678u), 200 * 150);

  hack.Reshape(200, 150);
  hack.Advance(0);
  hack.Draw(fb, false, dirty);
  EXPECT_EQ(dirty, (std::vector<gfx::IntRect>{{0, 0, 200, 150}}));
  std::set<uint32_t> colours;
  for (int y = 0; y < fb.height; ++y) {
    for (int x = 0; x < fb.width; ++x) {
      const uint32_t p = fb.pixels[y * fb.stride + x];
      ASSERT_EQ(p >> 24, 0xffu) << "pixel " << x << "," << y << " is not opaque";
      colours.insert(p);
    }
  }
  EXPECT_GT(colours.size(), 16u) << "the movie does not show";

  hack.Draw(fb, false, dirty);  // nothing happened since
  EXPECT_TRUE(dirty.empty());

  struct Case {
    int width, height;
    bool new_image;  // the host's image is new although the size stays
    std::vector<gfx::IntRect> expect;
  };
  const Case cases[] = {
      {300, 100, false, {{0, 0, 300, 100}}},
      {300, 100, false, {}},  // the same size again is no change
      {300, 100, true, {{0, 0, 300, 100}}},
      {0, -5, false, {{0, 0, 1, 1}}},
  };
  for (const Case& c : cases) {
    hack.Reshape(c.width, c.height);
    const bool fresh = image.Reserve(std::max(c.width, 1), std::max(c.height, 1)) || c.new_image;
    hack.Draw(image.frame(), fresh, dirty);
    EXPECT_EQ(dirty, c.expect) << c.width << " x " << c.height << (c.new_image ? " new" : "");
  }
}

}  // namespace
}  // namespace ws::hack
