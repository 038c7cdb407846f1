// Key codes as the window's key handler receives them: the key's place on the keyboard as a
// USB HID usage (A is 4, Q is 20, left Shift is 225), whatever the keyboard layout says the
// key means. The X server numbers keys by the kernel's key codes plus 8.
#pragma once

#include <cstdint>

namespace ws::platform::x11 {

// The usage of the key with X key code `keycode`; 0 for a key without one.
int16_t KeyUsage(unsigned keycode);

}  // namespace ws::platform::x11
