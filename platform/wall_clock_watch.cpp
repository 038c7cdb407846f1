#include "platform/wall_clock_watch.h"

#include <errno.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

namespace ws::platform {

WallClockWatch::WallClockWatch() {
  fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ >= 0) Arm();
}

WallClockWatch::~WallClockWatch() {
  if (fd_ >= 0) close(fd_);
}

void WallClockWatch::Arm() {
  // Due far beyond any run: it only ever ends by being cancelled.
  itimerspec at{};
  at.it_value.tv_sec = static_cast<time_t>(INT32_MAX);
  if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

bool WallClockWatch::Changed() {
  if (fd_ < 0) return false;
  uint64_t expirations = 0;
  if (read(fd_, &expirations, sizeof expirations) >= 0 || errno != ECANCELED) return false;
  Arm();  // cancelled timers stay cancelled until set again
  return true;
}

}  // namespace ws::platform
