// The command line of the XScreenSaver hack: which existing window to draw into.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ws::hack {

struct HackTarget {
  bool root = false;         // draw into the root window (no window id was given)
  unsigned long window = 0;  // the X window id, when not root
};

// "0x2a00007" (hexadecimal) or "44040199" (decimal); nothing when the text is not a window
// id (empty, trailing characters, zero, or out of range).
std::optional<unsigned long> ParseWindowId(std::string_view text);

// Reads the arguments after the program name. "-root" draws into the window that
// XScreenSaver names in XSCREENSAVER_WINDOW (`env_window`), or into the root window when it
// names none; "-window-id ID" and "--window-id ID" (also "--window-id=ID") name the window.
// With neither, XSCREENSAVER_WINDOW is used if set. Other options that XScreenSaver passes to
// every hack are ignored. Returns the target, or puts a message naming the bad argument into
// `error`.
std::optional<HackTarget> ParseHackArgs(std::span<const std::string_view> args,
                                        const char* env_window, std::string& error);

}  // namespace ws::hack
