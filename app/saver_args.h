// The command line that Windows gives a screen saver, and what the program does with it:
//   /s                     the full-screen saver (the system starts it so)
//   /p <HWND>, /p:<HWND>   play the movie in the preview box of the Screen Saver settings
//   /c, /c:<HWND>, nothing the settings (the Settings button; "Configure" in the file's menu,
//                          which passes no argument): say that there are no settings
//   /a, /a:<HWND>          the password of old versions of Windows: nothing to do
//   anything else          the full-screen saver
// Switches are case-insensitive and may start with "-" as well as "/".
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ws::saver_args {

enum class StartMode : uint8_t { Saver, Preview, Configure, Nothing };

struct Start {
  StartMode mode = StartMode::Saver;
  // Preview: the window to play in; Configure: the owner of the message box (0 for none).
  uint64_t window = 0;
  // Preview only: why the window is missing or unreadable (the mode is then Preview with
  // window 0, and nothing is to be shown).
  std::string error;
};

// Reads the arguments after the program name (Windows splits its command line at spaces, so
// "/p:1234" and "/p 1234" both occur). A window handle is a decimal number.
Start ParseSaverArgs(std::span<const std::string_view> args);

}  // namespace ws::saver_args
