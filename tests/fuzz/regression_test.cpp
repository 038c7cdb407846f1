// Every input the fuzzers ever found a fault with, and the seed inputs, replayed through the
// fuzz harnesses in the normal build: each runs to its end without a finding (a finding
// aborts the test).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/harness.h"

namespace ws::fuzz {
namespace {

namespace fs = std::filesystem;

struct Corpus {
  const char* folder;  // below tests/fuzz/regressions
  int (*harness)(const uint8_t*, size_t);
};

// One folder per harness; a folder appears with the harness's first finding.
const Corpus kCorpora[] = {{"movie", Movie}, {"form", Form}, {"hack_args", HackArgs}};

TEST(FuzzRegressions, EveryFindingRunsCleanly) {
  int replayed = 0;
  for (const Corpus& c : kCorpora) {
    const fs::path dir = fs::path(WS_FUZZ_REGRESSIONS) / c.folder;
    if (!fs::is_directory(dir)) continue;  // no finding of that harness yet
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file() || e.path().filename().string()[0] == '.') continue;
      SCOPED_TRACE(e.path().string());
      std::ifstream in(e.path(), std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
      EXPECT_EQ(c.harness(bytes.data(), bytes.size()), 0);
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0) << "no findings found under " << WS_FUZZ_REGRESSIONS;
}

}  // namespace
}  // namespace ws::fuzz
