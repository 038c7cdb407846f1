// Build-time helper: writes the icon of a stored window description as an icon file, for the
// Windows program's resources.
//   ws_form_icon FORM.bin OUT.ico
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "saver/form_description.h"

// Loads the whole description into memory, lets ReadFormDescription parse it, and copies
// window.icon byte for byte into a temporary file that is then renamed to OUT.ico. Failures
// handled here print a message and return 2.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ws_form_icon FORM.bin OUT.ico\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "ws_form_icon: cannot read %s\n", argv[1]);
    return 2;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> block((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  try {
    const ws::saver::FormDescription form = ws::saver::ReadFormDescription(block);
    const std::vector<uint8_t>& icon = form.window.icon;
    if (icon.empty()) {
      std::fprintf(stderr, "ws_form_icon: %s: the window has no icon\n", argv[1]);
      return 2;
    }
    const std::string tmp = std::string(argv[2]) + ".tmp";
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(icon.data()),
              static_cast<std::streamsize>(icon.size()));
    // Closing flushes buffered bytes, so the test of the stream below also catches a late write
    // error.
    out.close();
    // A failed open or write leaves the stream in a failed state, which skips the rename, so
    // OUT.ico is not replaced by partial data.
    if (!out || std::rename(tmp.c_str(), argv[2]) != 0) {
      std::fprintf(stderr, "ws_form_icon: cannot write %s\n", argv[2]);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ws_form_icon: %s: %s\n", argv[1], e.what());
    return 2;
  }
  return 0;
}
