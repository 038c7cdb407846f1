// The automation surface through which the window talks to its components: calls and events
// by dispatch identifier, with no look-up by name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace ws::movie {

// A text argument comes either as a string or as a view of one that the caller keeps alive for
// the call (the clock driver's fixed target paths, sent ten times a second without a copy).
using Variant = std::variant<std::monostate, bool, int32_t, float, std::string, std::string_view>;

// The text a variant holds; nothing when it holds none.
inline std::optional<std::string_view> TextOf(const Variant& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return std::string_view(*s);
  if (const auto* s = std::get_if<std::string_view>(&v)) return *s;
  return std::nullopt;
}

inline constexpr int32_t kDispidTGotoFrame = 143;  // (target path, frame index)
inline constexpr int32_t kDispidFSCommand = 150;   // event: (command, args)

// TGotoFrame's arguments, unpacked: a text and a 32-bit integer.
struct TGotoFrameArgs {
  std::string_view target;
  int32_t frame;
};
inline TGotoFrameArgs UnpackTGotoFrame(std::span<const Variant> args) {
  const std::optional<std::string_view> target = args.size() == 2 ? TextOf(args[0]) : std::nullopt;
  const int32_t* frame = args.size() == 2 ? std::get_if<int32_t>(&args[1]) : nullptr;
  if (!target || frame == nullptr) {
    throw std::invalid_argument("TGotoFrame takes a text and a 32-bit integer");
  }
  return {*target, *frame};
}

// A component's callable side.
class Automation {
 public:
  virtual ~Automation() = default;
  // Calls the member `dispid` with `args`. Throws std::invalid_argument for a member the
  // component does not have or arguments of the wrong kind.
  virtual Variant Invoke(int32_t dispid, std::span<const Variant> args) = 0;
};

// Where a component raises its events: the window that holds it.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void RaiseEvent(int32_t dispid, std::span<const Variant> args) = 0;
};

}  // namespace ws::movie
