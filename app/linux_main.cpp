// watchsaver: the full-screen saver on Linux/X11. Every start shows the saver at once,
// whatever the command line says.
#include <cstdio>
#include <exception>

#include "platform/sdl/sdl_platform.h"
#include "saver/saver_program.h"

int main(int /*argc*/, char** /*argv*/) {
  try {
    ws::platform::SdlPlatform platform;
    return ws::saver::RunSaver(platform);
  } catch (const std::exception& e) {
    // A failing handler ends the program with the reason.
    std::fprintf(stderr, "watchsaver: %s\n", e.what());
    return 1;
  }
}
