#include "app/saver_args.h"

#include <cctype>
#include <charconv>

namespace ws::saver_args {
namespace {

// "1234" as a window handle; nothing for an empty text, a sign, trailing characters or zero.
bool ParseHandle(std::string_view text, uint64_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, out, 10);
  return ec == std::errc() && p == end && out != 0;
}

}  // namespace

Start ParseSaverArgs(std::span<const std::string_view> args) {
  Start start;
  if (args.empty()) {
    start.mode = StartMode::Configure;
    return start;
  }
  const std::string_view first = args[0];
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return start;
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(first[1])));
  // The handle follows a colon, or comes as the next argument.
  std::string_view rest = first.substr(2);
  const bool attached = !rest.empty();
  if (attached) {
    if (rest[0] != ':') return start;  // "/settings", "/px": not a switch of ours
    rest.remove_prefix(1);
  } else if (args.size() > 1) {
    rest = args[1];
  }
  if (letter == 'c') {
    start.mode = StartMode::Configure;
    uint64_t owner = 0;
    if (ParseHandle(rest, owner)) start.window = owner;
    return start;
  }
  if (letter == 'a') {
    start.mode = StartMode::Nothing;
    return start;
  }
  if (letter == 'p') {
    start.mode = StartMode::Preview;
    if (!ParseHandle(rest, start.window)) {
      start.window = 0;
      start.error = rest.empty()
                        ? std::string("the preview switch names no window")
                        : "the preview window \"" + std::string(rest) + "\" is not a window handle";
    }
    return start;
  }
  return start;
}

}  // namespace ws::saver_args
