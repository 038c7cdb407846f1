// Plays the part of the Screen Saver settings page for the end-to-end tests: makes a black
// window, starts the saver with "/p <HWND>" to fill it, and ends the window when told.
//   preview_host SCR X Y W H GO_FILE [child]
// With "child" the black box is a child window of a grey dialog-like window around it, as the
// settings' preview box is, and the dialog paints itself over its whole area, the box's
// included, ten times a second (as a busy settings page may).
// Prints "started <HWND>" once the saver runs, then "window inside: the saver's CLASS WxH child"
// for the first window inside the box (or "no window inside" after 15 s), waits (pumping its
// window's messages) until GO_FILE exists (at most 60 s), prints "running" or "ended early
// <status>", destroys the window and prints "ended <status>" when the saver has ended within 5 s,
// "still running" otherwise (and then stops it).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

HWND dialog = nullptr;  // with "child": the window around the box
ULONGLONG last_repaint = 0;

void Pump(DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (dialog && IsWindow(dialog) && GetTickCount64() - last_repaint >= 100) {
      last_repaint = GetTickCount64();
      RedrawWindow(dialog, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  } while (GetTickCount64() < until);
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && !(argc == 8 && std::string(argv[7]) == "child")) {
    std::fprintf(stderr, "usage: preview_host SCR X Y W H GO_FILE [child]\n");
    return 2;
  }
  const bool child = argc == 8;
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
  HWND box = nullptr;
  if (child) {
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"PreviewDialog";
    RegisterClassExW(&wc);
    // The dialog 40 px larger on every side; it does not clip its children, so that its
    // repaints cover the box.
    dialog = CreateWindowExW(0, L"PreviewDialog", L"Preview dialog", WS_POPUP | WS_VISIBLE, x - 40,
                             y - 40, w + 80, h + 80, nullptr, nullptr, instance, nullptr);
    box = CreateWindowExW(0, L"PreviewHost", L"Preview box", WS_CHILD | WS_VISIBLE, 40, 40, w, h,
                          dialog, nullptr, instance, nullptr);
  } else {
    box = CreateWindowExW(0, L"PreviewHost", L"Preview host", WS_POPUP | WS_VISIBLE, x, y, w, h,
                          nullptr, nullptr, instance, nullptr);
  }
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
  // The saver's own window inside the box: whose it is, its class and its size.
  HWND inside = nullptr;
  for (int waited = 0; waited < 15000 && !inside; waited += 100) {
    Pump(100);
    inside = GetWindow(box, GW_CHILD);
  }
  if (inside) {
    DWORD owner = 0;
    GetWindowThreadProcessId(inside, &owner);
    wchar_t name[64] = {};
    GetClassNameW(inside, name, 64);
    RECT r{};
    GetClientRect(inside, &r);
    char text[200];
    std::snprintf(text, sizeof text, "window inside: %s %ls %ldx%ld%s",
                  owner == pi.dwProcessId ? "the saver's" : "another's", name, r.right, r.bottom,
                  (GetWindowLongW(inside, GWL_STYLE) & WS_CHILD) ? " child" : "");
    Say(text);
  } else {
    Say("no window inside");
  }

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

  DestroyWindow(dialog ? dialog : box);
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
