#include "platform/x11/connection.h"

#include <errno.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>

namespace ws::platform::x11 {
namespace {

// Xlib's handlers are the process's: one connection's errors are kept here.
struct Errors {
  int trapping = 0;             // ErrorTraps alive
  unsigned char trapped = 0;    // the first error caught by a trap
  std::deque<XErrorSeen> seen;  // errors outside traps, not yet taken
};
Errors g_errors;

int OnXError(Display* dpy, XErrorEvent* e) {
  if (g_errors.trapping > 0) {
    if (g_errors.trapped == 0) g_errors.trapped = e->error_code;
    return 0;
  }
  if (g_errors.seen.size() < 16) {  // a burst of errors about one thing says no more
    char text[160] = {};
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    g_errors.seen.push_back(XErrorSeen{e->error_code, e->request_code, e->resourceid, text});
  }
  return 0;
}

int OnXIOError(Display*) {
  std::fprintf(stderr, "%s: lost the connection to the X server\n", program_invocation_short_name);
  std::fflush(stderr);
  std::_Exit(StopRequested() ? 0 : 1);
}

}  // namespace

Connection::Connection(std::initializer_list<int> stop_signals) : stops_(stop_signals) {
  dpy_ = XOpenDisplay(nullptr);
  if (!dpy_) {
    const char* name = XDisplayName(nullptr);
    throw X11Error(std::string("cannot open display \"") + (name ? name : "") + "\"");
  }
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIOError);
}

Connection::~Connection() {
  XCloseDisplay(dpy_);
  g_errors.seen.clear();
}

bool Connection::stop_requested() const {
  return StopRequested();
}

void Connection::Flush() {
  if (NextRequest(dpy_) == flushed_before_) return;
  XFlush(dpy_);
  flushed_before_ = NextRequest(dpy_);
}

void Connection::ReadIfReady() {
  if (XEventsQueued(dpy_, QueuedAlready) > 0) return;
  if (idle_seen_) {  // a wait has just looked and found nothing
    idle_seen_ = false;
    return;
  }
  pollfd pfd{ConnectionNumber(dpy_), POLLIN, 0};
  const timespec zero{};
  if (ppoll(&pfd, 1, &zero, stops_.wait_mask()) > 0 && pfd.revents != 0) {
    XEventsQueued(dpy_, QueuedAfterReading);
  }
}

void Connection::Drain(const std::function<void(XEvent&)>& handle) {
  ReadIfReady();
  while (XEventsQueued(dpy_, QueuedAlready) > 0) {
    XEvent event;
    XNextEvent(dpy_, &event);
    handle(event);
  }
}

void Connection::Wait(std::optional<uint64_t> deadline_ms) {
  Flush();
  idle_seen_ = false;
  if (StopRequested() || XEventsQueued(dpy_, QueuedAlready) > 0) return;
  timespec limit{};
  const timespec* timeout = nullptr;
  if (deadline_ms) {
    const uint64_t now = MonotonicMs();
    if (*deadline_ms <= now) return;
    const uint64_t ms = *deadline_ms - now;
    limit.tv_sec = static_cast<time_t>(ms / 1000);
    limit.tv_nsec = static_cast<long>(ms % 1000) * 1'000'000;
    timeout = &limit;
  }
  pollfd pfd[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {also_fd_, POLLIN, 0}};
  // 0: the time is up and nothing came; -1 (EINTR): a stop signal, seen by the caller.
  const int ready = ppoll(pfd, also_fd_ >= 0 ? 2 : 1, timeout, stops_.wait_mask());
  idle_seen_ = ready == 0 || (ready > 0 && pfd[0].revents == 0);
}

std::optional<XErrorSeen> Connection::TakeError() {
  if (g_errors.seen.empty()) return std::nullopt;
  XErrorSeen e = std::move(g_errors.seen.front());
  g_errors.seen.pop_front();
  return e;
}

ErrorTrap::ErrorTrap(Display* dpy) : dpy_(dpy) {
  XSync(dpy_, False);  // errors of earlier requests are not this trap's
  if (g_errors.trapping++ == 0) g_errors.trapped = 0;
}

unsigned char ErrorTrap::Finish() {
  XSync(dpy_, False);
  if (!finished_) {
    finished_ = true;
    --g_errors.trapping;
  }
  return g_errors.trapped;
}

ErrorTrap::~ErrorTrap() {
  if (!finished_) Finish();
}

}  // namespace ws::platform::x11
