// watchsaver: the full-screen saver on Linux: on Wayland when the session is a Wayland one
// ($WAYLAND_DISPLAY set), on X11 otherwise; --wayland or --x11 chooses instead. Every start
// shows the saver at once, whatever else the command line says, but for --help and --version.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/wayland/full_screen.h"
#include "platform/x11/full_screen.h"
#include "saver/saver_program.h"

namespace {

int RunOnX11() {
  ws::platform::x11::FullScreenPlatform platform;
  return ws::saver::RunSaver(platform);
}

int RunOnWayland() {
  ws::platform::wayland::FullScreenPlatform platform;
  return ws::saver::RunSaver(platform);
}

}  // namespace

int main(int argc, char** argv) {
  const char* session = std::getenv("WAYLAND_DISPLAY");
  bool wayland = session && *session;
  bool forced = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--wayland") == 0) wayland = forced = true;
    if (std::strcmp(argv[i], "--x11") == 0) wayland = false, forced = true;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(
          "usage: watchsaver [--wayland | --x11]\n"
          "  covers every monitor with the watch screen saver until the first key, pointer\n"
          "  movement or click; on Wayland when WAYLAND_DISPLAY is set, on X11 otherwise\n",
          stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("watchsaver %s\n", WS_VERSION);
      return 0;
    }
  }
  try {
    if (!wayland) return RunOnX11();
    try {
      return RunOnWayland();
    } catch (const ws::platform::wayland::WaylandError& e) {
      // A Wayland session whose compositor cannot be had, and X11 may do (XWayland, say).
      const char* display = std::getenv("DISPLAY");
      if (forced || !display || !*display) throw;
      std::fprintf(stderr, "watchsaver: %s; on X11 instead\n", e.what());
      return RunOnX11();
    }
  } catch (const std::exception& e) {
    // A failing handler ends the program with the reason.
    std::fprintf(stderr, "watchsaver: %s\n", e.what());
    return 1;
  }
}
