// Small movies that each drive one of the engine's costs as far as the file lets it: the cases
// behind the cost tests, the benchmark's slowest case and seeds for the fuzzers. Every one is
// well under 1 MB on disk (the larger ones are compressed), and every one, played without the
// engine's budgets, takes minutes or gigabytes for a few frames.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "player/player.h"

namespace ws::costs {

struct CostCase {
  std::string name;  // usable as a file name
  std::string what;  // the cost it drives
  std::function<std::vector<uint8_t>()> make;
};

// The table of cases, in a fixed order.
const std::vector<CostCase>& CostCases();
// The case named `name`; null when there is none.
const CostCase* FindCostCase(std::string_view name);

// Plays a movie the way the cost tests and the fuzzers do: read it, then for each of `frames`
// frames a tick, a go-to to the first and the last frame of every named clip, pointer moves
// and a press across the view, and a render at `width` x `height` with our painter. Throws
// player::MovieError when the movie is refused.
struct Played {
  std::vector<std::string> diagnostics;
  std::vector<std::string> commands;
  player::BudgetUse usage;
  uint64_t frame_budget = 0;  // the painting work one frame may take at this size
};
Played PlayMovie(std::span<const uint8_t> movie, int frames = 10, int width = 320,
                 int height = 240);

}  // namespace ws::costs
