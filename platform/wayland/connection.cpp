/*
 * Binds the compositor's globals as the registry announces them, then turns later events into
 * changes of the output list and calls to the listener. The callbacks run inside Roundtrip and
 * Dispatch; Wait only reads messages into libwayland's queue, so a loop has to call Dispatch after
 * it. An output is filled in event by event and is handed out only once described with a mode.
 * libwayland reports failure by return value and keeps the error on the display, where CheckError
 * finds it and throws.
 */
#include "platform/wayland/connection.h"

#include <errno.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "xdg-shell-client-protocol.h"

namespace ws::platform::wayland {
namespace {

// Answered only while messages are dispatched: a loop that stays away too long may be taken for
// hung by the compositor.
void OnPing(void*, xdg_wm_base* shell, uint32_t serial) {
  xdg_wm_base_pong(shell, serial);
}
constexpr xdg_wm_base_listener kShellListener = {OnPing};

}  // namespace

// --- outputs ---------------------------------------------------------------------------------

struct OutputEvents {
  static Connection::Output& Of(void* data) { return *static_cast<Connection::Output*>(data); }
  static void Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                       const char*, const char*, int32_t) {
    Of(data).x = x;
    Of(data).y = y;
  }
  static void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // A compositor may also list modes the output supports but does not use; those must not
    // overwrite the size.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    Of(data).width = width;
    Of(data).height = height;
  }
  // Ends a batch of geometry, mode and scale events, so the listener hears of a change once, with
  // the fields consistent. It comes again after each later change.
  static void Done(void* data, wl_output*) {
    Of(data).described = true;
    Of(data).connection->OutputsChanged();
  }
  static void Scale(void* data, wl_output*, int32_t factor) {
    // Window sizes are multiplied by this and the protocol refuses a buffer scale below 1, so 0
    // becomes 1.
    Of(data).scale = std::max(factor, 1);
  }
};

namespace {

// Bound at version 3 at most: the name and description (version 4) never come.
constexpr wl_output_listener kOutputListener = {OutputEvents::Geometry,
                                                OutputEvents::Mode,
                                                OutputEvents::Done,
                                                OutputEvents::Scale,
                                                nullptr,
                                                nullptr};

void OnSeatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
  // The data is the connection's own listener_, not the Connection as in the registry's callbacks.
  auto& listener = *static_cast<Connection::Listener*>(data);
  if (listener.seat_capabilities) listener.seat_capabilities(capabilities);
}
void OnSeatName(void*, wl_seat*, const char*) {}
constexpr wl_seat_listener kSeatListener = {OnSeatCapabilities, OnSeatName};

}  // namespace

Connection::Connection(std::initializer_list<int> stop_signals, Listener listener)
    : stops_(stop_signals), listener_(std::move(listener)) {
  display_ = wl_display_connect(nullptr);
  if (!display_) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    throw WaylandError(std::string("cannot connect to the Wayland compositor \"") +
                       (name ? name : "wayland-0") + "\"");
  }
  registry_ = wl_display_get_registry(display_);
  static constexpr wl_registry_listener kRegistryListener = {&Connection::OnGlobal,
                                                             &Connection::OnGlobalRemove};
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // OnGlobal sends its binds while this round trip is being handled, after the request it waits
  // on, hence the later descriptions.
  Roundtrip();  // the globals; their descriptions come with the next round trip, the user's
  // A wl_compositor older than version 4 was never bound and so counts as lacking. A missing seat
  // or output is let through: seat() is then null and outputs() empty.
  if (!compositor_ || !shm_ || !shell_) {
    throw WaylandError(std::string("the compositor lacks ") +
                       (!compositor_ ? "wl_compositor 4"
                        : !shm_      ? "wl_shm"
                                     : "xdg_wm_base") +
                       ", which the saver needs");
  }
}

// Every proxy goes before the display it belongs to is disconnected. Whatever the user made from
// these globals has to be destroyed earlier still.
Connection::~Connection() {
  for (const std::unique_ptr<Output>& o : outputs_) wl_output_destroy(o->output);
  if (seat_) wl_seat_destroy(seat_);
  if (shell_) xdg_wm_base_destroy(shell_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  if (display_) wl_display_disconnect(display_);
}

void Connection::OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                          uint32_t version) {
  Connection& self = *static_cast<Connection*>(data);
  const std::string_view what = interface;
  // Version 4 brings wl_surface_damage_buffer, with which frames report what they changed.
  if (what == wl_compositor_interface.name && version >= 4) {
    self.compositor_ =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (what == wl_shm_interface.name) {
    self.shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (what == xdg_wm_base_interface.name) {
    self.shell_ =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(self.shell_, &kShellListener, nullptr);
  } else if (what == wl_seat_interface.name && !self.seat_) {
    // Binding above the announced version is a protocol error, hence the minimum: 8 gives 5, 3
    // stays 3. Only the first seat announced is taken.
    self.seat_ = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min<uint32_t>(version, 5)));
    wl_seat_add_listener(self.seat_, &kSeatListener, &self.listener_);
  } else if (what == wl_output_interface.name && version >= 2) {
    // The "done" event exists from version 2; without it an output would never count as described.
    self.AddOutput(name, std::min<uint32_t>(version, 3));
  }
}

void Connection::AddOutput(uint32_t name, uint32_t version) {
  auto output = std::make_unique<Output>();
  output->name = name;
  output->connection = this;
  output->output =
      static_cast<wl_output*>(wl_registry_bind(registry_, name, &wl_output_interface, version));
  // libwayland keeps this address. The Output lives on the heap, so it stays put when the vector
  // grows or loses an element.
  wl_output_add_listener(output->output, &kOutputListener, output.get());
  outputs_.push_back(std::move(output));
}

void Connection::OnGlobalRemove(void* data, wl_registry*, uint32_t name) {
  Connection& self = *static_cast<Connection*>(data);
  const auto it =
      std::find_if(self.outputs_.begin(), self.outputs_.end(),
                   [name](const std::unique_ptr<Output>& o) { return o->name == name; });
  // The registry reports the removal of any global, so a name that is no output's is ignored.
  if (it == self.outputs_.end()) return;
  wl_output_destroy((*it)->output);
  // Erased before the listener is told, so that it sees the list without this output. Pointers to
  // it from output() or outputs() dangle from here on.
  self.outputs_.erase(it);
  self.OutputsChanged();
}

void Connection::OutputsChanged() {
  if (listener_.outputs_changed) listener_.outputs_changed();
}

namespace {
// Described, with a mode: an output the saver can cover.
bool Usable(const Connection::Output& o) {
  return o.described && o.width > 0 && o.height > 0;
}
}  // namespace

// Null also for an output that is bound but not yet described or has no current mode.
const Connection::Output* Connection::output(uint32_t name) const {
  for (const std::unique_ptr<Output>& o : outputs_)
    if (o->name == name && Usable(*o)) return o.get();
  return nullptr;
}

std::vector<const Connection::Output*> Connection::outputs() const {
  std::vector<const Output*> out;
  for (const std::unique_ptr<Output>& o : outputs_)
    if (Usable(*o)) out.push_back(o.get());
  return out;
}

bool Connection::stop_requested() const {
  return StopRequested();
}

void Connection::CheckError() {
  // Errors on a display are fatal and stay set, so a failure missed at one call is still found at
  // the next check.
  if (const int error = wl_display_get_error(display_); error != 0) {
    throw WaylandError(std::string("the connection to the Wayland compositor failed: ") +
                       std::strerror(error));
  }
}

void Connection::Flush() {
  // EAGAIN means the socket is full: wait up to 100 ms for room, then send the rest. Any other
  // failure ends the loop and is left to a later CheckError.
  while (wl_display_flush(display_) < 0 && errno == EAGAIN) {
    pollfd p{wl_display_get_fd(display_), POLLOUT, 0};
    poll(&p, 1, 100);
  }
}

void Connection::Roundtrip() {
  if (wl_display_roundtrip(display_) < 0) CheckError();
}

void Connection::Dispatch() {
  // What has come in, read without waiting, then handled.
  if (wl_display_prepare_read(display_) == 0) {
    pollfd p{wl_display_get_fd(display_), POLLIN, 0};
    const timespec zero{};
    // Once prepare_read has succeeded, exactly one read or cancel must follow. The zero timeout
    // keeps this from blocking, while the mask still lets a held-back stop signal in, even if the
    // loop never sleeps.
    if (ppoll(&p, 1, &zero, stops_.wait_mask()) > 0 && (p.revents & POLLIN)) {
      wl_display_read_events(display_);
    } else {
      wl_display_cancel_read(display_);
    }
  }
  if (wl_display_dispatch_pending(display_) < 0) CheckError();
  // The result of the read above is not looked at; its error, if any, surfaces here.
  CheckError();
}

void Connection::Wait(std::optional<uint64_t> deadline_ms) {
  // A signal arriving after this check stays held back until ppoll() swaps the mask, and then ends
  // the sleep at once, so none is slept through.
  if (StopRequested()) return;
  if (wl_display_prepare_read(display_) != 0) return;  // messages wait: handle them first
  // Unsent requests would leave both sides waiting: the compositor cannot answer what it has not
  // received.
  Flush();
  timespec limit{};
  const timespec* timeout = nullptr;
  if (deadline_ms) {
    const uint64_t now = MonotonicMs();
    // The comparison keeps the unsigned difference from wrapping once the deadline has passed.
    // With a deadline of 12345 at 10000, 2345 ms remain: 2 s and 345,000,000 ns.
    const uint64_t ms = *deadline_ms > now ? *deadline_ms - now : 0;
    limit.tv_sec = static_cast<time_t>(ms / 1000);
    limit.tv_nsec = static_cast<long>(ms % 1000) * 1'000'000;
    timeout = &limit;
  }
  pollfd p[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {also_fd_, POLLIN, 0}};
  // The extra descriptor only ends the sleep; its owner must read it, or the next wait returns at
  // once.
  const int ready = ppoll(p, also_fd_ >= 0 ? 2 : 1, timeout, stops_.wait_mask());
  // A hang-up is read as well, so that a lost connection shows up as an error. After a timeout, a
  // signal or data on the other descriptor alone, the prepared read is cancelled.
  if (ready > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    if (wl_display_read_events(display_) < 0) CheckError();
  } else {
    wl_display_cancel_read(display_);
  }
}

}  // namespace ws::platform::wayland
