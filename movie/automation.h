// The automation surface through which the window talks to its components: calls and events
// by dispatch identifier, with no look-up by name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace ws::movie {

using Variant = std::variant<std::monostate, bool, int32_t, float, std::string>;

inline constexpr int32_t kDispidTGotoFrame = 143;  // (target path, frame index)
inline constexpr int32_t kDispidFSCommand = 150;   // event: (command, args)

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
