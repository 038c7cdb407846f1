// watchsaver-tool render.
#include <sys/stat.h>

#include <cstdio>
#include <iostream>

#include "player/budgets.h"
#include "player/player.h"
#include "tools/png.h"
#include "tools/tool_common.h"

namespace ws::tool {
namespace {

player::ScaleMode ParseScale(const std::string& s) {
  if (s == "noborder") return player::ScaleMode::NoBorder;
  if (s == "showall") return player::ScaleMode::ShowAll;
  if (s == "exactfit") return player::ScaleMode::ExactFit;
  if (s == "noscale") return player::ScaleMode::NoScale;
  throw ToolError("bad --scale \"" + s + "\" (expected noborder, showall, exactfit or noscale)");
}

}  // namespace

void PrintBudgetUse(const player::BudgetUse& u, int width, int height, std::ostream& out) {
  namespace b = player::budget;
  // The frame limit depends on the view size, while the other limits are constants. Widening
  // before the product keeps it out of int range trouble.
  const uint64_t frame = b::FrameWork(static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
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
  // Each line reads "budget KEY USED LIMIT".
  for (const auto& [key, v] : rows)
    out << "budget " << key << " " << v.first << " " << v.second << "\n";
}

// Parses the arguments, checks the output folder, loads the movie and writes one numbered PNG per
// frame. Problems found here are thrown as ToolError; reaching the end returns 0.
int Render(const std::vector<std::string>& args) {
  std::string movie_path, out_dir = ".";
  int width = 640, height = 480, frames = 1;
  bool budgets = false;
  player::Settings settings;
  settings.play = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop does not read it again as an option or a movie path.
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
      // The end check rejects trailing text such as "12x". A number too large for long is clamped
      // by strtol to a value still over 100000, so it is refused as well.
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
      // A movie whose name starts with a dash has to be given with a folder in front, such as
      // ./-name.
      throw ToolError("unknown option \"" + a + "\" for render");
    } else if (movie_path.empty()) {
      movie_path = a;
    } else {
      throw ToolError("render takes one movie");
    }
  }
  if (movie_path.empty()) throw ToolError("render needs a MOVIE");
  struct stat st {};
  // Checked before the movie is read, so a wrong folder fails before any decoding or drawing.
  if (stat(out_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw ToolError(out_dir + ": not a folder");
  }

  const std::vector<uint8_t> bytes = ReadFile(movie_path);
  std::unique_ptr<player::Player> movie;
  try {
    movie = player::Player::Create(bytes, settings, [](const std::string&, const std::string&) {});
  } catch (const player::MovieError& e) {
    // Adds the path, which the movie error is not relied on to carry.
    throw ToolError(movie_path + ": " + e.what());
  }
  // The view must match the buffer allocated below, since both describe the same frame.
  movie->SetViewSize(width, height);
  auto painter = player::MakePainter(settings.quality);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  gfx::FrameBuffer fb{pixels.data(), width, height, width};
  std::vector<gfx::IntRect> dirty;
  for (int frame = 1; frame <= frames; ++frame) {
    // Frame 1 shows the movie as loaded, so writing 3 frames takes 2 ticks.
    if (frame > 1) movie->Tick();
    movie->Render(fb, *painter, dirty);
    char name[32];
    // Four digits keep the names in order up to frame 9999. The longest name, for frame 100000,
    // takes 17 characters and fits the array.
    std::snprintf(name, sizeof name, "/frame-%04d.png", frame);
    std::string error;
    // The first failed write ends the run, and frames already written stay in the folder.
    if (!tool::WritePng(out_dir + name, fb, &error)) throw ToolError(error);
  }
  // Read after the last frame, so the figures cover the whole run.
  if (budgets) PrintBudgetUse(movie->Usage(), width, height, std::cout);
  return 0;
}

}  // namespace ws::tool
