// WatchSaver.scr: the screen saver as Windows starts it. The command line says what to do
// (app/saver_args.h): the full-screen saver, the preview in the Screen Saver settings, the
// settings' message box, or nothing.
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/saver_args.h"
#include "hack/watch_hack.h"
#include "platform/local_clock.h"
#include "platform/win32/full_screen.h"
#include "platform/win32/preview.h"
#include "saver/saver_program.h"

namespace {

constexpr wchar_t kName[] = L"Watch Saver";

std::wstring Wide(const std::string& text) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

// The arguments after the program's name, as UTF-8.
std::vector<std::string> Arguments() {
  std::vector<std::string> args;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return args;
  for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
  LocalFree(argv);
  return args;
}

// A failure's report: on the error stream and the debugger's output, and in a message box
// when the program owns the screen (never over the settings page's preview).
void Report(const std::string& what, bool box) {
  const std::string line = "WatchSaver: " + what + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  OutputDebugStringA(line.c_str());
  if (box) MessageBoxW(nullptr, Wide(what).c_str(), kName, MB_OK | MB_ICONERROR | MB_TOPMOST);
}

int RunFullScreen(HINSTANCE instance) {
  // One saver at a time: Windows may start a second one while the first runs (its timer
  // fires again, or the user starts one by hand); the second leaves the first to it. The
  // mutex lives as long as the process, and goes with it.
  CreateMutexW(nullptr, FALSE, L"Local\\WatchSaver.FullScreen");
  if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  try {
    ws::platform::win32::FullScreenPlatform platform(instance);
    return ws::saver::RunSaver(platform);
  } catch (const std::exception& e) {
    // The pointer comes back before the report.
    while (ShowCursor(TRUE) < 0) {
    }
    Report(e.what(), true);
    return 1;
  }
}

int RunPreview(const ws::saver_args::Start& start) {
  if (start.window == 0) {
    Report(start.error, false);
    return 2;
  }
  try {
    ws::platform::LocalClock clock;
    ws::hack::WatchHack program(clock);
    const auto parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(start.window));
    return ws::platform::win32::RunPreview(parent, program);
  } catch (const std::exception& e) {
    Report(e.what(), false);
    return 1;
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const std::vector<std::string> args = Arguments();
  const std::vector<std::string_view> views(args.begin(), args.end());
  const ws::saver_args::Start start = ws::saver_args::ParseSaverArgs(views);
  switch (start.mode) {
    case ws::saver_args::StartMode::Configure: {
      const auto owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(start.window));
      MessageBoxW(IsWindow(owner) ? owner : nullptr,
                  L"Watch Saver has no settings: it shows the four watches at the local time.",
                  kName, MB_OK | MB_ICONINFORMATION);
      return 0;
    }
    case ws::saver_args::StartMode::Preview:
      return RunPreview(start);
    case ws::saver_args::StartMode::Nothing:
      return 0;
    case ws::saver_args::StartMode::Saver:
      break;
  }
  return RunFullScreen(instance);
}
