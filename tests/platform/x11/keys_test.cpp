// Key codes from the X server's key numbers.
#include <gtest/gtest.h>

#include "platform/x11/keys.h"

namespace ws::platform::x11 {
namespace {

// Checks a sample of server key numbers against the usage numbers they map to, naming the key when
// one fails. The usages follow neither key order nor number order, so 10 gives 30 and 19 gives 39
// but 38 gives 4. Numbers without a key give 0, below, inside and past the table.
TEST(KeyUsage, PlacesOnTheKeyboard) {
  struct Case {
    unsigned keycode;
    int16_t usage;
    const char* key;
  };
  const Case cases[] = {
      {38, 4, "A"},
      {24, 20, "Q"},
      {33, 19, "P"},
      {52, 29, "Z"},
      {10, 30, "1"},
      {19, 39, "0"},
      {9, 41, "Escape"},
      {36, 40, "Enter"},
      {65, 44, "Space"},
      {50, 225, "left Shift"},
      {62, 229, "right Shift"},
      {37, 224, "left Ctrl"},
      {64, 226, "left Alt"},
      {108, 230, "right Alt"},
      {133, 227, "left Meta"},
      {67, 58, "F1"},
      {96, 69, "F12"},
      {111, 82, "Up"},
      {119, 76, "Delete"},
      {91, 99, "keypad ."},
      {104, 88, "keypad Enter"},
      {92, 0, "a code that no key has"},
      {7, 0, "below the server's range"},
      {255, 0, "past the table"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyUsage(c.keycode), c.usage) << c.key;
}

}  // namespace
}  // namespace ws::platform::x11
