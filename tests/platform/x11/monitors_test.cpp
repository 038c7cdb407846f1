// Which monitor the saver window takes and which ones get a plain window of their own.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/monitors.h"

namespace ws::platform::x11 {
namespace {

using gfx::IntRect;

// IntRect is built from two corners, while the table reads more easily with sizes: At(800, 0,
// 1024, 768) is {800, 0, 1824, 768}, which is why that row's screen is 1824 wide.
IntRect At(int x, int y, int w, int h) {
  return {x, y, x + w, y + h};
}

TEST(ArrangeMonitors, PrimaryAndOthers) {
  struct Case {
    const char* what;
    std::vector<Monitor> monitors;
    int screen_w, screen_h;
    IntRect primary;
    // Compared as a vector, so the order of the list counts as well as its contents.
    std::vector<IntRect> others;
  };
  // The rows together fix an order of steps. Rectangles are clipped to the screen and empty ones
  // dropped before the primary is chosen, so a marked monitor at x 3000 cannot win on a screen
  // 1024 wide. The first marked one left is primary, else the first left. Of the rest, those
  // wholly inside a kept one go, but a partial overlap stays: 900 to 1924 shares 124 columns with
  // the primary and is kept.
  const Case cases[] = {
      {"no monitor: the whole screen", {}, 1024, 768, At(0, 0, 1024, 768), {}},
      {"one monitor", {{At(0, 0, 1024, 768), true}}, 1024, 768, At(0, 0, 1024, 768), {}},
      {"the primary one on the right",
       {{At(0, 0, 800, 600), false}, {At(800, 0, 1024, 768), true}},
       1824,
       768,
       At(800, 0, 1024, 768),
       {At(0, 0, 800, 600)}},
      {"none marked: the first listed",
       {{At(1024, 0, 1024, 768), false}, {At(0, 0, 1024, 768), false}},
       2048,
       768,
       At(1024, 0, 1024, 768),
       {At(0, 0, 1024, 768)}},
      {"the first of two marked",
       {{At(0, 0, 640, 480), false}, {At(0, 480, 640, 480), true}, {At(640, 0, 640, 480), true}},
       1280,
       960,
       At(0, 480, 640, 480),
       {At(0, 0, 640, 480), At(640, 0, 640, 480)}},
      {"three in a row, order kept",
       {{At(0, 0, 100, 100), false}, {At(100, 0, 100, 100), true}, {At(200, 0, 100, 100), false}},
       300,
       100,
       At(100, 0, 100, 100),
       {At(0, 0, 100, 100), At(200, 0, 100, 100)}},
      {"a clone of the primary one",
       {{At(0, 0, 1024, 768), true}, {At(0, 0, 1024, 768), false}},
       1024,
       768,
       At(0, 0, 1024, 768),
       {}},
      {"inside the primary one",
       {{At(0, 0, 1024, 768), true}, {At(0, 0, 800, 600), false}},
       1024,
       768,
       At(0, 0, 1024, 768),
       {}},
      {"inside another one kept",
       {{At(0, 0, 10, 10), true}, {At(10, 0, 50, 50), false}, {At(20, 10, 5, 5), false}},
       60,
       50,
       At(0, 0, 10, 10),
       {At(10, 0, 50, 50)}},
      {"overlapping the primary one: kept",
       {{At(0, 0, 1024, 768), true}, {At(900, 0, 1024, 768), false}},
       1924,
       768,
       At(0, 0, 1024, 768),
       {At(900, 0, 1024, 768)}},
      {"clipped to the screen",
       {{At(-100, 0, 1124, 768), true}, {At(1024, 0, 1024, 900), false}},
       2048,
       768,
       At(0, 0, 1024, 768),
       {At(1024, 0, 1024, 768)}},
      {"off the screen or empty: dropped, the next one is primary",
       {{At(3000, 0, 100, 100), true}, {At(10, 10, 0, 50), true}, {At(0, 0, 640, 480), false}},
       1024,
       768,
       At(0, 0, 640, 480),
       {}},
      {"nothing left on the screen: the whole screen",
       {{At(2000, 2000, 100, 100), true}},
       1024,
       768,
       At(0, 0, 1024, 768),
       {}},
  };
  for (const Case& c : cases) {
    // Clipping traced: the monitor from x -100 to 1024 comes back as 0 to 1024, and the one 900
    // high is cut to the screen's 768.
    const MonitorLayout layout = ArrangeMonitors(c.monitors, c.screen_w, c.screen_h);
    EXPECT_EQ(layout.primary, c.primary) << c.what;
    EXPECT_EQ(layout.others, c.others) << c.what;
  }
}

}  // namespace
}  // namespace ws::platform::x11
