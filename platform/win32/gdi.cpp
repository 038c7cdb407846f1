#include "platform/win32/gdi.h"

// After windows.h.
#include <mmsystem.h>

#include <algorithm>

namespace ws::platform::win32 {
namespace {

// Waits shorter than this need the system's timer at its finest.
constexpr DWORD kFineWaitMs = 100;

}  // namespace

void ThrowLastError(const char* call) {
  // Read first, because the calls below can change the thread's last error.
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (n > 0 && text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    reason.resize(static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), reason.data(), size, nullptr,
                        nullptr);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
      reason.pop_back();
    }
  }
  if (text) LocalFree(text);
  throw Win32Error(std::string(call) + " failed (error " + std::to_string(code) +
                   (reason.empty() ? ")" : ": " + reason + ")"));
}

uint64_t NowMs() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the remainder are scaled apart, so the full counter is not multiplied by
  // 1000 and overflow stays far off: 25,000,000 counts at 10,000,000 a second give 2000 + 500.
  return static_cast<uint64_t>(now.QuadPart / frequency * 1000 +
                               now.QuadPart % frequency * 1000 / frequency);
}

bool WaitForMessages(std::optional<uint64_t> deadline_ms, int max_ms) {
  DWORD wait = static_cast<DWORD>(std::max(max_ms, 0));
  if (deadline_ms) {
    const uint64_t now = NowMs();
    wait =
        *deadline_ms <= now ? 0 : static_cast<DWORD>(std::min<uint64_t>(*deadline_ms - now, wait));
  }
  if (wait == 0) return true;
  // The system's timer ticks every 15.6 ms unless some program asks for more: a wait for the
  // frame clock's next frame (40 ms) would end up to a tick late. Such short waits raise the
  // timer's rate to 1 ms for as long as they last; the long ones between the seconds of an idle
  // saver leave the system's timer, and its power use, alone.
  const bool fine = wait < kFineWaitMs;
  if (fine) timeBeginPeriod(1);
  // MWMO_INPUTAVAILABLE: also wake for input that is queued but was seen by a peek already.
  const DWORD woke =
      MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (fine) timeEndPeriod(1);
  return woke != WAIT_TIMEOUT;
}

gfx::IntRect ClipToTarget(const gfx::FrameBuffer& fb, gfx::IntRect r, int target_w, int target_h) {
  return gfx::Intersect(r, gfx::Intersect(gfx::Bounds(fb), {0, 0, target_w, target_h}));
}

void PutPixels(HDC dc, const gfx::FrameBuffer& fb, gfx::IntRect r, int target_w, int target_h) {
  r = ClipToTarget(fb, r, target_w, target_h);
  if (r.Empty() || !fb.pixels) return;
  // A top-down bitmap that starts at the rectangle's first row and is as high as the
  // rectangle: its rows are the frame's rows, so GDI reads them where they lie.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = fb.stride;
  info.bmiHeader.biHeight = -r.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const uint32_t* first_row =
      fb.pixels + static_cast<size_t>(r.y0 - fb.y0) * static_cast<size_t>(fb.stride);
  SetDIBitsToDevice(dc, r.x0, r.y0, static_cast<DWORD>(r.Width()), static_cast<DWORD>(r.Height()),
                    r.x0 - fb.x0, 0, 0, static_cast<UINT>(r.Height()), first_row, &info,
                    DIB_RGB_COLORS);
}

void ShowPixels(HDC dc, const gfx::FrameBuffer& fb, const gfx::IntRect& r, int target_w,
                int target_h, HBRUSH beyond) {
  PutPixels(dc, fb, r, target_w, target_h);
  if (!beyond) return;
  const gfx::IntRect in_target = gfx::Intersect(r, {0, 0, target_w, target_h});
  gfx::ForEachPartOutside(in_target, gfx::Bounds(fb), [&](const gfx::IntRect& part) {
    const RECT rc{part.x0, part.y0, part.x1, part.y1};
    FillRect(dc, &rc, beyond);
  });
}

}  // namespace ws::platform::win32
