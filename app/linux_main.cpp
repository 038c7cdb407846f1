// watchsaver: the full-screen saver on Linux/X11. Every start shows the saver at once,
// whatever the command line says.
#include <cstdio>
#include <exception>

#include "platform/x11/full_screen.h"
#include "saver/saver_program.h"

int main(int /*argc*/, char** /*argv*/) {
  try {
    ws::platform::x11::FullScreenPlatform platform;
    return ws::saver::RunSaver(platform);
  } catch (const std::exception& e) {
    // A failing handler ends the program with the reason.
    std::fprintf(stderr, "watchsaver: %s\n", e.what());
    return 1;
  }
}
