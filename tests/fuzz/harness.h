// What the fuzzers run for one input: the movie reader and player, the stored window
// description reader (and the player's state block), and the hack's command line. Each is a
// plain function, so that the normal build replays the regression inputs through the very
// same code (fuzz_regression_test), and the fuzz build wraps each in LLVMFuzzerTestOneInput.
//
// A refusal is the expected outcome of most inputs. A finding is anything else: a crash, a
// sanitizer report, an exception of another kind, a budget passed (the movie harness checks
// what the player used against player/budgets.h), an input that takes more processor time
// than its budget (measured here, the thread's own, whatever else the machine does), or one
// that never ends or takes more memory than libFuzzer's -timeout and -rss_limit_mb allow.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ws::fuzz {

int Movie(const uint8_t* data, size_t size);
int Form(const uint8_t* data, size_t size);
int HackArgs(const uint8_t* data, size_t size);

}  // namespace ws::fuzz
