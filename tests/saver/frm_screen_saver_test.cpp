#include "saver/frm_screen_saver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/sim/sim_platform.h"
#include "saver/saver_program.h"

namespace ws::saver {
namespace {

using platform::sim::CivilTime;
using platform::sim::InputEvent;
using platform::sim::ProgramEnded;
using platform::sim::SimOptions;
using platform::sim::SimPlatform;

SimOptions Options(int w = 1024, int h = 768) {
  SimOptions o;
  o.screen_width = w;
  o.screen_height = h;
  o.start = CivilTime{2026, 3, 5, 0, 0, 10, 0};  // early in the day: a fine-grained clock
  return o;
}

// The window's activity watch alone, armed as after the load handler; reports are made by
// calling the handlers, at the times the test schedules.
struct Watch {
  SimPlatform platform{Options()};
  Module1 m{platform};
  frmScreenSaver form{platform, m};
  std::vector<std::string> trace;

  Watch() {
    m.FirstActivityPending = true;
    platform.SetTraceSink([this](double, std::string_view e) { trace.emplace_back(e); });
  }
  // Runs `report`; true when it ended the program.
  bool Ends(const std::function<void()>& report) {
    try {
      report();
    } catch (const ProgramEnded&) {
      return true;
    }
    return false;
  }
  void Command(const char* command) { form.swfPlay_FSCommand(command, ""); }
};

TEST(ActivityWatch, AKeyEndsAtOnceWhateverTheKey) {
  for (int16_t code :
       {int16_t{65}, int16_t{16}, int16_t{17}, int16_t{18}, int16_t{0}, int16_t{-1}}) {
    Watch w;
    EXPECT_TRUE(w.Ends([&] { w.form.KeyDown(code, 0); })) << code;
    EXPECT_EQ(w.platform.cursor_count(), 1);  // shown once
    EXPECT_EQ(w.trace, (std::vector<std::string>{"cursor show", "end"}));
    EXPECT_EQ(w.platform.Now(), 0);
  }
}

// Another program taking the keyboard ends the saver at once, grace or not: keys would go
// there unseen.
TEST(ActivityWatch, LosingTheKeyboardEndsAtOnce) {
  for (const bool spent : {false, true}) {
    Watch w;
    if (spent) w.Command("fullscreen");
    EXPECT_TRUE(w.Ends([&] { w.form.Deactivate(); })) << spent;
    EXPECT_EQ(w.platform.cursor_count(), 1);
    EXPECT_EQ(w.platform.Now(), 0);
  }
}

TEST(ActivityWatch, StartUpCommandSpendsTheGraceWithoutAPause) {
  Watch w;
  EXPECT_FALSE(w.Ends([&] { w.Command("fullscreen"); }));
  EXPECT_FALSE(w.m.FirstActivityPending);
  EXPECT_EQ(w.platform.Now(), 0);
  EXPECT_EQ(w.m.LastX, 0.0f);
  EXPECT_EQ(w.m.LastY, 0.0f);
}

// After the grace: every report ends the program, except the movie's own "fullscreen" that
// marks the start of its next cycle.
TEST(ActivityWatch, AfterTheGraceEveryReportEnds) {
  struct Case {
    const char* name;
    std::function<void(Watch&)> report;
    bool ends;
  };
  const Case cases[] = {
      {"margin move", [](Watch& w) { w.form.MouseMove(0, 0, 3.0f, 4.5f); }, true},
      {"margin press at a new place", [](Watch& w) { w.form.MouseDown(1, 0, 7.5f, 1.5f); }, true},
      {"key", [](Watch& w) { w.form.KeyDown(16, 1); }, true},
      {"Quit", [](Watch& w) { w.Command("Quit"); }, true},
      {"empty command", [](Watch& w) { w.Command(""); }, true},
      {"unknown command", [](Watch& w) { w.Command("exec"); }, true},
      {"fullscreen again", [](Watch& w) { w.Command("fullscreen"); }, false},
      {"press where the pointer last was", [](Watch& w) { w.form.MouseDown(1, 0, 0.0f, 0.0f); },
       false},
  };
  for (const Case& c : cases) {
    Watch w;
    w.Command("fullscreen");
    EXPECT_EQ(w.Ends([&] { c.report(w); }), c.ends) << c.name;
    EXPECT_EQ(w.platform.cursor_count(), c.ends ? 1 : 0) << c.name;
  }
}

TEST(ActivityWatch, FirstPointerReportIsForgivenAfterAOneSecondPause) {
  Watch w;
  bool pending_inside = false;
  w.platform.ScheduleCall(500'000, [&] { pending_inside = w.m.FirstActivityPending; });
  EXPECT_FALSE(w.Ends([&] { w.form.MouseMove(0, 0, 12.0f, 3.0f); }));
  EXPECT_TRUE(pending_inside);
  EXPECT_FALSE(w.m.FirstActivityPending);
  EXPECT_GE(w.platform.Now(), 1'000'000);
  EXPECT_EQ(w.m.LastX, 12.0f);
  EXPECT_EQ(w.m.LastY, 3.0f);
  EXPECT_EQ(w.trace, (std::vector<std::string>{"pause begin", "pause end"}));
  EXPECT_TRUE(w.Ends([&] { w.form.MouseMove(0, 0, 12.0f, 4.5f); }));
}

TEST(ActivityWatch, SteadyMovementEndsOnTheThirdReportInsideThePause) {
  Watch w;
  w.platform.ScheduleCall(300'000, [&] { w.form.MouseMove(0, 0, 13.5f, 3.0f); });
  w.platform.ScheduleCall(600'000, [&] { w.form.MouseMove(0, 0, 15.0f, 3.0f); });
  EXPECT_TRUE(w.Ends([&] { w.form.MouseMove(0, 0, 12.0f, 3.0f); }));
  EXPECT_GE(w.platform.Now(), 598'000);
  EXPECT_LE(w.platform.Now(), 602'000);
  EXPECT_FALSE(w.m.FirstActivityPending);  // spent by the second report
  EXPECT_TRUE(w.m.PauseActive);            // the outer pause never returned
}

TEST(ActivityWatch, CommandDuringTheGracePauseIsForgivenToo) {
  Watch w;
  w.platform.ScheduleCall(200'000, [&] { w.Command("fullscreen"); });
  EXPECT_FALSE(w.Ends([&] { w.form.MouseMove(0, 0, 12.0f, 3.0f); }));
  EXPECT_GE(w.platform.Now(), 1'000'000);
  EXPECT_TRUE(w.Ends([&] { w.Command("Quit"); }));
}

TEST(ActivityWatch, CommandAfterTheGracePause) {
  for (const char* command : {"Quit", "fullscreen"}) {
    Watch w;
    w.form.MouseMove(0, 0, 12.0f, 3.0f);
    EXPECT_EQ(w.Ends([&] { w.Command(command); }), std::string(command) != "fullscreen") << command;
  }
}

TEST(ActivityWatch, ReportsAtTheLastPositionChangeNothing) {
  Watch w;
  // LastX and LastY start at 0: a first report at (0, 0) is no activity.
  EXPECT_FALSE(w.Ends([&] { w.form.MouseMove(0, 0, 0.0f, 0.0f); }));
  EXPECT_TRUE(w.m.FirstActivityPending);
  EXPECT_EQ(w.platform.Now(), 0);
  w.form.MouseMove(0, 0, 12.0f, 3.0f);  // the forgiven one
  EXPECT_FALSE(w.Ends([&] { w.form.MouseDown(1, 0, 12.0f, 3.0f); }));
  EXPECT_FALSE(w.Ends([&] { w.form.MouseMove(0, 0, 12.0f, 3.0f); }));
  // One coordinate differing is new activity.
  EXPECT_TRUE(w.Ends([&] { w.form.MouseMove(0, 0, 12.0f, 4.5f); }));
  EXPECT_EQ(w.m.LastX, 12.0f);
  EXPECT_EQ(w.m.LastY, 4.5f);
}

TEST(ActivityWatch, OneCoordinateDifferingStoresBoth) {
  Watch w;
  w.m.LastX = 5.0f;
  w.m.LastY = 7.0f;
  EXPECT_FALSE(w.Ends([&] { w.form.MouseMove(0, 0, 5.0f, 9.0f); }));
  EXPECT_EQ(w.m.LastX, 5.0f);
  EXPECT_EQ(w.m.LastY, 9.0f);
}

// The whole program, built from the embedded description.
struct Program {
  SimPlatform platform;
  SaverProgram program;
  std::vector<std::string> trace;
  explicit Program(SimOptions o) : platform(o), program(platform, EmbeddedForm()) {
    platform.SetTraceSink([this](double, std::string_view e) { trace.emplace_back(e); });
  }
};

TEST(SaverWindow, LoadHandlerLaysThePlayerOverTheScreen) {
  struct Case {
    int w, h;
    SimPlatform::Bounds bounds;  // pixels, after snapping to whole pixels
    float width_units, height_units;
  };
  const Case cases[] = {
      // 1526 x 1142 units asked for: 1017.33 x 761.33 px, snapped to 1017 x 761.
      {1024, 768, {4, 4, 1017, 761}, 1525.5f, 1141.5f},
      // 950 x 710 units asked for: 633.33 x 473.33 px.
      {640, 480, {4, 4, 633, 473}, 949.5f, 709.5f},
  };
  for (const Case& c : cases) {
    Program p(Options(c.w, c.h));
    p.program.Start();
    const movie::swfPlay& player = p.program.player();
    EXPECT_EQ(player.Width(), c.width_units);
    EXPECT_EQ(player.Height(), c.height_units);
    EXPECT_EQ(player.Left(), 6.0f);  // 5.25 units asked for: 3.5 px, snapped to 4 px
    const auto b = p.platform.child_bounds();
    EXPECT_EQ(b.x, c.bounds.x);
    EXPECT_EQ(b.y, c.bounds.y);
    EXPECT_EQ(b.width, c.bounds.width);
    EXPECT_EQ(b.height, c.bounds.height);
    EXPECT_EQ(p.platform.GetWindowState(), platform::WindowState::Maximized);
    EXPECT_EQ(p.platform.GetWindowWidth(), 15.0f * static_cast<float>(c.w));
    EXPECT_EQ(p.platform.GetWindowHeight(), 15.0f * static_cast<float>(c.h));
    EXPECT_EQ(p.platform.back_color(), 0xFFFFFFu);
    EXPECT_EQ(p.platform.cursor_count(), -1);
    EXPECT_TRUE(p.program.module1().FirstActivityPending);
    EXPECT_TRUE(p.platform.shown());
    EXPECT_EQ(p.trace, (std::vector<std::string>{"cursor hide", "load"}));
  }
}

// On a screen of any shape every watch shows whole: while each one is fully revealed, what
// differs from the white page lies inside the player with white all round it (on a wide screen
// a movie that covered the player would cut the upper watches' tops and the lower ones'
// bottoms).
TEST(SaverWindow, EveryWatchShowsWholeOnScreensOfAnyShape) {
  const std::pair<int, int> screens[] = {{1024, 768}, {1920, 1080}, {2560, 1080}, {1080, 1920}};
  const std::pair<platform::sim::Micros, const char*> watches[] = {{2'000'000, "Veloria"},
                                                                   {28'000'000, "Tarnvik"},
                                                                   {54'000'000, "Milrose"},
                                                                   {81'000'000, "Quenby"}};
  for (const auto& [w, h] : screens) {
    Program p(Options(w, h));
    p.program.Start();
    const SimPlatform::Bounds b = p.platform.child_bounds();
    for (const auto& [at, watch] : watches) {
      p.platform.ScheduleObservation(at, [&, watch = watch] {
        const std::vector<uint32_t> screen = p.platform.Screen();
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            if (screen[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] ==
                0xFFFFFFFFu)
              continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
          }
        }
        const std::string where = std::to_string(w) + "x" + std::to_string(h) + " " + watch;
        ASSERT_GE(x1, 0) << where << ": nothing drawn";
        EXPECT_GT(x0, b.x) << where;
        EXPECT_GT(y0, b.y) << where;
        EXPECT_LT(x1, b.x + b.width - 1) << where;
        EXPECT_LT(y1, b.y + b.height - 1) << where;
      });
    }
    p.platform.SetUntil(82'000'000);
    p.platform.RunEventLoop();
    EXPECT_FALSE(p.platform.ended());
  }
}

// When the screen changes size while the saver runs, the window and the player are laid out
// for the new size: the same picture as a saver started on that screen shows at that moment,
// and the saver goes on until the user comes back.
// Pixels of two screens that differ: `a` premultiplied 0xAARRGGBB (Screen), `b` as presented
// (0x00RRGGBB); every pixel the player draws is opaque.
size_t PixelsDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
  return n;
}

TEST(SaverWindow, ADisplayChangeLaysTheWindowOutAgain) {
  const std::pair<int, int> changes[] = {{1920, 1080}, {800, 600}, {1080, 1920}};
  for (const auto& [w, h] : changes) {
    const std::string where = std::to_string(w) + "x" + std::to_string(h);
    SimOptions presenting = Options();
    presenting.present = true;  // what changed is presented onto the screen kept from before
    Program p(presenting);
    p.program.Start();
    p.platform.ScheduleScreenChange(5'000'000, w, h);
    Program alone(Options(w, h));
    alone.program.Start();
    std::vector<uint32_t> changed, fresh;
    p.platform.ScheduleObservation(6'000'000, [&] { changed = p.platform.presented(); });
    alone.platform.ScheduleObservation(6'000'000, [&] { fresh = alone.platform.Screen(); });
    p.platform.SetUntil(7'000'000);
    alone.platform.SetUntil(7'000'000);
    p.platform.RunEventLoop();
    alone.platform.RunEventLoop();
    EXPECT_FALSE(p.platform.ended()) << where;
    EXPECT_EQ(p.platform.GetWindowWidth(), 15.0f * static_cast<float>(w)) << where;
    EXPECT_EQ(p.platform.GetWindowHeight(), 15.0f * static_cast<float>(h)) << where;
    const SimPlatform::Bounds a = p.platform.child_bounds(), b = alone.platform.child_bounds();
    EXPECT_EQ(std::tie(a.x, a.y, a.width, a.height), std::tie(b.x, b.y, b.width, b.height))
        << where;
    ASSERT_EQ(changed.size(), static_cast<size_t>(w) * static_cast<size_t>(h)) << where;
    ASSERT_EQ(fresh.size(), changed.size()) << where;
    // Drawn a change at a time, the picture is the one a fresh start draws at that size, pixel
    // for pixel: a layout left from before, or a part of the screen left bare, differs.
    EXPECT_EQ(PixelsDiffering(fresh, changed), 0u) << where << ": not what a fresh start draws";
    // The image the player draws into holds its stage alone (the bands beside a 4:3 stage are
    // shown in its background colour without it), and moved with it.
    const gfx::IntRect stage = p.program.player().engine().StageArea();
    EXPECT_EQ(p.platform.child_image_area(), stage) << where;
    // The pointer in the new layout's corner is the window's, and ends the saver.
    p.platform.ScheduleInput({InputEvent::Kind::Move, 7'500'000, w - 2, h - 2, 0});
    p.platform.SetUntil(8'000'000);
    p.platform.RunEventLoop();
    EXPECT_TRUE(p.platform.ended()) << where;
    EXPECT_EQ(p.platform.Now(), 7'500'000) << where;
  }
}

TEST(SaverWindow, ASnapshotAloneEqualsTheScreenOfARunThatDrewEveryFrame) {
  // A photograph enlarged for the screen is drawn from one resampled picture from its first
  // frame on: the screen looked at once, at any moment, is the screen that was presented frame
  // after frame up to it. Each watch, on two screen shapes that enlarge the photographs.
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{2560, 1600}}) {
    for (const platform::sim::Micros t : {1'000'000, 30'000'000, 58'000'000, 85'000'000}) {
      const std::string where = std::to_string(w) + "x" + std::to_string(h) + " at " +
                                std::to_string(t / 1'000'000) + " s";
      SimOptions presenting = Options(w, h);
      presenting.present = true;
      Program every(presenting);
      Program alone(Options(w, h));
      std::vector<uint32_t> drawn, snapshot;
      every.platform.ScheduleObservation(t, [&] { drawn = every.platform.presented(); });
      alone.platform.ScheduleObservation(t, [&] { snapshot = alone.platform.Screen(); });
      for (Program* p : {&every, &alone}) {
        p->program.Start();
        p->platform.SetUntil(t + 1);
        p->platform.RunEventLoop();
      }
      ASSERT_EQ(drawn.size(), snapshot.size()) << where;
      EXPECT_EQ(PixelsDiffering(snapshot, drawn), 0u) << where;
    }
  }
}

TEST(SaverWindow, NothingIsDrawnWhileTheDisplaySleepsAndOnWakingTheHandsShowTheTimeAtOnce) {
  SimOptions o = Options(1920, 1080);  // starts at 00:00:10
  o.present = true;
  Program p(o);
  p.platform.SetTraceGotos(true);
  std::vector<std::pair<platform::sim::Micros, std::string>> gotos;
  p.platform.SetTraceSink([&](platform::sim::Micros t, std::string_view e) {
    if (e.starts_with("goto Veloria/seconde ")) gotos.emplace_back(t, std::string(e));
  });
  int presents = 0;
  p.platform.SetPresentHook([&](std::span<const gfx::IntRect>) { ++presents; });
  p.program.Start();
  constexpr platform::sim::Micros kOff = 5'000'000, kOn = 3'605'050'000;  // an hour asleep
  p.platform.ScheduleDisplayPower(kOff, false);
  p.platform.ScheduleDisplayPower(kOn, true);
  int64_t handled_when_off = 0;
  int presents_when_off = 0;
  p.platform.ScheduleObservation(kOff, [&] {
    handled_when_off = p.platform.events_handled();
    presents_when_off = presents;
    gotos.clear();
  });
  int64_t handled_asleep = -1;
  p.platform.ScheduleObservation(kOn - 1, [&] {
    handled_asleep = p.platform.events_handled() - handled_when_off;
    EXPECT_EQ(presents, presents_when_off) << "presented while the display slept";
    EXPECT_TRUE(gotos.empty()) << "the clock driver ran while the display slept";
  });
  p.platform.SetUntil(kOn + 200'000);
  p.platform.RunEventLoop();
  EXPECT_FALSE(p.platform.ended());
  EXPECT_LE(handled_asleep, 1) << "the loop woke while the display slept";
  // Awake at 01:00:15.05: the second hand is sent to 15 at once, and presented.
  ASSERT_FALSE(gotos.empty());
  EXPECT_EQ(gotos.front().first, kOn);
  EXPECT_EQ(gotos.front().second, "goto Veloria/seconde 15");
  EXPECT_GT(presents, presents_when_off);
  // Input while the display sleeps ends the saver as ever.
  Program q(o);
  q.program.Start();
  q.platform.ScheduleDisplayPower(kOff, false);
  q.platform.ScheduleInput({InputEvent::Kind::Key, 60'000'000, 0, 0, 32});
  q.platform.SetUntil(70'000'000);
  q.platform.RunEventLoop();
  EXPECT_TRUE(q.platform.ended());
  EXPECT_EQ(q.platform.Now(), 60'000'000);
}

TEST(SaverWindow, StartUpCommandArrivesAfterTheLoadHandlerAndSpendsTheGrace) {
  Program p(Options());
  p.program.Start();
  p.platform.ScheduleInput({InputEvent::Kind::Move, 500'000, 1, 300, 0});  // left margin
  p.platform.SetUntil(2'000'000);
  p.platform.RunEventLoop();
  ASSERT_GE(p.trace.size(), 4u);
  EXPECT_EQ(p.trace[2], "fscommand fullscreen true");
  EXPECT_TRUE(p.platform.ended());
  EXPECT_EQ(p.platform.Now(), 500'000);
  EXPECT_EQ(p.platform.cursor_count(), 0);  // hidden once, shown once
  EXPECT_EQ(p.trace.back(), "end");
}

TEST(SaverWindow, TimerTicksEveryTenthOfASecond) {
  Program p(Options());
  p.program.Start();
  int gotos = 0;
  p.platform.SetTraceGotos(true);
  p.platform.SetTraceSink([&](double, std::string_view e) { gotos += e.starts_with("goto "); });
  p.platform.SetUntil(1'050'000);
  p.platform.RunEventLoop();
  EXPECT_EQ(gotos, 10 * 29);
}

}  // namespace
}  // namespace ws::saver
