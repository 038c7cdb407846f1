// Key codes from the kernel's key numbers (the X server's less 8).
#include <gtest/gtest.h>

#include "platform/key_codes.h"

namespace ws::platform {
namespace {

// Each row feeds one kernel code to KeyUsageOfKernelCode and expects a USB HID keyboard usage.
// Kernel codes follow the physical rows (Q is 16, P is 25) while usages follow the alphabet, so no
// fixed offset could satisfy the letter rows.
TEST(KeyUsage, PlacesOnTheKeyboard) {
  struct Case {
    unsigned keycode;
    int16_t usage;
    const char* key;
  };
  // Usage 0 means no key. The last code, 247, is X's highest keycode, 255, less 8.
  const Case cases[] = {
      {30, 4, "A"},
      {16, 20, "Q"},
      {25, 19, "P"},
      {44, 29, "Z"},
      {2, 30, "1"},
      {11, 39, "0"},
      {1, 41, "Escape"},
      {28, 40, "Enter"},
      {57, 44, "Space"},
      {42, 225, "left Shift"},
      {54, 229, "right Shift"},
      {29, 224, "left Ctrl"},
      {56, 226, "left Alt"},
      {100, 230, "right Alt"},
      {125, 227, "left Meta"},
      {59, 58, "F1"},
      {88, 69, "F12"},
      {103, 82, "Up"},
      {111, 76, "Delete"},
      {83, 99, "keypad ."},
      {96, 88, "keypad Enter"},
      {84, 0, "a code that no key has"},
      {128, 0, "just past the table"},
      {247, 0, "far past the table"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyUsageOfKernelCode(c.keycode), c.usage) << c.key;
}

}  // namespace
}  // namespace ws::platform
