// watchsaver-tool render and bench.
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "player/player.h"
#include "player/raster/bench.h"
#include "player/raster/png.h"
#include "saver/saver_program.h"
#include "tools/cost_cases.h"
#include "tools/tool_common.h"

namespace ws::tool {
namespace {

// Plays movies headless for two commands: Render writes one PNG per frame of a movie file, and
// Bench prints timings of loading, redrawing and the cost cases. Both create a player and set its
// view size before drawing; Render advances the movie between frames, while Bench redraws the same
// frame of the carried movie. Bad options leave as ToolError, which main prints before exiting
// with status 2. PrintBudgetUse adds the player's use of its budgets to Render's output when
// asked.
player::ScaleMode ParseScale(const std::string& s) {
  if (s == "noborder") return player::ScaleMode::NoBorder;
  if (s == "showall") return player::ScaleMode::ShowAll;
  if (s == "exactfit") return player::ScaleMode::ExactFit;
  if (s == "noscale") return player::ScaleMode::NoScale;
  throw ToolError("bad --scale \"" + s + "\" (expected noborder, showall, exactfit or noscale)");
}

}  // namespace

// The width and height must be those the movie was rendered at, because the frame_work limit is
// worked out from them.
void PrintBudgetUse(const player::BudgetUse& u, int width, int height, std::ostream& out) {
  namespace b = player::budget;
  // The casts keep the product in 64 bits: the largest view, 16384x16384, is 268435456 pixels
  // before the per-pixel factor is applied.
  const uint64_t frame = b::kFrameWorkBase + b::kFrameWorkPerPixel * static_cast<uint64_t>(width) *
                                                 static_cast<uint64_t>(height);
  const std::pair<const char*, std::pair<uint64_t, uint64_t>> rows[] = {
      {"model_bytes", {u.model_bytes, b::kModelBytes}},
      {"instances", {u.instances, b::kInstances}},
      {"clones", {u.clones, b::kClones}},
      {"burst_steps", {u.burst_steps, b::kBurstSteps}},
      {"stack_values", {u.stack_values, b::kStackValues}},
      {"string_bytes", {u.string_bytes, b::kStringBytes}},
      {"burst_string_bytes", {u.burst_string_bytes, b::kBurstStringBytes}},
      {"variable_bytes", {u.variable_bytes, b::kVariableBytes}},
      {"decoded_pixels", {u.decoded_pixels, b::kDecodedPixels}},
      {"frame_work", {u.frame_work, frame}},
      {"hit_test_edges", {u.hit_test_edges, b::kHitTestEdges}},
  };
  for (const auto& [key, v] : rows)
    out << "budget " << key << " " << v.first << " " << v.second << "\n";
}

int Render(const std::vector<std::string>& args) {
  std::string movie_path, out_dir = ".";
  int width = 640, height = 480, frames = 1;
  bool budgets = false;
  player::Settings settings;
  settings.play = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument by advancing the loop's own index, so the loop does not meet the
    // value again as an option. With --frames 10 a.swf, it returns 10 and the next pass sees
    // a.swf.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw ToolError("option " + a + " needs a value");
      return args[++i];
    };
    if (a == "--size") {
      ParseSize(value(), width, height);
    } else if (a == "--frames") {
      const std::string& v = value();
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      // A number too large for long comes back clamped and so fails the range check; 12x fails
      // because end stops at the x.
      if (v.empty() || *end != '\0' || n < 1 || n > 100000) {
        throw ToolError("bad --frames \"" + v + "\" (expected 1 to 100000)");
      }
      frames = static_cast<int>(n);
    } else if (a == "--out") {
      out_dir = value();
    } else if (a == "--scale") {
      settings.scale = ParseScale(value());
    } else if (a == "--budgets") {
      budgets = true;
    } else if (!a.empty() && a[0] == '-') {
      // A lone - lands here too, so render does not take its movie from standard input.
      throw ToolError("unknown option \"" + a + "\" for render");
    } else if (movie_path.empty()) {
      movie_path = a;
    } else {
      throw ToolError("render takes one movie");
    }
  }
  if (movie_path.empty()) throw ToolError("render needs a MOVIE");
  struct stat st {};
  // Checked before the movie is read, so that a mistyped folder fails early; the folder is not
  // created.
  if (stat(out_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw ToolError(out_dir + ": not a folder");
  }

  const std::vector<uint8_t> bytes = ReadFile(movie_path);
  std::unique_ptr<player::Player> movie;
  try {
    movie = player::Player::Create(bytes, settings, [](const std::string&, const std::string&) {});
  } catch (const player::MovieError& e) {
    throw ToolError(movie_path + ": " + e.what());
  }
  movie->SetViewSize(width, height);
  auto painter = player::MakePainter(settings.quality);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  player::FrameBuffer fb{pixels.data(), width, height, width};
  std::vector<player::IntRect> dirty;
  for (int frame = 1; frame <= frames; ++frame) {
    // The first frame is shown as loaded, so N frames take N - 1 ticks.
    if (frame > 1) movie->Tick();
    movie->Render(fb, *painter, dirty);
    char name[32];
    // Four digits are a minimum: frame 100000 gives /frame-100000.png, 17 characters and still
    // within the buffer.
    std::snprintf(name, sizeof name, "/frame-%04d.png", frame);
    std::string error;
    if (!player::WritePng(out_dir + name, fb, &error)) throw ToolError(error);
  }
  if (budgets) PrintBudgetUse(movie->Usage(), width, height, std::cout);
  return 0;
}

int Bench(const std::vector<std::string>& args) {
  player::RedrawBenchOptions options;
  for (const std::string& a : args) {
    if (a == "--quick") {
      options.runs = 3;
      options.warmup = 1;
    } else {
      throw ToolError("unknown option \"" + a + "\" for bench");
    }
  }
  const std::span<const uint8_t> movie = saver::EmbeddedMovie();
  std::cout << "movie_bytes " << movie.size() << "\n";

  // Reading the movie and building its first frame.
  std::vector<double> load_ms;
  std::unique_ptr<player::Player> engine;
  // At least three loads, so the median below has values to choose from; the last player built
  // stays in engine for the redraw runs.
  for (int i = 0; i < std::max(3, options.runs); ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    engine = player::Player::Create(movie, player::Settings{},
                                    [](const std::string&, const std::string&) {});
    const auto t1 = std::chrono::steady_clock::now();
    load_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(load_ms.begin(), load_ms.end());
  // The median: of three sorted times this is index 1, so one slow load does not set the figure.
  std::cout << "load_ms " << load_ms[load_ms.size() / 2] << "\n";

  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
    engine->SetViewSize(w, h);
    std::vector<player::IntRect> dirty;
    // The movie does not tick between runs, so ForceRedraw comes before each Render to have an
    // unchanged picture drawn again.
    player::RunRedrawBench(
        w, h,
        [&](player::Painter& painter, player::FrameBuffer& target) {
          engine->ForceRedraw();
          engine->Render(target, painter, dirty);
        },
        std::cout, options);
  }
  PrintPhotoPsnr(std::cout);

  // The cost cases, each played as render plays it at 320x240 for ten frames (read, ticks,
  // go-tos, pointer moves, renders; refused ones until the refusal): processor time of each,
  // and of the slowest.
  double slowest = 0;
  for (const costs::CostCase& c : costs::CostCases()) {
    // Built before the clock is read, so making the movie is not counted.
    const std::vector<uint8_t> bytes = c.make();
    timespec t0{}, t1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
    try {
      (void)costs::PlayMovie(bytes);
    } catch (const player::MovieError&) {
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
    // The nanosecond part may be negative and the sum still holds: from 1.9 s to 2.1 s it is 1000
    // - 800 = 200 ms.
    const double ms = static_cast<double>(t1.tv_sec - t0.tv_sec) * 1e3 +
                      static_cast<double>(t1.tv_nsec - t0.tv_nsec) / 1e6;
    std::cout << "cost_case_ms_" << c.name << " " << ms << "\n";
    slowest = std::max(slowest, ms);
  }
  std::cout << "cost_slowest_case_ms " << slowest << "\n";
  return 0;
}

}  // namespace ws::tool
