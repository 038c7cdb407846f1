// watchsaver-hack: the watch movie as an XScreenSaver hack. It draws into the window that
// XScreenSaver hands it (-root with XSCREENSAVER_WINDOW, or -window-id ID), never opens a
// window of its own, follows that window's size, takes no input and runs until SIGTERM.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/hack_args.h"
#include "hack/watch_hack.h"
#include "platform/x11/embedded.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  for (const std::string_view a : args) {
    if (a == "--help" || a == "-help" || a == "-h") {
      std::fputs(
          "usage: watchsaver-hack [-root] [-window-id ID] [option...]\n"
          "  plays the watch movie in the window XScreenSaver gives it (XSCREENSAVER_WINDOW)\n"
          "  or in the window ID, until SIGTERM\n",
          stdout);
      return 0;
    }
    if (a == "--version" || a == "-version") {
      std::printf("watchsaver-hack %s\n", WS_VERSION);
      return 0;
    }
  }
  std::string error;
  const auto target = ws::hack::ParseHackArgs(args, std::getenv("XSCREENSAVER_WINDOW"), error);
  if (!target) {
    std::fprintf(stderr, "watchsaver-hack: %s\n", error.c_str());
    return 2;
  }
  try {
    ws::hack::WatchHack hack;  // on the local clock
    const std::optional<unsigned long> window =
        target->root ? std::nullopt : std::optional<unsigned long>(target->window);
    return ws::platform::x11::RunEmbedded(window, hack);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "watchsaver-hack: %s\n", e.what());
    return 1;
  }
}
