// The Windows platform's preview mode: the program draws into a child window of its own inside
// a window that another program hands it (the preview box of the Screen Saver settings). It
// takes no input, hides no pointer, follows the box's size and ends when the box goes.
#pragma once

#include <windows.h>

#include "platform/hack.h"

namespace ws::platform::win32 {

// Runs `program` in `parent` until that window is destroyed; returns the exit status (0).
// Throws Win32Error when `parent` is no window or the child cannot be made.
int RunPreview(HINSTANCE instance, HWND parent, Hack& program);

}  // namespace ws::platform::win32
