// Small movies that each drive one of the engine's costs as far as the file lets it: the cases
// behind the cost tests, the benchmark's slowest case and seeds for the fuzzers. Every one is
// well under 1 MB on disk (the larger ones are compressed), and every one, played without the
// engine's budgets, takes minutes or gigabytes for a few frames.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace ws::costs
