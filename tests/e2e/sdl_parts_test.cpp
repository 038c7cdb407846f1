// The Linux platform's parts that need no display: timers, input routing, pixel copies and
// clock readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input_router.h"
#include "platform/sdl/local_clock.h"
#include "platform/sdl/pixel_convert.h"
#include "platform/sdl/timer_queue.h"

namespace ws::platform::sdl {
namespace {

// --- timers --------------------------------------------------------------------------------

TEST(TimerQueue, TicksAtEachIntervalFromTheStart) {
  TimerQueue q;
  std::vector<uint64_t> ticks;
  uint64_t now = 1000;
  // The lambda captures now by reference, so each tick records the loop's time when it ran, not
  // the time of the Add.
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
  // The first deadline was 100. One step of 100 gives 200, already past at 550, so the next is
  // counted from now: 550 + 100.
  EXPECT_EQ(q.NextDeadline(), 650u);  // and the next one a full period later
  EXPECT_EQ(q.RunDue(649), 0);
  // Slightly late ticks keep the original phase.
  EXPECT_EQ(q.RunDue(660), 1);
  // Only 10 ms late, so the next deadline comes from the old one, 650 + 100, not from 660 + 100.
  EXPECT_EQ(q.NextDeadline(), 750u);
}

TEST(TimerQueue, TimersRunInTheirOrderAndEarliestDeadlineWins) {
  TimerQueue q;
  std::string order;
  q.Add(0, 100, [&] { order += 'a'; });
  q.Add(0, 40, [&] { order += 'b'; });
  EXPECT_EQ(q.NextDeadline(), 40u);
  // Both are due and run in the order they were added, although b's deadline of 40 came before a's
  // of 100.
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
  // The queue must stop counting the timer as due before it calls the callback; otherwise the
  // inner RunDue would find it due again at 100 and recurse without end.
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
    // Adds to the queue while RunDue is going through it, so growth during a pass must not disturb
    // that pass. The flag keeps later ticks from adding more.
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
  // Raised to 1 ms, both fall due at 10 + 1 = 11. Taken as given, -5 would put the deadline at 5,
  // before the timer was added.
  q.Add(10, 0, [] {});
  q.Add(10, -5, [] {});
  EXPECT_EQ(q.NextDeadline(), 11u);
  EXPECT_FALSE(TimerQueue().NextDeadline().has_value());
}

// --- input routing -------------------------------------------------------------------------

struct Recorder : ChildWindow, WindowEvents {
  // One log serves both roles, so a test also checks the order between calls to the child and
  // calls to the window.
  std::vector<std::string> calls;
  player::FrameBuffer fb;
  static std::string F(float v) {
    char buf[32];
    // %g drops trailing zeros, so 497 prints as "497", and its six significant digits are enough
    // for 1144.5.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
  }
  void PointerMove(float x, float y) override {
    calls.push_back("child-move " + F(x) + " " + F(y));
  }
  void PointerDown(float x, float y) override {
    calls.push_back("child-down " + F(x) + " " + F(y));
  }
  void PointerUp(float x, float y) override { calls.push_back("child-up " + F(x) + " " + F(y)); }
  void PointerLeave() override { calls.push_back("child-leave"); }
  const player::FrameBuffer& Paint(std::vector<player::IntRect>&) override { return fb; }
  void MouseDown(int16_t b, int16_t s, float x, float y) override {
    calls.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " + F(x) + " " +
                    F(y));
  }
  void MouseMove(int16_t b, int16_t s, float x, float y) override {
    calls.push_back("move " + std::to_string(b) + " " + std::to_string(s) + " " + F(x) + " " +
                    F(y));
  }
  void KeyDown(int16_t k, int16_t s) override {
    calls.push_back("key " + std::to_string(k) + " " + std::to_string(s));
  }
};

// A 1024 x 768 window whose child lies 4 px in from every edge; the pointer rests at (500, 400).
class InputRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    router.SetChild(&rec);
    router.SetEvents(&rec);
    // Left, top, width and height in window pixels: the child covers x from 4 to 1019 and y from 4
    // to 763.
    router.SetChildBounds(4, 4, 1016, 760);
    router.SetPointerPosition(500, 400);
  }
  Recorder rec;
  // Layout units per pixel, applied to what the window receives: pixel 3 becomes 4.5. The child
  // gets unscaled pixels less its own origin.
  InputRouter router{1.5f};
};

TEST_F(InputRouterTest, RoutesByPosition) {
  struct Case {
    float x, y;
    std::vector<std::string> expect;
  };
  // The rows share one router and build on each other: the last position and whether the pointer
  // is over the child carry over, so reordering them changes what is expected.
  const Case cases[] = {
      {500, 400, {}},                             // where the pointer rests: no movement
      {501, 400, {"child-move 497 396"}},         // over the child: child pixels
      {4, 4, {"child-move 0 0"}},                 // the child's first pixel
      {3, 4, {"child-leave", "move 0 0 4.5 6"}},  // one pixel left of it: margin, layout units
      {3, 5, {"move 0 0 4.5 7.5"}},               // still outside: no second leave
      {1019, 763, {"child-move 1015 759"}},       // the child's last pixel
      {1020, 763, {"child-leave", "move 0 0 1530 1144.5"}},  // one past it
      {1020, 763, {}},                                       // same position again: dropped
  };
  for (const Case& c : cases) {
    rec.calls.clear();
    router.PointerMove(c.x, c.y, 0, 0);
    EXPECT_EQ(rec.calls, c.expect) << "move to " << c.x << "," << c.y;
  }
}

TEST_F(InputRouterTest, TheRestingPositionIsNotMovementEvenInTheMargin) {
  router.SetPointerPosition(1, 1);
  router.PointerMove(1, 1, 0, 0);
  EXPECT_TRUE(rec.calls.empty());
  router.PointerMove(2, 1, 0, 0);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"move 0 0 3 1.5"}));
}

TEST_F(InputRouterTest, ButtonsAndKeys) {
  router.PointerDown(2, 2, kButtonRight, kShiftMask);  // margin: the window's MouseDown
  router.PointerUp(2, 2, kButtonRight, kShiftMask);    // the window has no button-up handler
  // The child gets neither the button nor the shift state, only the position less its origin: 10 -
  // 4 and 20 - 4.
  router.PointerDown(10, 20, kButtonLeft, 0);          // over the child
  router.PointerUp(10, 20, kButtonLeft, 0);
  router.Key(225, kShiftMask);  // a modifier alone is a key too
  router.Key(4, 0);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"down 2 1 3 3", "child-down 6 16", "child-up 6 16",
                                                 "key 225 1", "key 4 0"}));
  // A button press does not count as movement: a move to the same place afterwards is dropped.
  rec.calls.clear();
  router.PointerMove(10, 20, 0, 0);
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(InputRouterTest, LeavingTheWindowLeavesTheChildOnce) {
  router.PointerMove(100, 100, 0, 0);
  router.PointerLeftWindow();
  router.PointerLeftWindow();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"child-move 96 96", "child-leave"}));
}

TEST_F(InputRouterTest, WithoutAChildEverythingIsMargin) {
  router.SetChild(nullptr);
  // (100, 100) is still inside the bounds set by SetUp, so it is the null child that makes this
  // margin; both coordinates are scaled to 150.
  router.PointerMove(100, 100, kButtonLeft, kCtrlMask);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"move 1 2 150 150"}));
}

TEST_F(InputRouterTest, ShrinkingTheChildFromUnderThePointerLeavesIt) {
  router.PointerMove(900, 700, 0, 0);
  // The child now ends at pixel 103, so the pointer at (900, 700) is off it. The leave comes from
  // this call, without waiting for a pointer event, and the window gets no move.
  router.SetChildBounds(4, 4, 100, 100);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"child-move 896 696", "child-leave"}));
}

// --- pixel copies --------------------------------------------------------------------------

struct PixelCase {
  const char* name;
  // Premultiplied, with alpha in the top byte: 0x80800000 is full red already scaled by its alpha
  // of 0x80.
  uint32_t src;
  PixelMasks masks;
  uint32_t back;
  uint32_t expect;
};

TEST(CopyPixels, ConvertsEachPixel) {
  const PixelMasks rgb{0x00ff0000, 0x0000ff00, 0x000000ff};
  const PixelMasks bgr{0x000000ff, 0x0000ff00, 0x00ff0000};
  const PixelMasks r5g6b5{0xf800, 0x07e0, 0x001f};
  const PixelMasks r10g10b10{0x3ff00000, 0x000ffc00, 0x000003ff};
  // Half-covered red adds the background scaled by 255 - 128 = 127: red gives 128 + 127 = 255,
  // green and blue 0 + 127 = 0x7f. In ten bits, 0x80 becomes 0x80 << 2 | 0x80 >> 6 = 0x202, and
  // 0xff reaches the full 0x3ff.
  const PixelCase cases[] = {
      {"opaque, native layout", 0xff123456, rgb, 0xffffff, 0x123456},
      {"opaque, blue first", 0xff123456, bgr, 0xffffff, 0x563412},
      {"transparent shows the background", 0x00000000, rgb, 0xffffff, 0xffffff},
      {"transparent over another background", 0x00000000, rgb, 0x204080, 0x204080},
      {"half-covered red over white", 0x80800000, rgb, 0xffffff, 0xff7f7f},
      {"5-6-5 white", 0xffffffff, r5g6b5, 0, 0xffff},
      {"5-6-5 pure green", 0xff00ff00, r5g6b5, 0, 0x07e0},
      {"10-bit white", 0xffffffff, r10g10b10, 0, 0x3fffffff},
      {"10-bit mid red", 0xff800000, r10g10b10, 0, 0x20200000},  // 0x80 -> 0x202
  };
  for (const PixelCase& c : cases) {
    uint32_t src = c.src;
    // A value no case expects, so a pixel left unwritten fails.
    uint32_t dst = 0xdeadbeef;
    player::FrameBuffer fb{&src, 1, 1, 1};
    CopyPixels(fb, {0, 0, 1, 1}, &dst, 1, 1, 1, 0, 0, c.masks, c.back);
    EXPECT_EQ(dst, c.expect) << c.name;
  }
}

TEST(CopyPixels, CopiesOnlyTheRectangleAndStaysInsideTheDestination) {
  // A 4 x 3 source numbered 1..12, opaque.
  std::vector<uint32_t> src(4 * 3);
  // The value at (x, y) is y * 4 + x + 1, so each expected number names its source pixel: 6 is (1,
  // 1).
  for (uint32_t i = 0; i < src.size(); ++i) src[i] = 0xff000000u | (i + 1);
  player::FrameBuffer fb{src.data(), 4, 3, 4};
  struct Case {
    const char* name;
    player::IntRect rect;
    // Added to the source position: with 1, 0 the pixel at (1, 1) lands at (2, 1), index 1 * 4 + 2
    // = 6.
    int dx, dy;
    std::vector<uint32_t> expect;  // a 3 x 3 destination with stride 4 (the 4th column is guard)
  };
  const uint32_t G = 7;  // untouched
  const Case cases[] = {
      {"one pixel at an offset", {1, 1, 2, 2}, 1, 0, {G, G, G, G, G, G, 6, G, G, G, G, G}},
      {"row clipped at the right edge", {0, 0, 4, 1}, 1, 0, {G, 1, 2, G, G, G, G, G, G, G, G, G}},
      {"negative offset clips the top-left",
       {0, 0, 4, 3},
       -2,
       -1,
       {7, 8, G, G, 11, 12, G, G, G, G, G, G}},
      {"rectangle past both edges", {2, 1, 9, 9}, 0, 0, {G, G, G, G, G, G, 7, G, G, G, 11, G}},
      {"empty rectangle", {2, 2, 2, 3}, 0, 0, {G, G, G, G, G, G, G, G, G, G, G, G}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> dst(12, G);
    CopyPixels(fb, c.rect, dst.data(), 3, 3, 4, c.dx, c.dy, PixelMasks{}, 0xffffff);
    EXPECT_EQ(dst, c.expect) << c.name;
  }
}

// --- clock readings ------------------------------------------------------------------------

TEST(LocalClock, ReadingsFromTheCalendarTime) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026.
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 59;
  // The fraction is in nanoseconds: 23 * 3600 + 59 * 60 + 59 = 86399, plus half a second. A float
  // holds 86399.5 exactly.
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(t, 500'000'000), 86399.5f);
  const TimeOfDay tod = TimeOfDayFrom(t);
  EXPECT_EQ(tod.hour, 23);
  EXPECT_EQ(tod.minute, 59);
  EXPECT_EQ(tod.second, 59);
  const CalendarDate d = DateFrom(t);
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  t.tm_sec = 60;  // a leap second
  EXPECT_EQ(TimeOfDayFrom(t).second, 59);
  t = std::tm{};
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(t, 250'000'000), 0.25f);
}

TEST(LocalClock, TimerAgreesWithTimeOfDay) {
  // Two readings a moment apart; retried when a second boundary falls between them.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const TimeOfDay tod = LocalTimeOfDay();
    const float timer = LocalTimer();
    const float whole = static_cast<float>(tod.hour * 3600 + tod.minute * 60 + tod.second);
    // If the second changes between the readings, timer reaches whole + 1; at midnight it drops to
    // near 0 instead. Either way this fails and the loop takes both readings again.
    if (timer >= whole && timer < whole + 1.0f) return;
  }
  ADD_FAILURE() << "Timer() and Time() disagree on the time of day";
}

}  // namespace
}  // namespace ws::platform::sdl
