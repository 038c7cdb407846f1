#include "platform/key_codes.h"

#include <array>
#include <utility>

namespace ws::platform {
namespace {

// (kernel key code, USB HID usage) for the keys of a full-size keyboard.
constexpr std::pair<uint8_t, uint8_t> kUsages[] = {
    {1, 41},  // Escape
    {2, 30},
    {3, 31},
    {4, 32},
    {5, 33},
    {6, 34},
    {7, 35},
    {8, 36},
    {9, 37},
    {10, 38},
    {11, 39},  // 1..9, 0
    {12, 45},
    {13, 46},
    {14, 42},
    {15, 43},  // - = Backspace Tab
    {16, 20},
    {17, 26},
    {18, 8},
    {19, 21},
    {20, 23},
    {21, 28},
    {22, 24},
    {23, 12},
    {24, 18},
    {25, 19},  // Q W E R T Y U I O P
    {26, 47},
    {27, 48},
    {28, 40},
    {29, 224},  // [ ] Enter LeftCtrl
    {30, 4},
    {31, 22},
    {32, 7},
    {33, 9},
    {34, 10},
    {35, 11},
    {36, 13},
    {37, 14},
    {38, 15},  // A S D F G H J K L
    {39, 51},
    {40, 52},
    {41, 53},
    {42, 225},
    {43, 49},  // ; ' ` LeftShift backslash
    {44, 29},
    {45, 27},
    {46, 6},
    {47, 25},
    {48, 5},
    {49, 17},
    {50, 16},  // Z X C V B N M
    {51, 54},
    {52, 55},
    {53, 56},
    {54, 229},
    {55, 85},  // , . / RightShift keypad *
    {56, 226},
    {57, 44},
    {58, 57},  // LeftAlt Space CapsLock
    {59, 58},
    {60, 59},
    {61, 60},
    {62, 61},
    {63, 62},
    {64, 63},
    {65, 64},
    {66, 65},
    {67, 66},
    {68, 67},  // F1..F10
    {69, 83},
    {70, 71},  // NumLock ScrollLock
    {71, 95},
    {72, 96},
    {73, 97},
    {74, 86},
    {75, 92},
    {76, 93},
    {77, 94},
    {78, 87},
    {79, 89},
    {80, 90},
    {81, 91},
    {82, 98},
    {83, 99},  // keypad 7 8 9 - 4 5 6 + 1 2 3 0 .
    {86, 100},
    {87, 68},
    {88, 69},  // the key beside left Shift, F11, F12
    {96, 88},
    {97, 228},
    {98, 84},
    {99, 70},
    {100, 230},  // keypad Enter, RightCtrl,
                 // keypad /, PrintScreen, RightAlt
    {102, 74},
    {103, 82},
    {104, 75},
    {105, 80},
    {106, 79},
    {107, 77},
    {108, 81},
    {109, 78},
    {110, 73},
    {111, 76},  // Home Up PageUp Left Right End Down PageDown Insert Delete
    {113, 127},
    {114, 129},
    {115, 128},
    {116, 102},
    {117, 103},  // Mute VolumeDown VolumeUp
                 // Power keypad =
    {119, 72},
    {125, 227},
    {126, 231},
    {127, 101},  // Pause LeftMeta RightMeta Menu
};

constexpr std::array<uint8_t, 128> MakeTable() {
  std::array<uint8_t, 128> table{};
  for (const auto& [code, usage] : kUsages) table[code] = usage;
  return table;
}
constexpr std::array<uint8_t, 128> kTable = MakeTable();

}  // namespace

int16_t KeyUsageOfKernelCode(unsigned code) {
  return code < kTable.size() ? kTable[code] : 0;
}

}  // namespace ws::platform
