// The player component's frame clock in the whole saver: it sleeps through the intervals in
// which nothing can change and catches up before every call from outside, so that the saver
// plays exactly what it plays ticking every interval; what it draws is only what changed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.h"
#include "player/player.h"
#include "saver/saver_program.h"
#include "tests/support/allocation_count.h"

namespace ws::movie {
namespace {

using platform::sim::Micros;
using platform::sim::SimOptions;
using platform::sim::SimPlatform;

SimOptions Options(bool sleeps, bool present) {
  SimOptions o;
  o.screen_width = 320;
  o.screen_height = 240;
  o.start = {2026, 3, 5, 13, 7, 42, 0};
  o.frame_timer_sleeps = sleeps;
  o.present = present;
  return o;
}

struct Saver {
  SimPlatform platform;
  saver::SaverProgram program;
  std::vector<std::string> trace;

  Saver(bool sleeps, bool present)
      : platform(Options(sleeps, present)), program(platform, saver::EmbeddedForm()) {
    platform.SetTraceSink([this](Micros t, std::string_view e) {
      trace.push_back(std::to_string(t) + " " + std::string(e));
    });
    program.Start();
  }
  void RunUntil(Micros t) {
    platform.SetUntil(t);
    platform.RunEventLoop();
  }
  player::Player& engine() { return program.player().engine(); }
};

// Every instance of the display tree and its state.
std::string Describe(const player::Player& p) {
  std::ostringstream o;
  for (const player::InstanceInfo& i : p.Inspect()) {
    o << i.path << " c" << i.character << " f" << i.current_frame << (i.playing ? " play" : "")
      << (i.visible ? "" : " hidden") << " r" << i.ratio << " rot" << i.rotation << " m"
      << i.matrix.a << "," << i.matrix.b << "," << i.matrix.tx << "," << i.matrix.ty << "\n";
  }
  return o.str();
}

// Over a whole cycle of the four watches and the return to the first, every 40 ms: the same
// trace (commands, watches), the same display tree, and on the screen, drawn a changed part
// at a time, the very pixels of a full redraw of the frame-by-frame player.
TEST(FrameClock, SleepingPlaysTheCycleAsTickingEveryIntervalDoes) {
  Saver every_interval(false, false);
  Saver sleeping(true, true);
  auto painter = player::MakePainter(player::Quality::High);
  const auto b = sleeping.platform.child_bounds();
  std::vector<uint32_t> full(static_cast<size_t>(b.width) * static_cast<size_t>(b.height));
  gfx::FrameBuffer fb{full.data(), b.width, b.height, b.width};
  std::vector<gfx::IntRect> dirty;
  for (Micros t = 40'000; t <= 106'400'000; t += 40'000) {
    every_interval.RunUntil(t);
    sleeping.RunUntil(t);
    ASSERT_EQ(every_interval.trace, sleeping.trace) << "at " << t;
    ASSERT_EQ(Describe(every_interval.engine()), Describe(sleeping.engine())) << "at " << t;
    every_interval.engine().ForceRedraw();
    every_interval.engine().Render(fb, *painter, dirty);
    const std::vector<uint32_t>& screen = sleeping.platform.presented();
    long differ = 0;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        differ += (full[static_cast<size_t>(y * b.width + x)] & 0xFFFFFFu) !=
                  screen[static_cast<size_t>((y + b.y) * 320 + x + b.x)];
    ASSERT_EQ(differ, 0) << "pixels differ at " << t;
  }
  // Both saw the movie's second "fullscreen" at 105.56 s.
  EXPECT_EQ(std::count(sleeping.trace.begin(), sleeping.trace.end(),
                       "105560000 fscommand fullscreen true"),
            1);
  // 2661 intervals, of which the sleeping clock woke for fewer than one in ten.
  EXPECT_GT(every_interval.platform.frame_ticks(), 2600);
  EXPECT_LT(sleeping.platform.frame_ticks(), 266);
}

// A clock tick whose commands change no frame draws nothing; one that moves a hand draws it at
// once, on that tick.
TEST(FrameClock, AnIdleTickDrawsNothingAndAHandMovesOnItsTick) {
  Saver saver(true, true);
  saver.RunUntil(1'050'000);                        // Veloria uncovered, the hands set at 13:07:43
  std::vector<std::pair<Micros, size_t>> presents;  // (time, rectangles brought up to date)
  saver.platform.SetPresentHook([&](std::span<const gfx::IntRect> d) {
    presents.emplace_back(saver.platform.Now(), d.size());
  });
  const int64_t ticks = saver.platform.frame_ticks();
  saver.RunUntil(1'950'000);  // nine clock ticks, the same second
  EXPECT_TRUE(presents.empty());
  EXPECT_EQ(saver.platform.frame_ticks(), ticks);  // and no frame tick either
  saver.RunUntil(2'000'000);                       // 13:07:44: the second hands move
  ASSERT_EQ(presents.size(), 1u);
  EXPECT_EQ(presents[0].first, 2'000'000);
  EXPECT_GT(presents[0].second, 0u);
}

// The clock driver's tick through the player component, when no hand moves: 29 go-tos that
// find their clips resting on their frames (or no clip), nothing drawn, nothing allocated.
TEST(FrameClock, AnIdleTickAllocatesNothing) {
  Saver saver(true, true);
  saver.RunUntil(1'050'000);
  bool presented = false;
  saver.platform.SetPresentHook([&](std::span<const gfx::IntRect>) { presented = true; });
  const long before = ws::test::AllocationCount();
  saver.program.form().tmrAnimation_Timer();
  EXPECT_EQ(ws::test::AllocationCount() - before, 0);
  EXPECT_FALSE(presented);
  // The counter does see the saver: a tick that moves the hands allocates (the scripts run).
  saver.RunUntil(1'950'000);
  const long at_second = ws::test::AllocationCount();
  saver.RunUntil(2'000'000);
  EXPECT_GT(ws::test::AllocationCount(), at_second);
}

}  // namespace
}  // namespace ws::movie
