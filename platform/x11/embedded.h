// The X11 platform's embedded mode, the XScreenSaver hack's platform: it draws a Hack into a
// window that another program owns (the root window, XScreenSaver's window, a window given by
// id), never opens a window of its own, follows that window's size, takes no input, and runs
// until SIGTERM, SIGINT or SIGHUP or until the window goes.
#pragma once

#include <optional>

#include "platform/hack.h"

namespace ws::platform::x11 {

// Runs `hack` in `window`, the root window when there is none, and returns the program's exit
// status: 0 when asked to stop or when the window has gone. Throws X11Error when the display
// cannot be opened, the window does not exist or is not of a true-colour visual.
int RunEmbedded(std::optional<unsigned long> window, Hack& hack);

}  // namespace ws::platform::x11
