// Build-time tool: writes the Windows program's icon file.
//   ws_make_program_icon OUT.ico
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/program_icon/program_icon.h"

// Builds the whole icon in memory, writes it to a .tmp file beside the target and renames that
// into place, so a failed write leaves the target untouched. Returns 0 on success and 2 on wrong
// usage, a failed write or an exception.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ws_make_program_icon OUT.ico\n");
    return 2;
  }
  try {
    const std::vector<uint8_t> icon = ws::authoring::program_icon::MakeProgramIcon();
    const std::string tmp = std::string(argv[1]) + ".tmp";
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(icon.data()),
              static_cast<std::streamsize>(icon.size()));
    // Closing flushes the buffered bytes, so the check below also catches errors that appear only
    // then.
    out.close();
    if (!out || std::rename(tmp.c_str(), argv[1]) != 0) {
      std::fprintf(stderr, "ws_make_program_icon: cannot write %s\n", argv[1]);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ws_make_program_icon: %s\n", e.what());
    return 2;
  }
  return 0;
}
