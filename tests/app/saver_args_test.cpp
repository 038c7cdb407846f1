/*
 * Runs a table of command lines through ParseSaverArgs and compares the mode, window number and
 * error text of each result. The rows don't depend on each other, and a failed expectation doesn't
 * stop the ones after it.
 */
#include "app/saver_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ws::saver_args {
namespace {

struct Case {
  // Arguments without the program name; the views point at string literals, so they outlive the
  // table.
  std::vector<std::string_view> args;
  StartMode mode;
  uint64_t window;
  const char* error;  // a part of the message, or nullptr for none
};

TEST(SaverArgs, EachStartOfWindowsGetsItsMode) {
  const Case cases[] = {
      {{}, StartMode::Configure, 0, nullptr},  // "Configure" in the file's menu
      {{"/s"}, StartMode::Saver, 0, nullptr},
      {{"/S"}, StartMode::Saver, 0, nullptr},
      {{"-s"}, StartMode::Saver, 0, nullptr},
      {{"--any", "-s", "argument"}, StartMode::Saver, 0, nullptr},
      {{"/settings"}, StartMode::Saver, 0, nullptr},
      {{"p", "123"}, StartMode::Saver, 0, nullptr},
      {{"/p", "132436"}, StartMode::Preview, 132436, nullptr},
      {{"/p:132436"}, StartMode::Preview, 132436, nullptr},
      {{"/P", "77"}, StartMode::Preview, 77, nullptr},
      {{"-p", "77"}, StartMode::Preview, 77, nullptr},
      {{"/p"}, StartMode::Preview, 0, "names no window"},
      {{"/p:"}, StartMode::Preview, 0, "names no window"},
      {{"/p", "0x1f"}, StartMode::Preview, 0, "\"0x1f\""},
      {{"/p", "-5"}, StartMode::Preview, 0, "\"-5\""},
      {{"/p", "0"}, StartMode::Preview, 0, "\"0\""},
      {{"/p", "12ab"}, StartMode::Preview, 0, "\"12ab\""},
      {{"/c"}, StartMode::Configure, 0, nullptr},
      {{"/C:4242"}, StartMode::Configure, 4242, nullptr},
      {{"/c", "4242"}, StartMode::Configure, 4242, nullptr},
      {{"/c:x"}, StartMode::Configure, 0, nullptr},
      {{"/a"}, StartMode::Nothing, 0, nullptr},
      {{"/A:4242"}, StartMode::Nothing, 0, nullptr},
      {{"/a", "4242"}, StartMode::Nothing, 0, nullptr},
      {{"/about"}, StartMode::Saver, 0, nullptr},
  };
  for (const Case& c : cases) {
    std::string line;
    for (std::string_view a : c.args) line += std::string(a) + " ";
    // Names the row in a failure, since the expectations below share their lines among all rows.
    SCOPED_TRACE(line);
    const Start start = ParseSaverArgs(c.args);
    EXPECT_EQ(start.mode, c.mode);
    // Checked on error rows too: "/p 12ab" must give 0, not the leading 12.
    EXPECT_EQ(start.window, c.window);
    if (c.error) {
      // An empty error fails here as well, because find then returns npos.
      EXPECT_NE(start.error.find(c.error), std::string::npos) << start.error;
    } else {
      // Keeps bad input silent outside preview: "/c:x" still configures, with window 0 and no
      // message.
      EXPECT_EQ(start.error, "");
    }
  }
}

}  // namespace
}  // namespace ws::saver_args
