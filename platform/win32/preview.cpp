#include "platform/win32/preview.h"

#include <algorithm>
#include <vector>

#include "platform/surface.h"
#include "platform/win32/gdi.h"

namespace ws::platform::win32 {
namespace {

// The loop looks at the box at least this often: no message tells this program of its end.
constexpr int kMaxWaitMs = 250;

}  // namespace

int RunPreview(HWND box, Hack& program) {
  if (!IsWindow(box)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    ThrowLastError("the preview window");
  }
  // The pictures go straight into the box's client area. A child window of this program inside
  // the box would be the usual way on Windows, but a window of another program cannot show a
  // child's drawing everywhere (Wine), and drawing into the box works on both. The box's owner
  // may paint it at any time: every change sends the whole picture, so that nothing it paints
  // stays longer than a frame; the box is small.
  int width = 0, height = 0;
  Surface image;  // the pictures, sent from where they are drawn
  std::vector<player::IntRect> dirty;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      DispatchMessageW(&msg);
    }
    if (!IsWindow(box)) return 0;
    RECT r{};
    GetClientRect(box, &r);
    const int w = std::max<int>(r.right, 1), h = std::max<int>(r.bottom, 1);
    if (w != width || h != height) {
      width = w;
      height = h;
      program.Reshape(width, height);
    }
    program.Advance(NowMs());
    dirty.clear();
    const bool fresh = image.Reserve(width, height);
    player::FrameBuffer& fb = image.frame();
    program.Draw(fb, fresh, dirty);
    if (!dirty.empty()) {
      if (HDC dc = GetDC(box)) {
        PutPixels(dc, fb, player::IntRect{0, 0, fb.width, fb.height}, width, height);
        ReleaseDC(box, dc);
      }
    }
    WaitForMessages(program.NextDeadline(), kMaxWaitMs);
  }
}

}  // namespace ws::platform::win32
