// Writes the cost cases and the extreme-value movies as movie files, one NAME.swf each, into a
// folder: for measuring them with watchsaver-tool render, for the sanitizer build's run of the
// tool over hostile movies, and for the fuzzers' seed corpus.
//   ws_write_cost_cases DIR [NAME...]
#include <cstdio>
#include <functional>
#include <string>

#include "testing/extreme_movies.h"
#include "tools/cost_cases.h"

namespace {

bool Write(const std::string& dir, const std::string& name, const std::string& what,
           const std::vector<uint8_t>& movie) {
  const std::string path = dir + "/" + name + ".swf";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written =
      f != nullptr && std::fwrite(movie.data(), 1, movie.size(), f) == movie.size();
  if (f == nullptr || std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "ws_write_cost_cases: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%-22s %8zu bytes  %s\n", name.c_str(), movie.size(), what.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: ws_write_cost_cases DIR [NAME...]\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  const auto wanted = [&](const std::string& name) {
    bool yes = argc == 2;
    for (int i = 2; i < argc; ++i) yes = yes || name == argv[i];
    return yes;
  };
  for (const ws::costs::CostCase& c : ws::costs::CostCases())
    if (wanted(c.name) && !Write(dir, c.name, c.what, c.make())) return 1;
  for (const ws::player::test::ExtremeMovie& e : ws::player::test::ExtremeMovies())
    if (wanted(e.name) && !Write(dir, e.name, e.what, e.make())) return 1;
  return 0;
}
