// The hack's display-free core: the schedules of the frame clock and the clock driver, the
// hands set from the clock, and the pixels it draws into its host's image.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "app/watch_hack.h"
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
  std::vector<player::IntRect> dirty;
  image.Reserve(200, 150);
  player::FrameBuffer& fb = image.frame();
  std::fill(fb.pixels, fb.pixels + 200 * 150, 0x12345678u);
  hack.Draw(fb, true, dirty);  // no size yet: nothing to draw
  EXPECT_TRUE(dirty.empty());
  EXPECT_EQ(std::count(fb.pixels, fb.pixels + 200 * 150, 0x12345678u), 200 * 150);

  hack.Reshape(200, 150);
  hack.Advance(0);
  hack.Draw(fb, false, dirty);
  EXPECT_EQ(dirty, (std::vector<player::IntRect>{{0, 0, 200, 150}}));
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
    std::vector<player::IntRect> expect;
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
