// The connection to the Wayland compositor and the wait of the one event loop on it: the
// globals the saver binds (compositor, shared memory, the shell, the seat, every output, which
// may come and go), a loop that sleeps in ppoll() until the compositor has something to say,
// a descriptor of the program's own has data, the next deadline comes or a stop signal
// arrives, and reads the compositor's messages only when there are some.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/monotonic_clock.h"
#include "platform/stop_signals.h"

struct xdg_wm_base;

namespace ws::platform::wayland {

// The compositor cannot be reached, lacks what the saver needs, or ended the connection;
// what() says what.
class WaylandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Connection {
 public:
  // An output as the compositor describes it.
  struct Output {
    wl_output* output = nullptr;
    uint32_t name = 0;              // the global's name: outputs are ordered by it
    int32_t x = 0, y = 0;           // in the compositor's space
    int32_t width = 0, height = 0;  // the current mode, in pixels
    int32_t scale = 1;
    bool described = false;  // its first "done" has come
    Connection* connection = nullptr;
  };
  // What the connection tells its user of the globals that come and go after start-up.
  struct Listener {
    std::function<void()> outputs_changed;  // one added, gone, or described anew
    std::function<void(uint32_t)> seat_capabilities;
  };

  // Connects to the compositor that $WAYLAND_DISPLAY names and binds its globals; `stop_signals`
  // end a wait at once (held back except while waiting). The globals describe themselves, to
  // the listener, from the next Roundtrip on. Throws WaylandError.
  Connection(std::initializer_list<int> stop_signals, Listener listener);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  wl_shm* shm() const { return shm_; }
  xdg_wm_base* shell() const { return shell_; }
  wl_seat* seat() const { return seat_; }
  // The outputs described so far, in the order the compositor announced them.
  std::vector<const Output*> outputs() const;
  // The described output of that global name; null when there is none.
  const Output* output(uint32_t name) const;

  bool stop_requested() const;
  // Handles every message that has arrived (reading the connection only when it has data);
  // never blocks. Throws WaylandError when the compositor ended the connection.
  void Dispatch();
  // Sends what was asked since, then sleeps until the compositor sends something, `also_fd`
  // has data, the monotonic clock reaches `deadline_ms` (none: no limit) or a stop signal
  // arrives. Returns at once when messages wait already or the deadline has passed.
  void Wait(std::optional<uint64_t> deadline_ms);
  // Sends what was asked, and waits until the compositor has answered all of it.
  void Roundtrip();
  void Flush();
  // A descriptor of the program's own that also ends a wait (-1: none).
  void AlsoWaitFor(int fd) { also_fd_ = fd; }

 private:
  friend struct OutputEvents;
  static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);
  void AddOutput(uint32_t name, uint32_t version);
  void OutputsChanged();
  void CheckError();

  StopSignals stops_;  // first made, last gone
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* shell_ = nullptr;
  wl_seat* seat_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;
  Listener listener_;
  int also_fd_ = -1;
};

}  // namespace ws::platform::wayland
