// Plays the part of the Screen Saver settings page for the end-to-end tests: makes a black
// window, starts the saver with "/p <HWND>" to fill it, and ends the window when told.
//   preview_host SCR X Y W H GO_FILE
// Prints "started <HWND>" once the saver runs, waits (pumping its window's messages) until
// GO_FILE exists (at most 60 s), prints "running" or "ended early <status>", destroys the
// window and prints "ended <status>" when the saver has ended within 5 s, "still running"
// otherwise (and then stops it).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Pump(DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (GetTickCount64() < until);
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: preview_host SCR X Y W H GO_FILE\n");
    return 2;
  }
  const std::string scr = argv[1];
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const int w = std::atoi(argv[4]), h = std::atoi(argv[5]);
  const std::string go = argv[6];

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = L"PreviewHost";
  RegisterClassExW(&wc);
  HWND box = CreateWindowExW(0, L"PreviewHost", L"Preview host", WS_POPUP | WS_VISIBLE, x, y, w, h,
                             nullptr, nullptr, instance, nullptr);
  if (!box) {
    std::fprintf(stderr, "preview_host: cannot make the window\n");
    return 2;
  }
  Pump(200);

  std::string line = "\"" + scr + "\" /p " + std::to_string(reinterpret_cast<uintptr_t>(box));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    std::fprintf(stderr, "preview_host: cannot start %s (error %lu)\n", scr.c_str(),
                 GetLastError());
    return 2;
  }
  Say("started " + std::to_string(reinterpret_cast<uintptr_t>(box)));

  DWORD status = 0;
  for (int waited = 0; waited < 60000 && GetFileAttributesA(go.c_str()) == INVALID_FILE_ATTRIBUTES;
       waited += 100) {
    Pump(100);
  }
  if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
    GetExitCodeProcess(pi.hProcess, &status);
    Say("ended early " + std::to_string(status));
    return 1;
  }
  Say("running");

  DestroyWindow(box);
  for (int waited = 0; waited < 5000; waited += 100) {
    Pump(100);
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
      GetExitCodeProcess(pi.hProcess, &status);
      Say("ended " + std::to_string(status));
      return 0;
    }
  }
  Say("still running");
  TerminateProcess(pi.hProcess, 1);
  return 1;
}
