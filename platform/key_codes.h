// Key codes as the window's key handler receives them: the key's place on the keyboard as a
// USB HID usage (A is 4, Q is 20, left Shift is 225), whatever the keyboard layout says the
// key means. Keys come numbered by the kernel's key codes (evdev): from Wayland as they are,
// from the X server plus 8.
#pragma once

#include <cstdint>

namespace ws::platform {

// The usage of the key with kernel key code `code`; 0 for a key without one.
int16_t KeyUsageOfKernelCode(unsigned code);

}  // namespace ws::platform
