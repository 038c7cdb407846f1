// Hears of the wall clock being set (by NTP, by hand) or jumping on resume from suspend, on
// Linux: a real-time timer that the kernel cancels when the clock is set. The loop sleeps
// until the next second as the monotonic clock counts it; after such a change the hands would
// otherwise lag by up to a second. Its descriptor is polled with the loop's own.
#pragma once

namespace ws::platform {

class WallClockWatch {
 public:
  WallClockWatch();  // where the kernel has no such timer, it never says anything
  ~WallClockWatch();
  WallClockWatch(const WallClockWatch&) = delete;
  WallClockWatch& operator=(const WallClockWatch&) = delete;

  // To poll for reading; -1 when there is none.
  int fd() const { return fd_; }
  // Whether the clock was set since the last call; never blocks.
  bool Changed();

 private:
  void Arm();
  int fd_ = -1;
};

}  // namespace ws::platform
