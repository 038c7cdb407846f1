// Pointer and key input routed to the player's child window or to the window's handlers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/input_router.h"

namespace ws::platform {
namespace {

struct Recorder : ChildWindow, WindowEvents {
  std::vector<std::string> calls;
  static std::string F(float v) {
    char buf[32];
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
  // What the child takes of its area (child pixels); all of it unless a test says otherwise.
  gfx::IntRect takes{0, 0, 1 << 20, 1 << 20};
  bool TakesPointerAt(float x, float y) const override {
    return x >= static_cast<float>(takes.x0) && x < static_cast<float>(takes.x1) &&
           y >= static_cast<float>(takes.y0) && y < static_cast<float>(takes.y1);
  }
  void Paint(gfx::FrameBuffer&, bool, std::vector<gfx::IntRect>&) override {}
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
    router.SetChildBounds(4, 4, 1016, 760);
    router.SetPointerPosition(500, 400);
  }
  Recorder rec;
  InputRouter router{1.5f};
};

TEST_F(InputRouterTest, RoutesByPosition) {
  struct Case {
    float x, y;
    std::vector<std::string> expect;
  };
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
  router.PointerMove(100, 100, kButtonLeft, kCtrlMask);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"move 1 2 150 150"}));
}

TEST_F(InputRouterTest, ShrinkingTheChildFromUnderThePointerLeavesIt) {
  router.PointerMove(900, 700, 0, 0);
  router.SetChildBounds(4, 4, 100, 100);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"child-move 896 696", "child-leave"}));
}

// A child that takes only part of its area (a stage narrower than the player): the rest of it
// is the window's, as the margin is.
TEST_F(InputRouterTest, WhatTheChildDoesNotTakeIsTheWindows) {
  rec.takes = {100, 0, 900, 760};  // bands 100 px wide left and right
  const struct {
    float x, y;
    std::vector<std::string> expect;
  } steps[] = {
      {50, 300, {"move 0 0 75 450"}},                     // in the left band
      {104, 300, {"child-move 100 296"}},                 // onto the stage
      {103, 300, {"child-leave", "move 0 0 154.5 450"}},  // back into the band
      {903, 300, {"child-move 899 296"}},                 // the stage's last column
      {904, 300, {"child-leave", "move 0 0 1356 450"}},   // the right band
  };
  for (const auto& s : steps) {
    rec.calls.clear();
    router.PointerMove(s.x, s.y, 0, 0);
    EXPECT_EQ(rec.calls, s.expect) << "move to " << s.x << "," << s.y;
  }
  rec.calls.clear();
  router.PointerDown(20, 20, kButtonLeft, 0);  // a click in a band: the window's MouseDown
  router.Wheel(1000, 600, kCtrlMask);          // a wheel step there: a click too
  router.Wheel(500, 600, 0);                   // over the stage: the child's press and release
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"down 1 0 30 30", "down 0 2 1500 900",
                                                 "child-down 496 596", "child-up 496 596"}));
}

}  // namespace
}  // namespace ws::platform
