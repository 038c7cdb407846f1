// Any pointer input anywhere on the screen ends the saver, on screens of every shape: over the
// stage it reaches the movie's buttons, which send "Quit"; in the margin and in the bands that
// the stage leaves beside it on a screen not shaped like the stage, it reaches the window's
// handlers. Each case runs the whole program from its embedded description.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.h"
#include "saver/saver_program.h"

namespace ws::saver {
namespace {

using platform::sim::CivilTime;
using platform::sim::InputEvent;
using platform::sim::Micros;
using platform::sim::SimOptions;
using platform::sim::SimPlatform;

struct Screen {
  const char* shape;
  int w, h;
};
constexpr Screen kScreens[] = {
    {"4:3", 1024, 768},   {"5:4", 1280, 1024},  {"16:10", 1920, 1200}, {"16:9", 1920, 1080},
    {"21:9", 2560, 1080}, {"32:9", 3840, 1080}, {"9:16", 1080, 1920},
};

struct Place {
  std::string name;
  int x, y;
};

// The places to try on a screen, worked out from the stage's shape (640 x 480) alone: the
// middle of each band that a stage scaled to fit leaves beside or above it, the middle of the
// screen, and a corner of the margin.
std::vector<Place> Places(const Screen& s) {
  std::vector<Place> places = {{"stage", s.w / 2, s.h / 2}, {"margin", 1, 1}};
  if (s.w * 3 > s.h * 4) {  // wider than the stage: bands left and right
    const int band = (s.w - s.h * 4 / 3) / 2;
    places.push_back({"left band", band / 2, s.h / 3});
    places.push_back({"right band", s.w - 1 - band / 2, s.h * 2 / 3});
  } else if (s.w * 3 < s.h * 4) {  // taller: bands above and below
    const int band = (s.h - s.w * 3 / 4) / 2;
    places.push_back({"top band", s.w / 3, band / 2});
    places.push_back({"bottom band", s.w * 2 / 3, s.h - 1 - band / 2});
  }
  return places;
}

constexpr Micros kAt = 3'000'000;  // the grace is spent by then: the movie's "fullscreen" at 0

TEST(AnyInput, EndsTheSaverAtOnceAnywhereOnEveryScreenShape) {
  const InputEvent::Kind kinds[] = {InputEvent::Kind::Move, InputEvent::Kind::Down,
                                    InputEvent::Kind::Wheel};
  const char* kind_names[] = {"move", "click", "wheel"};
  int bands_tried = 0;
  for (const Screen& screen : kScreens) {
    for (const Place& place : Places(screen)) {
      bands_tried += place.name.ends_with("band");
      for (size_t k = 0; k < std::size(kinds); ++k) {
        SimOptions o;
        o.screen_width = screen.w;
        o.screen_height = screen.h;
        o.start = CivilTime{2026, 3, 5, 13, 7, 42, 0};
        SimPlatform platform(o);
        SaverProgram program(platform, EmbeddedForm());
        std::vector<std::string> trace;
        platform.SetTraceSink([&](Micros, std::string_view e) { trace.emplace_back(e); });
        program.Start();
        platform.ScheduleInput({kinds[k], kAt, place.x, place.y, 0});
        platform.SetUntil(kAt + 2'000'000);
        platform.RunEventLoop();
        const std::string what = std::string(screen.shape) + " " + kind_names[k] + " in the " +
                                 place.name + " at (" + std::to_string(place.x) + ", " +
                                 std::to_string(place.y) + ")";
        EXPECT_TRUE(platform.ended()) << what;
        EXPECT_EQ(platform.Now(), kAt) << what;
        EXPECT_EQ(platform.cursor_count(), 0) << what;
        // Over the stage the movie hears it and says "Quit"; elsewhere the window does.
        const bool quit =
            std::find(trace.begin(), trace.end(), "fscommand Quit \"\"") != trace.end();
        EXPECT_EQ(quit, place.name == "stage") << what;
      }
    }
  }
  EXPECT_EQ(bands_tried, 12);  // every shape but 4:3 has two
}

// On a 21:9 screen the stage is as high as the player and centred in it; the player takes the
// pointer over the stage only, to the pixel.
TEST(AnyInput, OnlyTheStageTakesThePlayersPointerInput) {
  SimOptions o;
  o.screen_width = 2560;
  o.screen_height = 1080;
  SimPlatform platform(o);
  SaverProgram program(platform, EmbeddedForm());
  program.Start();
  const SimPlatform::Bounds child = platform.child_bounds();
  const gfx::IntRect stage = program.player().engine().StageArea();
  EXPECT_EQ(stage.y0, 0);
  EXPECT_EQ(stage.y1, child.height);
  EXPECT_NEAR(stage.x0, child.width - stage.x1, 1);
  EXPECT_NEAR(stage.Width(), child.height * 4 / 3, 1);
  EXPECT_FALSE(program.player().TakesPointerAt(static_cast<float>(stage.x0) - 0.5f, 500));
  EXPECT_TRUE(program.player().TakesPointerAt(static_cast<float>(stage.x0), 500));
  EXPECT_TRUE(program.player().TakesPointerAt(static_cast<float>(stage.x1) - 0.5f, 500));
  EXPECT_FALSE(program.player().TakesPointerAt(static_cast<float>(stage.x1), 500));
}

}  // namespace
}  // namespace ws::saver
