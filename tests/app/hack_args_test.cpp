// The XScreenSaver hack's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hack_args.h"

namespace ws::hack {
namespace {

// ParseWindowId must take the whole text or give nullopt: a trailing letter, a leading space or a
// minus sign spoils the number instead of cutting it short.
TEST(ParseWindowId, HexAndDecimal) {
  struct Case {
    const char* text;
    std::optional<unsigned long> expect;
  };
  // The two longest hex rows fix the range: 0xffffffff, the largest 32-bit value, is taken and
  // 0x100000000, one more, is refused, even where unsigned long has 64 bits.
  const Case cases[] = {
      {"0x2a00007", 0x2a00007},
      {"0X2A00007", 0x2a00007},
      {"44040199", 44040199},
      {"0xffffffff", 0xffffffffUL},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"0", std::nullopt},  // no window has id 0
      {"12abc", std::nullopt},
      {"0x12g", std::nullopt},
      {"-5", std::nullopt},
      {" 12", std::nullopt},
      {"0x100000000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseWindowId(c.text), c.expect) << '"' << c.text << '"';
}

TEST(ParseHackArgs, Targets) {
  struct Case {
    std::vector<std::string_view> args;
    const char* env;
    bool ok;
    bool root;
    unsigned long window;
    // Looked for anywhere in the message, and just on rows with ok false, so the wording around it
    // may change freely.
    const char* error_part;
  };
  // The rows fix an order of sources: an explicit window id beats the environment's window, and
  // that beats -root, so root is true just where -root stands without a window from either.
  const Case cases[] = {
      {{"-root"}, nullptr, true, true, 0, ""},
      {{"-root"}, "0x400001", true, false, 0x400001, ""},  // XScreenSaver's window
      {{"-window-id", "0x600002"}, nullptr, true, false, 0x600002, ""},
      {{"--window-id", "1234"}, nullptr, true, false, 1234, ""},
      {{"--window-id=0x10"}, nullptr, true, false, 0x10, ""},
      {{"-window-id", "0x600002"}, "0x400001", true, false, 0x600002, ""},  // explicit id wins
      {{"-install", "-root", "-fps"}, nullptr, true, true, 0, ""},  // options every hack gets
      {{}, "77", true, false, 77, ""},
      {{}, nullptr, false, false, 0, "no window to draw into"},
      {{"-fps"}, "", false, false, 0, "no window to draw into"},
      {{"-window-id"}, nullptr, false, false, 0, "-window-id needs a window id"},
      {{"-window-id", "zz"}, nullptr, false, false, 0, "bad window id \"zz\" (argument 2)"},
      {{"-root"}, "nonsense", false, false, 0, "\"nonsense\" in XSCREENSAVER_WINDOW"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto target = ParseHackArgs(c.args, c.env, error);
    std::string label;
    for (auto a : c.args) label += std::string(a) + " ";
    label += c.env ? std::string("env=") + c.env : "no env";
    // Fatal, because the lines below dereference the target when the row expects one.
    ASSERT_EQ(target.has_value(), c.ok) << label << ": " << error;
    if (c.ok) {
      EXPECT_EQ(target->root, c.root) << label;
      EXPECT_EQ(target->window, c.window) << label;
    } else {
      EXPECT_NE(error.find(c.error_part), std::string::npos) << label << ": " << error;
    }
  }
}

}  // namespace
}  // namespace ws::hack
