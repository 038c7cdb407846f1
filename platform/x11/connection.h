// The connection to the X server and the one event loop that both modes of the X11 platform
// run on it: the loop sleeps in poll() until the connection has data, the next deadline comes
// or a stop signal arrives, and reads the connection only when poll() says it has data.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/monotonic_clock.h"
#include "platform/stop_signals.h"

namespace ws::platform::x11 {

// The X server cannot be reached or refused something the program cannot do without; what()
// says what.
class X11Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An X error that the server reported for one of the program's requests.
struct XErrorSeen {
  unsigned char code = 0;      // BadWindow, BadDrawable, ...
  unsigned char request = 0;   // the major opcode of the failed request
  unsigned long resource = 0;  // the resource it named
  std::string text;            // the error's description
};

class Connection {
 public:
  // Opens the display that $DISPLAY names. `stop_signals` ask the program to end: they are held
  // back except while the loop looks at the connection, so one that arrives at any time ends
  // the wait at once. Errors that the server reports are collected (TakeError) instead of
  // ending the program; losing the connection ends it with a message, status 0 when a stop
  // signal had arrived and 1 otherwise. Throws X11Error.
  explicit Connection(std::initializer_list<int> stop_signals);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return dpy_; }
  int screen() const { return DefaultScreen(dpy_); }
  Window root() const { return RootWindow(dpy_, screen()); }

  // A stop signal has arrived.
  bool stop_requested() const;

  // Handles every event that has arrived: those that Xlib holds already, then those waiting on
  // the connection, which is read only when it has data. Never blocks.
  void Drain(const std::function<void(XEvent&)>& handle);

  // Sends the requests made since the last Flush, if any. (Xlib's own flush also looks for
  // input, so it is not called when there is nothing to send.)
  void Flush();

  // Flushes, then sleeps until the connection has data, the monotonic clock reaches
  // `deadline_ms` (nothing: no limit) or a stop signal arrives. Returns at once when events
  // are queued already or the deadline has passed.
  void Wait(std::optional<uint64_t> deadline_ms);
  // A descriptor of the program's own that also ends a wait when it has data (-1: none).
  void AlsoWaitFor(int fd) { also_fd_ = fd; }

  // The first error that the server reported since the last call, if any.
  std::optional<XErrorSeen> TakeError();

 private:
  // Looks at the connection without waiting (letting a pending stop signal in) and reads it
  // when it has data.
  void ReadIfReady();

  StopSignals stops_;  // first made, last gone
  Display* dpy_ = nullptr;
  unsigned long flushed_before_ = 0;  // the number of the first request not yet flushed
  bool idle_seen_ = false;            // the last wait ended with nothing on the connection
  int also_fd_ = -1;
};

// Catches the errors of the requests made during its life instead of reporting them, for a
// request that may fail and has a way round (attaching shared memory, say).
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* dpy);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  // Waits until the server has handled every request so far; the code of the first error
  // caught, 0 when there was none.
  unsigned char Finish();

 private:
  Display* dpy_;
  bool finished_ = false;
};

}  // namespace ws::platform::x11
