// Storms of input: thousands of pointer and key events, in the margin and over the movie, made
// before the load handler has run, inside the grace pause and after it. Whatever the storm, the
// saver goes through exactly the activity watch's transitions (traced as pause begin / end,
// the commands it hears, cursor show, end), shows the pointer again exactly once, and nothing
// runs after the end.
#include <gtest/gtest.h>

#include <functional>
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
using Kind = InputEvent::Kind;

// At 1024 x 768 the player lies at (4, 4), 1017 x 761 pixels: x < 4 is the left margin.
constexpr int kEvents = 3000;

// kEvents inputs from `at`, one every `step` microseconds: margin moves (each to a new place),
// moves over the movie (each to a new place), keys, or presses at the window's corner, where
// the watch's last position starts.
std::vector<InputEvent> Storm(Kind kind, bool margin, Micros at, Micros step) {
  std::vector<InputEvent> out;
  for (int i = 0; i < kEvents; ++i) {
    InputEvent e;
    e.kind = kind;
    e.at = at + step * i;
    e.code = 65 + i % 26;
    if (margin) {
      e.x = i % 4;
      e.y = 4 + (i / 4) % 760;
    } else {
      e.x = 100 + i % 800;
      e.y = 100 + (i / 800) * 50;
    }
    out.push_back(e);
  }
  return out;
}

struct Scenario {
  const char* name;
  // Inputs made before the program exists, so queued ahead of the movie's start-up command.
  std::vector<InputEvent> before;
  // Inputs made once the program runs.
  std::vector<InputEvent> after;
  std::vector<std::string> trace;  // the watch's transitions, as traced
  Micros end_at;                   // -1: the saver must not end
};

std::vector<Scenario> Scenarios() {
  const InputEvent first_margin{Kind::Move, 0, 1, 300, 0};
  auto with = [](std::vector<InputEvent> a, const std::vector<InputEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  return {
      // The first report starts the grace pause, the second (handled inside it) spends the
      // grace, the third ends: all at the time the window appears.
      {"margin moves before the load handler",
       Storm(Kind::Move, true, 0, 0),
       {},
       {"cursor hide", "load", "pause begin", "cursor show", "end"},
       0},
      // Keys get no grace: the first one ends.
      {"keys before the load handler",
       Storm(Kind::Key, true, 0, 0),
       {},
       {"cursor hide", "load", "cursor show", "end"},
       0},
      // The start-up command spends the grace inside the pause; the first key after it ends.
      {"keys inside the grace pause",
       {first_margin},
       Storm(Kind::Key, true, 100'000, 100),
       {"cursor hide", "load", "pause begin", "fscommand fullscreen", "cursor show", "end"},
       100'000},
      // Reports at the last position change nothing, inside the pause and after it; the first
      // new position after the pause ends.
      {"the last position again and again, then new ones",
       {first_margin},
       with(
           [] {
             std::vector<InputEvent> same;  // moves and presses where the first report was
             for (int i = 0; i < kEvents; ++i) {
               const Kind k = i % 2 ? Kind::Down : Kind::Move;
               same.push_back({k, 100'000 + 200 * i, 1, 300, 0});
             }
             return same;
           }(),
           Storm(Kind::Move, true, 1'500'000, 100)),
       {"cursor hide", "load", "pause begin", "fscommand fullscreen", "pause end", "cursor show",
        "end"},
       1'500'000},
      // Over the movie the pointer meets its buttons, which send "Quit": after the grace, the
      // first move ends.
      {"moves over the movie after the grace",
       {},
       Storm(Kind::Move, false, 2'000'000, 100),
       {"cursor hide", "load", "fscommand fullscreen", "fscommand Quit", "cursor show", "end"},
       2'000'000},
      {"moves over the movie inside the grace pause",
       {first_margin},
       Storm(Kind::Move, false, 200'000, 100),
       {"cursor hide", "load", "pause begin", "fscommand fullscreen", "fscommand Quit",
        "cursor show", "end"},
       200'000},
      // Presses in the margin at (0, 0), where the watch's last position starts: no activity.
      {"presses at the starting position",
       {},
       [] {
         std::vector<InputEvent> presses;
         for (int i = 0; i < kEvents; ++i)
           presses.push_back({Kind::Down, 500'000 + 500 * i, 0, 0, 0});
         return presses;
       }(),
       {"cursor hide", "load", "fscommand fullscreen", "until"},
       -1},
  };
}

// The traced events that are the watch's transitions, commands without their arguments.
bool IsTransition(std::string_view e) {
  for (const char* t : {"cursor ", "load", "pause ", "end", "until"})
    if (e.starts_with(t)) return true;
  return e.starts_with("fscommand ");
}

TEST(Storms, TheWatchGoesThroughItsTransitionsOnly) {
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    SimOptions o;
    o.start = CivilTime{2026, 3, 5, 9, 30, 0, 0};
    SimPlatform platform(o);
    for (const InputEvent& e : s.before) platform.ScheduleInput(e);
    std::vector<std::string> trace;
    std::vector<Micros> times;
    platform.SetTraceSink([&](Micros t, std::string_view e) {
      if (!IsTransition(e)) return;
      std::string line(e);
      if (line.starts_with("fscommand ")) line = line.substr(0, line.find(' ', 10));
      trace.push_back(line);
      times.push_back(t);
    });
    SaverProgram program(platform, EmbeddedForm());
    for (const InputEvent& e : s.after) platform.ScheduleInput(e);
    // Something due after the end, if it were ever run.
    bool ran_after_end = false;
    if (s.end_at >= 0) platform.ScheduleCall(s.end_at + 1, [&] { ran_after_end = true; });
    int events_after_end = 0;
    platform.SetAfterEvent([&] { events_after_end += platform.ended(); });
    platform.SetUntil(3'000'000);
    program.Start();
    platform.RunEventLoop();

    EXPECT_EQ(trace, s.trace);
    EXPECT_EQ(platform.ended(), s.end_at >= 0);
    if (s.end_at >= 0) {
      EXPECT_EQ(times.back(), s.end_at);
      EXPECT_EQ(platform.cursor_count(), 0);  // hidden once, shown once
    } else {
      EXPECT_EQ(platform.cursor_count(), -1);
    }
    EXPECT_FALSE(ran_after_end);
    EXPECT_EQ(events_after_end, 0);
  }
}

}  // namespace
}  // namespace ws::saver
