#include "platform/win32/preview.h"

#include <algorithm>
#include <vector>

#include "platform/surface.h"
#include "platform/win32/gdi.h"

namespace ws::platform::win32 {
namespace {

constexpr wchar_t kPreviewClass[] = L"WatchSaverPreview";
// The loop looks at the box at least this often, should no message tell of its end.
constexpr int kMaxWaitMs = 250;

// What the preview window's procedure paints from: the last picture drawn.
struct Picture {
  Surface image;
  bool drawn = false;
  int width = 0, height = 0;
};

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  const auto* picture = reinterpret_cast<const Picture*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (picture && picture->drawn) {
        const gfx::IntRect r{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
        PutPixels(dc, picture->image.frame(), r, picture->width, picture->height);
      } else {
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      // The box went, and this window with it.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace

int RunPreview(HWND box, Hack& program) {
  if (!IsWindow(box)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    ThrowLastError("the preview window");
  }
  // A child window of this program's own inside the box, as large as the box's client area:
  // the system clips it, hides it with the box, and asks this program to paint it again
  // whenever the box's owner has painted over it. It is disabled: the box takes no input.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PreviewProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kPreviewClass;
  if (!RegisterClassExW(&wc)) ThrowLastError("RegisterClassEx (preview)");
  Picture picture;
  RECT r{};
  GetClientRect(box, &r);
  HWND window = CreateWindowExW(
      0, kPreviewClass, L"Watch Saver preview", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0,
      std::max<int>(r.right, 1), std::max<int>(r.bottom, 1), box, nullptr, wc.hInstance, &picture);
  if (!window) ThrowLastError("CreateWindowEx (preview)");

  std::vector<gfx::IntRect> dirty;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      DispatchMessageW(&msg);
    }
    if (!IsWindow(box) || !IsWindow(window)) return 0;
    GetClientRect(box, &r);
    const int w = std::max<int>(r.right, 1), h = std::max<int>(r.bottom, 1);
    if (w != picture.width || h != picture.height) {
      picture.width = w;
      picture.height = h;
      MoveWindow(window, 0, 0, w, h, FALSE);
      program.Reshape(w, h);
    }
    program.Advance(NowMs());
    dirty.clear();
    const bool fresh = picture.image.Reserve(w, h);
    gfx::FrameBuffer& fb = picture.image.frame();
    program.Draw(fb, fresh, dirty);
    if (fresh) dirty.assign(1, gfx::IntRect{0, 0, fb.width, fb.height});
    if (!dirty.empty()) {
      picture.drawn = true;
      if (HDC dc = GetDC(window)) {
        for (const gfx::IntRect& d : dirty) PutPixels(dc, fb, d, w, h);
        ReleaseDC(window, dc);
      }
    }
    WaitForMessages(program.NextDeadline(), kMaxWaitMs);
  }
}

}  // namespace ws::platform::win32
