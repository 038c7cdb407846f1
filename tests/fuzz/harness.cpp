#include "tests/fuzz/harness.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/hack_args.h"
#include "movie/player_record.h"
#include "player/budgets.h"
#include "saver/form_description.h"
#include "tools/cost_cases.h"

namespace ws::fuzz {
namespace {

// Aborting rather than throwing means that no catch clause can take a finding for a refusal.
[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Finding(what);
}

// The processor time one input may take (this thread's, so that a busy machine does not
// count): the budget of watchsaver-tool render (5 s) with room for the sanitizers. libFuzzer's
// -timeout, in wall-clock time, is only the backstop for an input that never ends.
constexpr double kInputCpuSeconds = 15;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Checks, when it goes, that the input took no more processor time than its budget.
class CpuBudget {
 public:
  CpuBudget() : start_(ThreadCpuSeconds()) {}
  ~CpuBudget() {
    if (ThreadCpuSeconds() - start_ > kInputCpuSeconds) Finding("an input past its processor time");
  }
  CpuBudget(const CpuBudget&) = delete;
  CpuBudget& operator=(const CpuBudget&) = delete;

 private:
  double start_;
};

}  // namespace

int Movie(const uint8_t* data, size_t size) {
  namespace b = player::budget;
  const CpuBudget cpu;
  try {
    // Read, four frames of ticks, go-tos to every named clip, pointer moves and a press, and a
    // small render each.
    const costs::Played p = costs::PlayMovie(std::span<const uint8_t>(data, size), 4, 96, 72);
    const player::BudgetUse& u = p.usage;
    Check(u.model_bytes <= b::kModelBytes, "reader records past their budget");
    Check(u.instances <= b::kInstances, "instances past their budget");
    Check(u.clones <= b::kClones, "clones past their budget");
    Check(u.stack_values <= b::kStackValues, "stack past its budget");
    Check(u.string_bytes <= b::kStringBytes, "a string past its budget");
    Check(u.burst_string_bytes <= b::kBurstStringBytes, "a burst's strings past their budget");
    Check(u.variable_bytes <= b::kVariableBytes, "variables past their budget");
    Check(u.decoded_pixels <= b::kDecodedPixels, "decoded images past their budget");
    Check(u.hit_test_edges <= b::kHitTestEdges, "pointer tests past their budget");
    Check(u.frame_work <= p.frame_budget + (uint64_t{4} << 20), "painting past its budget");
  } catch (const player::MovieError&) {
    // refused: the expected outcome of most inputs
  }
  return 0;
}

int Form(const uint8_t* data, size_t size) {
  const CpuBudget cpu;
  const std::span<const uint8_t> bytes(data, size);
  try {
    const saver::FormDescription f = saver::ReadFormDescription(bytes);
    // What the reader accepted holds together.
    Check(f.timer.interval > 0, "a timer interval that is not positive");
    Check(f.window.scale_width > 0 && f.window.scale_height > 0, "a scale that is not positive");
    Check(f.player.state_block.data() >= data &&
              f.player.state_block.data() + f.player.state_block.size() <= data + size,
          "a state block outside the description");
  } catch (const saver::FormError& e) {
    Check(std::string_view(e.what()).find("offset") != std::string_view::npos,
          "a refusal that names no offset");
  }
  try {
    const movie::StateBlock s = movie::ReadStateBlock(bytes);
    Check(s.movie.data() >= data && s.movie.data() + s.movie.size() <= data + size,
          "a movie outside its state block");
  } catch (const movie::RecordError& e) {
    Check(std::string_view(e.what()).find("offset") != std::string_view::npos,
          "a refusal that names no offset");
  }
  return 0;
}

int HackArgs(const uint8_t* data, size_t size) {
  // The input is zero-separated texts: first the XSCREENSAVER_WINDOW value (none when empty),
  // then the arguments.
  std::vector<std::string> parts(1);
  // parts starts with one empty text, so parts[0] exists even for an empty input; "\0-root" gives
  // "" and "-root".
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  const std::string env = parts[0];
  // The views point into parts, which must not change while args is in use.
  const std::vector<std::string_view> args(parts.begin() + 1, parts.end());
  std::string error;
  const auto target = hack::ParseHackArgs(args, env.empty() ? nullptr : env.c_str(), error);
  if (target) {
    Check(target->root || (target->window != 0 && target->window <= 0xffffffffUL),
          "a window id out of range");
  } else {
    Check(!error.empty(), "a refusal without a message");
  }
  for (const std::string_view a : args) {
    // Each argument is also tried as a window id by itself, even when the command line as a whole
    // was refused.
    if (const auto id = hack::ParseWindowId(a)) Check(*id != 0, "window id zero accepted");
  }
  return 0;
}

}  // namespace ws::fuzz
