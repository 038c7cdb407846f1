// The cost cases: every small movie that would take minutes or gigabytes without the engine's
// budgets is refused with an error naming the budget, or plays with its cut-off reported and
// the budget it meets used up to its limit and no further.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "player/budgets.h"
#include "tools/cost_cases.h"

namespace ws::costs {
namespace {

namespace b = player::budget;
using player::BudgetUse;

struct Expect {
  const char* name;
  const char* refusal;  // part of the error when the movie is refused; null when it plays
  const char* report;   // part of a diagnostic when it plays; null when it plays unreported
  // The budget it meets, from what the movie used: true when used up to the limit.
  std::function<bool(const BudgetUse&, const Played&)> reached;
};

bool Has(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

const Expect kExpected[] = {
    {"sprite_breadth", nullptr, "instances, its budget",
     [](const BudgetUse& u, const Played&) { return u.instances == b::kInstances; }},
    {"frame_tags", "records pass their budget of 64 MiB", nullptr, nullptr},
    {"skipped_tags", "records pass their budget of 64 MiB", nullptr, nullptr},
    {"edge_records", "records pass their budget of 64 MiB", nullptr, nullptr},
    {"glyph_repeats", nullptr, "drawing cut off: a frame passed its budget",
     [](const BudgetUse& u, const Played& p) { return u.frame_work >= p.frame_budget; }},
    {"style_flood", nullptr, "drawing cut off",
     [](const BudgetUse& u, const Played& p) { return u.frame_work > p.frame_budget / 4; }},
    {"string_doubling", nullptr, "bytes for one string",
     [](const BudgetUse& u, const Played&) {
       return u.string_bytes <= b::kStringBytes && u.string_bytes * 2 > b::kStringBytes;
     }},
    {"push_flood", nullptr, "the stack holds 10000 values",
     [](const BudgetUse& u, const Played&) { return u.stack_values == b::kStackValues; }},
    {"variable_flood", nullptr, "script variables would pass their budget",
     [](const BudgetUse& u, const Played&) {
       return u.variable_bytes <= b::kVariableBytes &&
              u.variable_bytes + 2 * 32768 > b::kVariableBytes;
     }},
    // The script runs in five bursts (the start and every other tick): each reports its first
    // kBurstDiagnostics lines and counts the rest in one.
    {"trace_flood", nullptr, "more reports dropped",
     [](const BudgetUse&, const Played& p) {
       return p.diagnostics.size() == 5 * static_cast<size_t>(b::kBurstDiagnostics + 1);
     }},
    {"clone_flood", nullptr, "clones beyond it are not made",
     [](const BudgetUse& u, const Played&) { return u.clones == b::kClones; }},
    {"goto_thrash", nullptr, "steps",
     [](const BudgetUse& u, const Played&) { return u.burst_steps > b::kBurstSteps; }},
    {"image_flood", nullptr, "not decoded: decoded images would pass their budget",
     [](const BudgetUse& u, const Played&) {
       return u.decoded_pixels <= b::kDecodedPixels &&
              u.decoded_pixels + b::kImagePixels > b::kDecodedPixels;
     }},
    {"bitmap_fill_flood", nullptr, "drawing cut off",
     [](const BudgetUse& u, const Played& p) { return u.frame_work > p.frame_budget / 4; }},
    {"thick_lines", nullptr, "drawing cut off",
     [](const BudgetUse& u, const Played& p) { return u.frame_work >= p.frame_budget; }},
    {"width_of_a_wide_tree", nullptr, "steps",
     [](const BudgetUse& u, const Played&) {
       return u.burst_steps > b::kBurstSteps && u.instances == b::kInstances;
     }},
    {"outline_flood", nullptr, "drawing cut off",
     [](const BudgetUse& u, const Played& p) { return u.frame_work >= p.frame_budget; }},
    {"hit_test_flood", nullptr, "pointer tests cut off",
     [](const BudgetUse& u, const Played&) { return u.hit_test_edges == b::kHitTestEdges; }},
    {"bitmap_ids", nullptr, "drawing cut off",
     [](const BudgetUse& u, const Played& p) { return u.frame_work > p.frame_budget / 4; }},
    {"progressive_scans", "JPEG image of 100000 scans, more than its budget of 64", nullptr,
     nullptr},
    // As many scans as the budget allows: the picture is decoded, whole.
    {"progressive_at_budget", nullptr, nullptr,
     [](const BudgetUse& u, const Played&) { return u.decoded_pixels == 4096u * 4096u; }},
};

TEST(CostCases, EveryCaseIsExpected) {
  ASSERT_EQ(std::size(kExpected), CostCases().size());
  for (const Expect& e : kExpected) EXPECT_NE(FindCostCase(e.name), nullptr) << e.name;
}

void PrintTo(const Expect& e, std::ostream* os) {
  *os << e.name;
}

class CostCase : public ::testing::TestWithParam<Expect> {};

TEST_P(CostCase, IsRefusedOrCutOffAtItsBudget) {
  const Expect& e = GetParam();
  const std::vector<uint8_t> movie = FindCostCase(e.name)->make();
  EXPECT_LE(movie.size(), size_t{1} << 20) << "a cost case is a file of at most 1 MB";
  if (e.refusal) {
    try {
      (void)PlayMovie(movie);
      ADD_FAILURE() << "played";
    } catch (const player::MovieError& error) {
      EXPECT_NE(std::string(error.what()).find(e.refusal), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("byte offset"), std::string::npos) << error.what();
    }
    return;
  }
  const Played p = PlayMovie(movie);
  if (e.report) {
    EXPECT_TRUE(Has(p.diagnostics, e.report))
        << "no report \"" << e.report << "\" among " << p.diagnostics.size();
  } else {
    EXPECT_TRUE(p.diagnostics.empty()) << p.diagnostics.front();
  }
  EXPECT_TRUE(e.reached(p.usage, p));
  // Whatever the case, nothing passes the budgets that bound memory.
  const BudgetUse& u = p.usage;
  EXPECT_LE(u.model_bytes, b::kModelBytes);
  EXPECT_LE(u.instances, b::kInstances);
  EXPECT_LE(u.clones, b::kClones);
  EXPECT_LE(u.stack_values, b::kStackValues);
  EXPECT_LE(u.string_bytes, b::kStringBytes);
  EXPECT_LE(u.burst_string_bytes, b::kBurstStringBytes);
  EXPECT_LE(u.variable_bytes, b::kVariableBytes);
  EXPECT_LE(u.decoded_pixels, b::kDecodedPixels);
  EXPECT_LE(u.hit_test_edges, b::kHitTestEdges);
  // Painting stops within about an outline's or a row's work past its budget.
  EXPECT_LE(u.frame_work, p.frame_budget + (uint64_t{4} << 20));
}

INSTANTIATE_TEST_SUITE_P(Cases, CostCase, ::testing::ValuesIn(kExpected),
                         [](const ::testing::TestParamInfo<Expect>& i) { return i.param.name; });

}  // namespace
}  // namespace ws::costs
