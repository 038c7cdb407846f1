// watchsaver-tool simulate: the saver itself on the simulated platform.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/sim/sim_platform.h"
#include "saver/saver_program.h"
#include "tools/png.h"
#include "tools/tool_common.h"

namespace ws::tool {
namespace {

using platform::sim::CivilTime;
using platform::sim::InputEvent;
using platform::sim::SimOptions;
using platform::sim::SimPlatform;

// Seconds as written ("26.36", "0.0801", "120"), read exactly into whole microseconds: times
// that fall on a frame or timer boundary land on it, not a rounding error before or after.
platform::sim::Micros ParseSeconds(const std::string& text, const std::string& what) {
  const auto bad = [&] {
    return ToolError("bad " + what + " \"" + text +
                     "\" (expected seconds >= 0, at most 10000000, at most six decimals)");
  };
  const size_t dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  const auto digits = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Only digits around at most one dot pass, so signs, spaces and exponents are refused. .5 is
  // accepted, but 5. and a lone dot are not. Eight whole digits at most keep stoll and the
  // multiplication far inside 64 bits.
  if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction) ||
      fraction.size() > 6 || whole.size() > 8 || (dot != std::string::npos && fraction.empty())) {
    throw bad();
  }
  platform::sim::Micros us =
      whole.empty() ? 0 : std::stoll(whole) * platform::sim::kMicrosPerSecond;
  platform::sim::Micros scale = platform::sim::kMicrosPerSecond;
  // Each digit is worth a tenth of the one before: for 26.36, 26000000 gains 3 * 100000 and 6 *
  // 10000, giving 26360000. Six digits bring scale down to 1, so no digit is lost.
  for (char c : fraction) {
    scale /= 10;
    us += (c - '0') * scale;
  }
  // Tested after the fraction is added: 10000000 passes, 10000000.000001 does not.
  if (us > 10'000'000 * platform::sim::kMicrosPerSecond) throw bad();
  return us;
}

std::string ReadText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Calls `line_fn(number, words)` for each line that is neither blank nor a comment.
template <typename Fn>
void ForEachLine(const std::string& text, Fn line_fn) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Skipped lines count too, so the numbers in error messages match the file.
    ++number;
    std::istringstream words_in(line);
    std::vector<std::string> words;
    for (std::string w; words_in >> w;) words.push_back(w);
    // Words read with >> are never empty, so words[0][0] exists. A # marks a comment only at the
    // start of the first word.
    if (words.empty() || words[0][0] == '#') continue;
    // The raw line goes along because splitting loses the spacing, which ParseClock passes on.
    line_fn(number, words, line);
  }
}

// Turns each line into a call that schedules an event on the platform. A bad line throws with the
// path and line number, after the lines before it have been scheduled.
void ParseInput(const std::string& path, SimPlatform& platform) {
  ForEachLine(ReadText(path),
              [&](int number, const std::vector<std::string>& w, const std::string&) {
                const std::string where = path + ": line " + std::to_string(number);
                // Throws and so does not return, which the checks below rely on: the code after a
                // failed check reads words that must exist.
                auto bad = [&](const std::string& why) { throw ToolError(where + ": " + why); };
                auto integer = [&](const std::string& s) {
                  char* end = nullptr;
                  const long v = std::strtol(s.c_str(), &end, 10);
                  if (s.empty() || *end != '\0' || v < -1000000 || v > 1000000)
                    bad("bad number \"" + s + "\"");
                  return static_cast<int>(v);
                };
                if (w.size() < 2)
                  bad("expected \"T move|down|up|wheel X Y\", \"T key CODE\" or \"T monitor "
                      "off|on\"");
                InputEvent e;
                try {
                  e.at = ParseSeconds(w[0], "time");
                } catch (const ToolError& err) {
                  bad(err.what());
                }
                if (w[1] == "monitor") {
                  if (w.size() != 3 || (w[2] != "off" && w[2] != "on"))
                    bad("expected \"T monitor off|on\"");
                  platform.ScheduleDisplayPower(e.at, w[2] == "on");
                  return;
                }
                if (w[1] == "key") {
                  if (w.size() != 3) bad("expected \"T key CODE\"");
                  e.kind = InputEvent::Kind::Key;
                  e.code = integer(w[2]);
                } else if (w[1] == "move" || w[1] == "down" || w[1] == "up" || w[1] == "wheel") {
                  if (w.size() != 4) bad("expected \"T " + w[1] + " X Y\"");
                  // The enclosing test let through just four words, so the last alternative can
                  // only be wheel.
                  e.kind = w[1] == "move"   ? InputEvent::Kind::Move
                           : w[1] == "down" ? InputEvent::Kind::Down
                           : w[1] == "up"   ? InputEvent::Kind::Up
                                            : InputEvent::Kind::Wheel;
                  e.x = integer(w[2]);
                  e.y = integer(w[3]);
                } else {
                  bad("unknown event \"" + w[1] + "\"");
                }
                platform.ScheduleInput(e);
              });
}

void ParseClock(const std::string& path, SimPlatform& platform) {
  ForEachLine(ReadText(path),
              [&](int number, const std::vector<std::string>& w, const std::string& line) {
                const std::string where = path + ": line " + std::to_string(number);
                if (w.size() < 4 || w[1] != "set") {
                  throw ToolError(where + ": expected \"T set YYYY-MM-DD HH:MM:SS[.fff]\"");
                }
                platform::sim::Micros t = 0;
                try {
                  t = ParseSeconds(w[0], "time");
                } catch (const ToolError& err) {
                  throw ToolError(where + ": " + err.what());
                }
                // By now w[0] is known to hold just digits and a dot, so the first "set" found is
                // the second word; adding 3 steps past it.
                const size_t at = line.find("set") + 3;
                std::string when = line.substr(at);
                when.erase(0, when.find_first_not_of(" \t"));
                // Also drops the carriage return that getline leaves on lines ending in CR LF.
                when.erase(when.find_last_not_of(" \t\r") + 1);
                const auto civil = platform::sim::ParseCivilTime(when);
                if (!civil) throw ToolError(where + ": bad date and time \"" + when + "\"");
                platform.ScheduleClockSet(t, *civil);
              });
}

// Names looked up in the movie, in this order: if several are shown, the first one here is
// reported.
const char* const kWatches[] = {"Veloria", "Tarnvik", "Milrose", "Quenby"};

std::string VisibleWatch(const saver::SaverProgram& program) {
  const player::Player& engine = program.player().engine();
  for (const char* name : kWatches) {
    // An empty answer from IsShown counts as not shown.
    if (engine.IsShown(name).value_or(false)) return name;
  }
  return "none";
}

}  // namespace

// The options of simulate, as given.
struct SimulateOptions {
  SimOptions platform;
  platform::sim::Micros until = 300 * platform::sim::kMicrosPerSecond;
  std::optional<std::string> input_path, clock_path;
  std::vector<std::pair<platform::sim::Micros, std::string>> snapshots;
  bool trace_gotos = false;
};

SimulateOptions ParseSimulateOptions(const std::vector<std::string>& args) {
  SimulateOptions o;
  // Set first so that --start can replace it; without --start, a run begins at the current local
  // time.
  o.platform.start = platform::sim::LocalNow();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw ToolError("option " + a + " needs a value");
      return args[++i];
    };
    if (a == "--start") {
      const std::string& v = value();
      const auto t = platform::sim::ParseCivilTime(v);
      if (!t) throw ToolError("bad --start \"" + v + "\" (expected \"YYYY-MM-DD HH:MM:SS[.fff]\")");
      o.platform.start = *t;
    } else if (a == "--screen") {
      ParseSize(value(), o.platform.screen_width, o.platform.screen_height);
    } else if (a == "--until") {
      o.until = ParseSeconds(value(), "--until");
    } else if (a == "--input") {
      o.input_path = value();
    } else if (a == "--clock") {
      o.clock_path = value();
    } else if (a == "--snapshot") {
      const std::string& v = value();
      // Split at the first =, so the file name may contain more: 1.5=a=b.png is time 1.5 and file
      // a=b.png. An empty file name is refused here, an empty time by ParseSeconds.
      const size_t eq = v.find('=');
      if (eq == std::string::npos || eq + 1 == v.size()) {
        throw ToolError("bad --snapshot \"" + v + "\" (expected T=FILE.png)");
      }
      o.snapshots.emplace_back(ParseSeconds(v.substr(0, eq), "snapshot time"), v.substr(eq + 1));
    } else if (a == "--trace") {
      const std::string& v = value();
      if (v != "gotos") throw ToolError("bad --trace \"" + v + "\" (expected gotos)");
      o.trace_gotos = true;
    } else {
      throw ToolError("unknown option \"" + a + "\" for simulate");
    }
  }
  return o;
}

// Sets up the platform, its trace and its scripts before the program exists, so that trace lines
// from the saver's construction and start are printed, and a bad script fails before the saver
// runs.
int Simulate(const std::vector<std::string>& args) {
  const SimulateOptions o = ParseSimulateOptions(args);
  SimPlatform platform(o.platform);
  platform.SetUntil(o.until);
  platform.SetTraceGotos(o.trace_gotos);
  platform.SetTraceSink([](platform::sim::Micros t, std::string_view event) {
    // 1234567 microseconds become 1235, printed as 1.235. The event is printed by length because a
    // string_view need not end in a null character.
    const long long ms = (t + 500) / 1000;  // to the nearest millisecond
    std::printf("%lld.%03lld %.*s\n", ms / 1000, ms % 1000, static_cast<int>(event.size()),
                event.data());
  });
  if (o.input_path) ParseInput(*o.input_path, platform);
  if (o.clock_path) ParseClock(*o.clock_path, platform);

  saver::SaverProgram program(platform, saver::EmbeddedForm());

  std::string watch;
  auto check_watch = [&] {
    // watch begins empty and VisibleWatch never returns an empty string, so the first call traces
    // a line, even if it is "none"; later calls trace only changes.
    const std::string now = VisibleWatch(program);
    if (now != watch) {
      watch = now;
      platform.Trace("watch " + now);
    }
  };
  // Each callback keeps its own copy of path for when its time comes, and refers to platform,
  // which lives until Simulate returns.
  for (const auto& [t, path] : o.snapshots) {
    // After everything due at t: a snapshot at the time a frame is due shows that frame.
    platform.ScheduleObservation(t, [&platform, path = path] {
      std::vector<uint32_t> screen = platform.Screen();
      gfx::FrameBuffer fb{screen.data(), platform.screen_width(), platform.screen_height(),
                          platform.screen_width()};
      std::string error;
      if (!tool::WritePng(path, fb, &error)) throw ToolError(error);
    });
  }
  // Start, then report the first watch, then check after each event: the opening watch line thus
  // comes before those of the event loop.
  program.Start();
  check_watch();
  platform.SetAfterEvent(check_watch);
  platform.RunEventLoop();
  std::fflush(stdout);
  return 0;
}

}  // namespace ws::tool
