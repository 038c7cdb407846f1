// A pointing device for the Wayland tests, through the compositor's virtual-pointer protocol:
// it reads commands from standard input, one a line, and does each as a mouse would, then
// prints "done" for it; at the end of its input the device goes.
//   ws_wlhelper pointer W H    the box over all outputs that "move" places the pointer in
//     move X Y      the pointer to (X, Y) of that box
//     down | up     the left button pressed or released
//     wheel         one step of the wheel
//     sleep MS
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

wl_seat* g_seat = nullptr;
zwlr_virtual_pointer_manager_v1* g_manager = nullptr;

void OnGlobal(void*, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g_seat) {
    g_seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    g_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
constexpr wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

uint32_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1'000'000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[1], "pointer") != 0) {
    std::fprintf(stderr, "usage: ws_wlhelper pointer W H\n");
    return 2;
  }
  const auto extent_w = static_cast<uint32_t>(std::atoi(argv[2]));
  const auto extent_h = static_cast<uint32_t>(std::atoi(argv[3]));
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "ws_wlhelper: no Wayland compositor\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (!g_manager || !g_seat) {
    std::fprintf(stderr, "ws_wlhelper: the compositor has no virtual pointers\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, g_seat);
  wl_display_roundtrip(display);
  std::puts("ready");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "move") {
      uint32_t x = 0, y = 0;
      words >> x >> y;
      zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), x, y, extent_w, extent_h);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (what == "down" || what == "up") {
      zwlr_virtual_pointer_v1_button(
          pointer, NowMs(), BTN_LEFT,
          what == "down" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (what == "wheel") {
      zwlr_virtual_pointer_v1_axis(pointer, NowMs(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                   wl_fixed_from_int(10));
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if (what == "sleep") {
      int ms = 0;
      words >> ms;
      usleep(static_cast<useconds_t>(ms) * 1000);
    } else if (!what.empty()) {
      std::fprintf(stderr, "ws_wlhelper: unknown command \"%s\"\n", what.c_str());
      return 2;
    }
    wl_display_roundtrip(display);
    std::puts("done");
    std::fflush(stdout);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
