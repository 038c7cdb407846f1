// watchsaver-tool bench: performance figures, one "KEY VALUE" a line (the keys are listed in
// the README's performance section). Processor times are the calling thread's or process's, so
// that on a shared machine they count the work done and not the waits for a core.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "player/player.h"
#include "tools/cost_cases.h"
#include "tools/headless_saver.h"
#include "tools/raster/bench.h"
#include "tools/tool_common.h"

namespace ws::tool {
namespace {

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::string ReferenceFigures(const std::vector<std::string>& args);

// Full redraws of the saver's frame at `t`, ours against memset, then the developer's reference
// figures for the same frame (Cairo's) where they are built.
void RedrawFigures(int w, int h, Micros t, const std::string& label,
                   player::RedrawBenchOptions options) {
  auto saver = SaverAt(w, h, t);
  std::vector<gfx::IntRect> dirty;
  options.label = label;
  player::RunRedrawBench(w, h, FullRedraw(*saver, w, h, dirty), std::cout, options);
  std::vector<std::string> args = {"redraw", SizeKey(w, h), label.empty() ? "watch" : label};
  if (options.runs < player::RedrawBenchOptions{}.runs) args.push_back("--quick");
  std::cout << ReferenceFigures(args);
}

// Runs the saver, standing at `from`, on to `to` (simulated microseconds) and returns this
// thread's processor milliseconds per simulated second of it, less `*excluded_ms` when given
// (read after the run: time a hook spent on work that is not the saver's).
double MsPerSimSecond(HeadlessSaver& saver, Micros from, Micros to,
                      const double* excluded_ms = nullptr) {
  const double t0 = ThreadCpuMs();
  saver.RunUntil(to);
  const double ms = ThreadCpuMs() - t0 - (excluded_ms ? *excluded_ms : 0.0);
  return ms / (static_cast<double>(to - from) / kMicrosPerSecond);
}

// One cycle of the whole saver, drawing and presenting what changed: simulated seconds per
// processor second; then the same cycle again, counting the pixels drawn (the rectangles each
// present brings up to date) and the pixels of the screen that changed.
void SteadyFigures(int w, int h) {
  const std::string size = SizeKey(w, h);
  {
    HeadlessSaver saver(w, h, true);
    saver.program.Start();
    const double ms = MsPerSimSecond(saver, 0, kCycle);
    std::cout << "steady_sim_s_per_cpu_s_" << size << " " << 1e3 / ms << "\n";
    std::cout << "steady_cpu_ms_per_sim_s_" << size << " " << ms << "\n";
  }
  HeadlessSaver saver(w, h, true);
  saver.program.Start();
  std::vector<uint32_t> before = saver.platform.presented();
  const auto bounds = saver.platform.child_bounds();
  long long drawn = 0, changed = 0, presents = 0;
  saver.platform.SetPresentHook([&](std::span<const gfx::IntRect> dirty) {
    ++presents;
    const std::vector<uint32_t>& now = saver.platform.presented();
    for (const gfx::IntRect& r : dirty) {
      const gfx::IntRect c = gfx::Intersect(r, {0, 0, bounds.width, bounds.height});
      if (c.Empty()) continue;
      const int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
      drawn += static_cast<long long>(x1 - x0) * (y1 - y0);
      // Outside what was brought up to date nothing changes; inside, compare with the screen
      // as it was.
      for (int y = y0; y < y1; ++y) {
        const size_t row = static_cast<size_t>(y + bounds.y) * static_cast<size_t>(w);
        for (int x = x0; x < x1; ++x) {
          const size_t i = row + static_cast<size_t>(x + bounds.x);
          changed += now[i] != before[i];
          before[i] = now[i];
        }
      }
    }
  });
  saver.RunUntil(kCycle);
  std::cout << "drawn_px_per_changed_px_" << size << " "
            << (changed > 0 ? static_cast<double>(drawn) / static_cast<double>(changed) : 0.0)
            << "\n";
  std::cout << "drawn_mpx_" << size << " " << static_cast<double>(drawn) / 1e6 << "\n";
  std::cout << "changed_mpx_" << size << " " << static_cast<double>(changed) / 1e6 << "\n";
  std::cout << "presents_" << size << " " << presents << "\n";
}

// The same cycle as the saver lives it on a real machine: between one wake and the next, other
// programs have the processor's caches, so each wake finds its code and data in none of them.
// Each present is followed by writing a buffer larger than the caches; what that costs is not
// counted. Prints the saver's processor time per simulated second.
double ColdCycleMsPerSimSecond(int w, int h) {
  constexpr size_t kEvict = size_t{16} << 20;
  std::vector<uint8_t> evict(kEvict, 1);
  double evicting_ms = 0;
  uint8_t round = 0;
  HeadlessSaver saver(w, h, true);
  saver.platform.SetPresentHook([&](std::span<const gfx::IntRect>) {
    const double t0 = ThreadCpuMs();
    ++round;
    for (size_t i = 0; i < kEvict; i += 64) evict[i] = round;
    evicting_ms += ThreadCpuMs() - t0;
  });
  saver.program.Start();
  return MsPerSimSecond(saver, 0, kCycle, &evicting_ms);
}

// The 100 ms clock tick on a settled saver whose hands stay where they are: the 29 go-to
// commands that change nothing, which the saver runs ten times a second all the time.
void QuietTickFigure() {
  auto saver = SaverAt(1920, 1080, kWatchVisible);
  saver::frmScreenSaver& form = saver->program.form();
  form.tmrAnimation_Timer();  // the hands to where the clock says
  constexpr int kTicks = 20000;
  const double t0 = ThreadCpuMs();
  for (int i = 0; i < kTicks; ++i) form.tmrAnimation_Timer();
  std::cout << "quiet_tick_us " << (ThreadCpuMs() - t0) * 1e3 / kTicks << "\n";
}

// A second of the saver in which only the hands move (ten clock ticks, the second hand's
// redraw and its present), averaged over the quiet seconds of the first watch.
// A minute with the display powered down, the whole saver presenting: its processor time and
// the loop's wakeups (events handled) per simulated second.
void AsleepFigures(int w, int h) {
  HeadlessSaver saver(w, h, true);
  constexpr Micros kOff = 5'000'000, kFrom = 6'000'000, kTo = 66'000'000;
  saver.platform.ScheduleDisplayPower(kOff, false);
  saver.program.Start();
  saver.RunUntil(kFrom);
  const int64_t events = saver.platform.events_handled();
  const double ms_per_s = MsPerSimSecond(saver, kFrom, kTo);
  const double seconds = static_cast<double>(kTo - kFrom) / kMicrosPerSecond;
  std::cout << "asleep_cpu_ms_per_s_" << SizeKey(w, h) << " " << ms_per_s << "\n";
  std::cout << "asleep_wakeups_per_s_" << SizeKey(w, h) << " "
            << static_cast<double>(saver.platform.events_handled() - events) / seconds << "\n";
}

void QuietSecondFigure(int w, int h) {
  HeadlessSaver saver(w, h, true);
  saver.program.Start();
  constexpr Micros kFrom = 3'000'000, kTo = 25'000'000;
  saver.RunUntil(kFrom);
  std::cout << "quiet_second_ms_" << SizeKey(w, h) << " " << MsPerSimSecond(saver, kFrom, kTo)
            << "\n";
}

// What the saver costs a second besides drawing: the ten clock ticks with their 29 go-tos each
// (the ones that move hands included), the frame clock, and the changes of watch, over ten
// whole cycles without a screen.
void ClockSecondFigure() {
  HeadlessSaver saver(1920, 1080, false);
  saver.program.Start();
  std::cout << "clock_second_us " << MsPerSimSecond(saver, 0, 10 * kCycle) * 1e3 << "\n";
}

// Runs the program at `path` with `args` and returns what it printed; `what` names the run in
// an error.
std::string RunProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::string& what) {
  int fds[2];
  if (pipe(fds) != 0) throw ToolError("bench: cannot make a pipe");
  std::vector<char*> argv;
  std::string name = path.substr(path.rfind('/') + 1);
  argv.push_back(name.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw ToolError("bench: cannot start a process");
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n = 0;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw ToolError("bench: " + what + " failed");
  return out;
}

// Runs this program again as `bench --child KIND WxH` and returns what it printed: each
// whole-program figure comes from a fresh process.
std::string RunChild(const std::string& kind, const std::string& size) {
  return RunProgram("/proc/self/exe", {"bench", "--child", kind, size},
                    "the " + kind + " run at " + size);
}

// The developer's reference figures (Cairo's redraw, the photographs' PSNR), from the program
// ws_bench_reference beside this one: it links Cairo and the build-time picture painter, which
// the installed tool does not. Where it is not there, says so once and gives nothing.
std::string ReferenceFigures(const std::vector<std::string>& args) {
  static const std::string path = [] {
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0) return std::string();
    self.resize(static_cast<size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + "ws_bench_reference";
  }();
  if (path.empty() || access(path.c_str(), X_OK) != 0) {
    static bool said = false;
    if (!said) {
      std::cerr << "watchsaver-tool: bench: the reference figures (redraw_cairo_ms_*, "
                   "redraw_speedup_vs_cairo_*, photo_psnr_*) are not built into this tool; a "
                   "build tree of the project has them (tools/ws_bench_reference)\n";
      said = true;
    }
    return "";
  }
  return RunProgram(path, args, "the reference figures (" + args.front() + ")");
}

// The child's side: "first-frame" prints the processor time from the start of the program's
// work to its first frame presented; "cycle" runs one whole cycle, presenting what changed,
// and prints its peak resident memory; "cold-cycle" prints the median of three cycles lived
// with cold caches.
int Child(const std::string& kind, const std::string& size) {
  int w = 0, h = 0;
  ParseSize(size, w, h);
  if (kind == "first-frame") {
    const double t0 = ProcessCpuMs();
    HeadlessSaver saver(w, h, true, false);
    saver.program.Start();  // the load handler, then the window shown: the first present
    std::printf("first_frame_ms_%s %g\n", size.c_str(), ProcessCpuMs() - t0);
    return 0;
  }
  if (kind == "cold-cycle") {
    double runs[3];
    for (double& r : runs) r = ColdCycleMsPerSimSecond(w, h);
    std::sort(std::begin(runs), std::end(runs));
    std::printf("steady_cold_cpu_ms_per_sim_s_%s %g\n", size.c_str(), runs[1]);
    return 0;
  }
  if (kind == "cycle") {
    HeadlessSaver saver(w, h, true, false);
    saver.program.Start();
    saver.RunUntil(kCycle);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak_mb_%s %g\n", size.c_str(), static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
  }
  throw ToolError("bench: unknown --child \"" + kind + "\"");
}

// Each cost case played for ten frames at `w` x `h`: its processor time, and the slowest's.
void CostCaseFigures(int w, int h, const std::string& suffix) {
  double slowest = 0;
  std::string slowest_name;
  for (const costs::CostCase& c : costs::CostCases()) {
    const std::vector<uint8_t> bytes = c.make();
    const double t0 = ProcessCpuMs();
    try {
      (void)costs::PlayMovie(bytes, 10, w, h);
    } catch (const player::MovieError&) {
    }
    const double ms = ProcessCpuMs() - t0;
    std::cout << "cost_case_ms_" << c.name << suffix << " " << ms << "\n";
    if (ms > slowest) slowest = ms, slowest_name = c.name;
  }
  std::cout << "cost_slowest_case_ms" << suffix << " " << slowest << "\n";
  std::cout << "cost_slowest_case" << suffix << " " << slowest_name << "\n" << std::flush;
}

}  // namespace

int Bench(const std::vector<std::string>& args) {
  player::RedrawBenchOptions options;
  std::vector<std::pair<int, int>> sizes = {{1920, 1080}, {3840, 2160}};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--quick") {
      options.runs = 3;
      options.warmup = 1;
    } else if (a == "--child" && i + 2 < args.size()) {
      return Child(args[i + 1], args[i + 2]);
    } else {
      throw ToolError("unknown option \"" + a + "\" for bench");
    }
  }
  const std::span<const uint8_t> movie = saver::EmbeddedMovie();
  std::cout << "movie_bytes " << movie.size() << "\n";

  // Reading the movie and building its first frame.
  std::vector<double> load_ms;
  for (int i = 0; i < std::max(3, options.runs); ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    auto engine = player::Player::Create(movie, player::Settings{},
                                         [](const std::string&, const std::string&) {});
    const auto t1 = std::chrono::steady_clock::now();
    load_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(load_ms.begin(), load_ms.end());
  std::cout << "load_ms " << load_ms[load_ms.size() / 2] << "\n";

  QuietTickFigure();
  AsleepFigures(1920, 1080);
  ClockSecondFigure();
  std::cout << RunChild("first-frame", "1920x1080") << std::flush;
  std::cout << RunChild("cycle", "3840x2160") << std::flush;

  for (auto [w, h] : sizes) {
    RedrawFigures(w, h, kWatchVisible, "", options);
    RedrawFigures(w, h, kMidReveal, "reveal", options);
    std::cout << std::flush;
  }
  for (auto [w, h] : sizes) {
    QuietSecondFigure(w, h);
    SteadyFigures(w, h);
    std::cout << RunChild("cold-cycle", SizeKey(w, h)) << std::flush;
  }
  std::cout << ReferenceFigures({"photos"}) << std::flush;

  // The cost cases, each played as render plays it for ten frames (read, ticks, go-tos, pointer
  // moves, renders; refused ones until the refusal), at 320x240 and at 3840x2160: processor time
  // of each, and of the slowest at each size.
  CostCaseFigures(320, 240, "");
  CostCaseFigures(3840, 2160, "_3840x2160");
  return 0;
}

}  // namespace ws::tool
