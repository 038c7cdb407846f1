/*
 * Turns the arguments and one environment value into a single target, in two stages. The loop
 * records the last window id and whether the root was asked for, and a bad id ends it at once with
 * a message. The choice follows in order of rank: a window id argument, then the environment's
 * window, then the root.
 */
#include "app/hack_args.h"

#include <charconv>
#include <limits>

namespace ws::hack {

std::optional<unsigned long> ParseWindowId(std::string_view text) {
  int base = 10;
  // "0x" alone is too short to count as a prefix, so it is read as decimal, stops at the x and is
  // refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  unsigned long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  if (ec != std::errc() || ptr != end || value == 0 || value > 0xffffffffUL) return std::nullopt;
  return value;
}

std::optional<HackTarget> ParseHackArgs(std::span<const std::string_view> args,
                                        const char* env_window, std::string& error) {
  std::optional<HackTarget> target;
  bool root = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::string_view id_text;
    bool has_id = false;
    if (arg == "-root" || arg == "--root") {
      root = true;
      continue;
    }
    if (arg == "-window-id" || arg == "--window-id") {
      if (i + 1 >= args.size()) {
        error = std::string(arg) + " needs a window id";
        return std::nullopt;
      }
      // Taking the id here keeps it from being read as an option, and makes i + 1 below the
      // position of the id itself.
      id_text = args[++i];
      has_id = true;
    } else if (arg.starts_with("--window-id=") || arg.starts_with("-window-id=")) {
      id_text = arg.substr(arg.find('=') + 1);
      has_id = true;
    }
    if (has_id) {
      auto id = ParseWindowId(id_text);
      if (!id) {
        error = "bad window id \"" + std::string(id_text) + "\" (argument " +
                std::to_string(i + 1) + ")";
        return std::nullopt;
      }
      target = HackTarget{false, *id};
    }
    // Anything else (-install, -visual, -fps, ...) is an option that every hack receives.
  }
  if (target) return target;
  if (env_window && *env_window) {
    auto id = ParseWindowId(env_window);
    if (!id) {
      error = std::string("bad window id \"") + env_window + "\" in XSCREENSAVER_WINDOW";
      return std::nullopt;
    }
    return HackTarget{false, *id};
  }
  if (root) return HackTarget{true, 0};
  error = "no window to draw into: give -root or -window-id ID";
  return std::nullopt;
}

}  // namespace ws::hack
