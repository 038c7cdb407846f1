#include "platform/win32/preview.h"

#include <algorithm>
#include <vector>

#include "platform/win32/gdi.h"

namespace ws::platform::win32 {
namespace {

constexpr wchar_t kPreviewClass[] = L"WatchSaverPreview";
// The loop looks at the parent at least this often, in case no message tells it of its end.
constexpr int kMaxWaitMs = 250;

struct PreviewState {
  bool present_all = true;
  bool destroyed = false;
};

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<PreviewState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (state) {
    switch (msg) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        state->present_all = true;  // the loop draws it all
        return 0;
      }
      case WM_DESTROY:
        state->destroyed = true;
        return 0;
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

int RunPreview(HINSTANCE instance, HWND parent, Hack& program) {
  if (!IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    ThrowLastError("the preview window");
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = PreviewProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kPreviewClass;
  if (!RegisterClassExW(&wc)) ThrowLastError("RegisterClassEx (preview)");

  RECT box{};
  GetClientRect(parent, &box);
  PreviewState state;
  HWND view = CreateWindowExW(0, kPreviewClass, L"Watch Saver", WS_CHILD | WS_VISIBLE, 0, 0,
                              box.right, box.bottom, parent, nullptr, instance, &state);
  if (!view) ThrowLastError("CreateWindowEx (preview)");

  int width = std::max<int>(box.right, 1), height = std::max<int>(box.bottom, 1);
  program.Reshape(width, height);
  std::vector<player::IntRect> dirty;
  HDC dc = GetDC(view);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      DispatchMessageW(&msg);
    }
    if (state.destroyed || !IsWindow(parent)) return 0;
    // The view follows the box's size.
    GetClientRect(parent, &box);
    const int w = std::max<int>(box.right, 1), h = std::max<int>(box.bottom, 1);
    if (w != width || h != height) {
      width = w;
      height = h;
      MoveWindow(view, 0, 0, width, height, FALSE);
      program.Reshape(width, height);
      state.present_all = true;
    }
    program.Advance(NowMs());
    dirty.clear();
    const player::FrameBuffer& fb = program.Draw(dirty);
    if (state.present_all) dirty.assign(1, player::IntRect{0, 0, fb.width, fb.height});
    state.present_all = false;
    for (const player::IntRect& r : dirty) PutPixels(dc, fb, r, width, height);
    GdiFlush();
    WaitForMessages(program.NextDeadline(), kMaxWaitMs);
  }
}

}  // namespace ws::platform::win32
