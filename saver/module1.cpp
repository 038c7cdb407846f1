#include "saver/module1.h"

namespace ws::saver {

void Module1::Pause(int16_t seconds) {
  if (seconds <= 0) return;
  if (PauseActive) return;
  PauseActive = true;
  platform_.Trace("pause begin");

  float start = platform_.Timer();
  for (;;) {
    // Events first, so that a pause past its guards always handles them at least once. A
    // handler run here may end the program; then nothing below runs.
    platform_.DoEvents();
    const float now = platform_.Timer();
    if (now < start) {
      // The time of day went back: taken as a pass over midnight.
      start = start - 86400.0f;
    }
    if (now - start >= static_cast<float>(seconds)) break;
  }

  PauseActive = false;
  platform_.Trace("pause end");
}

}  // namespace ws::saver
