// The Windows platform's preview mode: the program plays in a window that another program
// hands it (the preview box of the Screen Saver settings), in a child window of its own that
// fills the box. It takes no input, hides no pointer, follows the box's size and ends when the
// box goes.
#pragma once

#include <windows.h>

#include "platform/hack.h"

namespace ws::platform::win32 {

// Runs `program` in `box` until that window is destroyed; returns the exit status (0). Throws
// Win32Error when `box` is no window.
int RunPreview(HWND box, Hack& program);

}  // namespace ws::platform::win32
