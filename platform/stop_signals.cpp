/*
 * Points the given signals at a handler that sets one flag for the whole process, and blocks them
 * outside waits made with wait_mask().
 */
#include "platform/stop_signals.h"

namespace ws::platform {
namespace {

volatile sig_atomic_t g_stop = 0;

void OnStopSignal(int) {
  g_stop = 1;
}

}  // namespace

StopSignals::StopSignals(std::initializer_list<int> signals) {
  sigset_t stops;
  sigemptyset(&stops);
  for (int s : signals) {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(s, &sa, nullptr);
    sigaddset(&stops, s);
  }
  sigprocmask(SIG_BLOCK, &stops, &saved_mask_);
  wait_mask_ = saved_mask_;
  for (int s : signals) sigdelset(&wait_mask_, s);
}

// Only the mask is put back; the handlers stay installed.
StopSignals::~StopSignals() {
  sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
}

bool StopRequested() {
  return g_stop != 0;
}

}  // namespace ws::platform
