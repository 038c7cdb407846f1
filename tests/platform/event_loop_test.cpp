// The one event loop's turns, on a native side of the test's own: what it waits for, runs and
// presents while the display is awake, asleep, and awake again.
#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace ws::platform {
namespace {

uint64_t g_now_ms = 0;
uint64_t NowMs() {
  return g_now_ms;
}

// A native side that sleeps by moving the clock to the deadline it is given (a native event
// may come first: `event_at`), and whose native events are the test's `on_native`.
class TestLoop final : public EventLoopPlatform {
 public:
  TestLoop() : EventLoopPlatform(1.5f, &NowMs) {}

  std::vector<std::optional<uint64_t>> waits;  // the deadlines WaitForNative was given
  std::optional<uint64_t> event_at;            // when the next native event comes
  std::function<void()> on_native;
  std::optional<uint64_t> check_at;  // DisplayCheckDeadline
  int presents = 0;
  bool pending = false;

  using EventLoopPlatform::SetDisplayAsleep;

  float ScreenWidthTwips() const override { return 0; }
  float ScreenHeightTwips() const override { return 0; }
  float TwipsPerPixelX() const override { return 15; }
  float TwipsPerPixelY() const override { return 15; }
  void SetWindowState(WindowState) override {}
  WindowState GetWindowState() const override { return WindowState::Normal; }
  void SetWindowWidth(float) override {}
  void SetWindowHeight(float) override {}
  float GetWindowWidth() const override { return 0; }
  float GetWindowHeight() const override { return 0; }
  void SetBackColor(uint32_t) override {}
  void ShowWindow() override {}
  int ShowCursor(bool) override { return 0; }
  void SetChildBounds(int, int, int, int) override {}
  [[noreturn]] void EndProgram() override { std::abort(); }

 private:
  void HandleNativeEvents() override {
    if (event_at && g_now_ms >= *event_at) {
      event_at.reset();
      if (on_native) on_native();
    }
  }
  void WaitForNative(std::optional<uint64_t> deadline_ms) override {
    waits.push_back(deadline_ms);
    uint64_t until = deadline_ms.value_or(UINT64_MAX);
    if (event_at) until = std::min(until, *event_at);
    if (until != UINT64_MAX) g_now_ms = std::max(g_now_ms, until);
  }
  void Present() override {
    if (!pending) return;
    pending = false;
    ++presents;
  }
  bool PresentPending() const override { return pending; }
  std::optional<uint64_t> DisplayCheckDeadline() const override { return check_at; }
};

TEST(EventLoop, WhileTheDisplaySleepsNothingRunsAndOnWakingEveryTimerTicksOnce) {
  g_now_ms = 1000;
  TestLoop loop;
  std::vector<uint64_t> ticks;
  loop.StartTimer(100, [&] {
    ticks.push_back(g_now_ms);
    loop.pending = true;  // each tick changes what is shown
  });
  loop.Turn();
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1100}));
  EXPECT_EQ(loop.presents, 1);

  // The display goes to sleep: the loop waits for the native side's check, not the timer.
  loop.SetDisplayAsleep(true);
  loop.check_at = 16'000;
  loop.waits.clear();
  loop.Turn();
  loop.Turn();
  EXPECT_EQ(loop.waits, (std::vector<std::optional<uint64_t>>{16'000, 16'000}));
  EXPECT_EQ(g_now_ms, 16'000u);
  EXPECT_EQ(ticks.size(), 1u) << "a timer ran while the display slept";
  // Posted events still run (a command the movie raised just before), input too.
  bool posted = false;
  loop.PostEvent([&] { posted = true; });
  loop.Turn();
  EXPECT_TRUE(posted);
  EXPECT_EQ(loop.presents, 1) << "presented while the display slept";

  // A native event wakes it: the timer ticks once, at once, and what it changed is presented.
  loop.check_at.reset();
  loop.event_at = 3'600'000;
  loop.on_native = [&] { loop.SetDisplayAsleep(false); };
  loop.Turn();
  EXPECT_EQ(g_now_ms, 3'600'000u);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1100, 3'600'000}));
  EXPECT_EQ(loop.presents, 2);
  // Then on its interval again.
  loop.Turn();
  EXPECT_EQ(ticks.back(), 3'600'100u);
}

}  // namespace
}  // namespace ws::platform
