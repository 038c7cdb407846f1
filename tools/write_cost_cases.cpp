// Writes the cost cases as movie files, one NAME.swf each, into a folder: for measuring them
// with watchsaver-tool render and for the fuzzers' seed corpus.
//   ws_write_cost_cases DIR [NAME...]
#include <cstdio>
#include <string>

#include "tools/cost_cases.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: ws_write_cost_cases DIR [NAME...]\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  for (const ws::costs::CostCase& c : ws::costs::CostCases()) {
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || c.name == argv[i];
    if (!wanted) continue;
    const std::vector<uint8_t> movie = c.make();
    const std::string path = dir + "/" + c.name + ".swf";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(movie.data(), 1, movie.size(), f) != movie.size() ||
        std::fclose(f) != 0) {
      std::fprintf(stderr, "ws_write_cost_cases: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%-22s %8zu bytes  %s\n", c.name.c_str(), movie.size(), c.what.c_str());
  }
  return 0;
}
