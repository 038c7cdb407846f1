// The signals that ask the program to end (SIGTERM, SIGINT): held back while it works and let
// in only while its loop waits, so that one arriving at any moment ends the wait at once, and
// none is lost between a look at the flag and the wait. Linux: both Linux platforms' loops.
#pragma once

#include <signal.h>

#include <initializer_list>

namespace ws::platform {

class StopSignals {
 public:
  explicit StopSignals(std::initializer_list<int> signals);
  ~StopSignals();  // the signal mask as it was
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The mask to wait with (ppoll's): the stop signals let through.
  const sigset_t* wait_mask() const { return &wait_mask_; }

 private:
  sigset_t wait_mask_{};
  sigset_t saved_mask_{};
};

// Whether a stop signal has arrived.
bool StopRequested();

}  // namespace ws::platform
