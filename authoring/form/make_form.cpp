// Build-time tool: writes the stored window description that carries a movie.
//   ws_make_form MOVIE.swf OUT.bin
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/form/form_writer.h"
#include "saver/form_description.h"

// Returns 0 only after the finished block has been renamed into place, and 2 for each failure
// handled here.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ws_make_form MOVIE.swf OUT.bin\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "ws_make_form: cannot read %s\n", argv[1]);
    return 2;
  }
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const std::vector<uint8_t> movie((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  try {
    const std::vector<uint8_t> block = ws::authoring::form::WriteFormDescription(movie);
    ws::saver::ReadFormDescription(block);  // what the program will read must hold together
    // Writing to a sibling file first means that a write that fails partway never leaves a
    // truncated block under the final name.
    const std::string tmp = std::string(argv[2]) + ".tmp";
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size()));
    // Closing flushes the buffered bytes, so the one stream test below covers opening, writing and
    // flushing.
    out.close();
    if (!out || std::rename(tmp.c_str(), argv[2]) != 0) {
      std::fprintf(stderr, "ws_make_form: cannot write %s\n", argv[2]);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ws_make_form: %s: %s\n", argv[1], e.what());
    return 2;
  }
  return 0;
}
