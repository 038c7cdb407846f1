#include "platform/win32/full_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/local_clock.h"
#include "platform/win32/gdi.h"

namespace ws::platform::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"WatchSaverWindow";
constexpr wchar_t kPlayerClass[] = L"WatchSaverPlayer";
constexpr wchar_t kTitle[] = L"Watch Saver";
// Longest sleep of the loop when no timer is due sooner; while the display sleeps, when the
// loop only looks for display changes that the system does not tell of.
constexpr int kMaxWaitMs = 1000;
constexpr int kAsleepMaxWaitMs = 10'000;
// How often the loop looks for a display change that the system did not tell of.
constexpr uint64_t kDisplayLookMs = 10'000;
// The console display's state (off, on, dimmed), as power-setting notifications name it
// (GUID_CONSOLE_DISPLAY_STATE).
constexpr GUID kConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// Twips per pixel along one axis, from the screen's pixels per inch.
float TwipsPerPixel(int caps_index) {
  HDC screen = GetDC(nullptr);
  const int ppi = screen ? GetDeviceCaps(screen, caps_index) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  // Without a screen context or a positive answer, 96 pixels per inch are assumed, which gives
  // 1440 / 96 = 15 twips per pixel; 144 gives 10.
  return FullScreenPlatform::kTwipsPerInch / static_cast<float>(ppi > 0 ? ppi : 96);
}

int16_t ShiftState(WPARAM wparam) {
  int16_t s = 0;
  if (wparam & MK_SHIFT) s |= kShiftMask;
  if (wparam & MK_CONTROL) s |= kCtrlMask;
  // A mouse message's wparam has flags for Shift and Control but none for Alt, so Alt comes from
  // the key state, where a negative value means down.
  if (GetKeyState(VK_MENU) < 0) s |= kAltMask;
  return s;
}

int16_t KeyShiftState() {
  int16_t s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= kShiftMask;
  if (GetKeyState(VK_CONTROL) < 0) s |= kCtrlMask;
  if (GetKeyState(VK_MENU) < 0) s |= kAltMask;
  return s;
}

int16_t ButtonState(WPARAM wparam) {
  int16_t b = 0;
  if (wparam & MK_LBUTTON) b |= kButtonLeft;
  if (wparam & MK_RBUTTON) b |= kButtonRight;
  if (wparam & MK_MBUTTON) b |= kButtonMiddle;
  return b;
}

// COLORREF keeps red in the low byte, the reverse of the 0xRRGGBB taken here: 0xff8000 becomes
// 0x0080ff.
COLORREF ToColorRef(uint32_t rgb) {
  return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

}  // namespace

// Windows keep a raw pointer to their record, so each record lives in a unique_ptr: window_data_
// may grow and move its elements while the records stay put.
struct FullScreenPlatform::WindowData {
  FullScreenPlatform* platform;
  Role role;
};

FullScreenPlatform::FullScreenPlatform(HINSTANCE instance)
    : EventLoopPlatform(TwipsPerPixel(LOGPIXELSX) / kTwipsPerLayoutUnit, &NowMs),
      instance_(instance),
      twips_per_px_x_(TwipsPerPixel(LOGPIXELSX)),
      twips_per_px_y_(TwipsPerPixel(LOGPIXELSY)) {
  back_brush_ = CreateSolidBrush(ToColorRef(back_rgb_));

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(100));
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&wc)) ThrowLastError("RegisterClassEx (window)");
  wc.style = CS_OWNDC;
  wc.hIcon = nullptr;
  wc.lpszClassName = kPlayerClass;
  if (!RegisterClassExW(&wc)) ThrowLastError("RegisterClassEx (player)");

  // The primary monitor's rectangle: its top-left corner is the virtual screen's origin.
  display_ = DisplayShape::Now();
  primary_ = RECT{0, 0, display_.width, display_.height};
  // A tool window: neither in the taskbar nor among the windows Alt+Tab offers.
  window_ = Create(Role::Window, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                   primary_, nullptr);
  player_ =
      Create(Role::Player, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, RECT{0, 0, 0, 0}, window_);
  CoverOtherMonitors();
  NotePointerResting();
  // The display's power: while it is off, nothing is drawn.
  power_notify_ =
      RegisterPowerSettingNotification(window_, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void FullScreenPlatform::NotePointerResting() {
  // The pointer's resting place is where movement is measured from.
  POINT p{};
  if (GetCursorPos(&p)) {
    input_.SetPointerPosition(static_cast<float>(p.x - primary_.left),
                              static_cast<float>(p.y - primary_.top));
  }
}

FullScreenPlatform::~FullScreenPlatform() {
  if (power_notify_) UnregisterPowerSettingNotification(power_notify_);
  for (HWND m : monitors_) DestroyWindow(m);
  if (window_) DestroyWindow(window_);
  if (back_brush_) DeleteObject(back_brush_);
  if (child_back_brush_) DeleteObject(child_back_brush_);
}

HWND FullScreenPlatform::Create(Role role, DWORD style, DWORD ex_style, const RECT& r,
                                HWND parent) {
  // The record goes in first because CreateWindowExW sends WM_NCCREATE before it returns, and
  // WindowProc takes the record's address from that message.
  window_data_.push_back(std::make_unique<WindowData>(WindowData{this, role}));
  HWND hwnd = CreateWindowExW(ex_style, role == Role::Player ? kPlayerClass : kWindowClass, kTitle,
                              style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                              nullptr, instance_, window_data_.back().get());
  if (!hwnd) ThrowLastError("CreateWindowEx");
  return hwnd;
}

void FullScreenPlatform::CoverOtherMonitors() {
  for (HWND m : monitors_) DestroyWindow(m);
  monitors_.clear();
  std::erase_if(window_data_,
                [](const std::unique_ptr<WindowData>& d) { return d->role == Role::Monitor; });
  std::vector<RECT> others;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY)) {
          reinterpret_cast<std::vector<RECT>*>(list)->push_back(info.rcMonitor);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&others));
  for (const RECT& r : others) {
    monitors_.push_back(
        Create(Role::Monitor, WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, r, nullptr));
  }
  if (shown_) {
    for (HWND m : monitors_) ::ShowWindow(m, SW_SHOWNOACTIVATE);
  }
}

FullScreenPlatform::DisplayShape FullScreenPlatform::DisplayShape::Now() {
  return {GetSystemMetrics(SM_CXSCREEN),        GetSystemMetrics(SM_CYSCREEN),
          GetSystemMetrics(SM_XVIRTUALSCREEN),  GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
          GetSystemMetrics(SM_CMONITORS)};
}

bool FullScreenPlatform::DisplayShape::ChangedAtAGlance() const {
  return GetSystemMetrics(SM_CXVIRTUALSCREEN) != virtual_width ||
         GetSystemMetrics(SM_CYVIRTUALSCREEN) != virtual_height ||
         GetSystemMetrics(SM_CMONITORS) != monitors;
}

void FullScreenPlatform::FollowDisplay() {
  display_ = DisplayShape::Now();
  const RECT now{0, 0, display_.width, display_.height};
  primary_ = now;
  CoverOtherMonitors();
  // The saver window covers the primary monitor as it is now and, told to, lays itself out on
  // it; where the pointer rests now is no movement.
  // A maximised window is sized by the system, which may leave it as it was (Wine does): it is
  // restored, laid over the monitor, and maximised again.
  const bool zoomed = IsZoomed(window_);
  if (zoomed) ::ShowWindow(window_, SW_SHOWNOACTIVATE);
  SetWindowPos(window_, HWND_TOPMOST, now.left, now.top, now.right - now.left, now.bottom - now.top,
               SWP_NOACTIVATE);
  if (zoomed) ::ShowWindow(window_, SW_SHOWMAXIMIZED);
  if (events_) events_->Resize();
  InvalidateRect(window_, nullptr, FALSE);
  child_dirty_ = true;
  NotePointerResting();
}

// WM_NCCREATE stores the record in the window. Messages that come earlier, such as the
// WM_GETMINMAXINFO of a window being created, find no record and get the default handling, as does
// the final WM_NCDESTROY.
LRESULT CALLBACK FullScreenPlatform::WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* data = reinterpret_cast<WindowData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!data || msg == WM_NCDESTROY) return DefWindowProcW(hwnd, msg, wparam, lparam);
  FullScreenPlatform& self = *data->platform;
  // No exception may cross the system's frames: it waits for the loop, which rethrows it.
  try {
    return self.Handle(hwnd, data->role, msg, wparam, lparam);
  } catch (...) {
    if (!self.failure_) self.failure_ = std::current_exception();
    return 0;
  }
}

LRESULT FullScreenPlatform::Handle(HWND hwnd, Role role, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills every pixel
    case WM_PAINT:
      PaintWindow(hwnd, role);
      return 0;
    case WM_GETMINMAXINFO:
      if (role == Role::Window) {
        // Maximised, the window covers the primary monitor: no frame, no task bar.
        auto* mm = reinterpret_cast<MINMAXINFO*>(lparam);
        mm->ptMaxPosition = POINT{0, 0};
        mm->ptMaxSize = POINT{primary_.right - primary_.left, primary_.bottom - primary_.top};
        mm->ptMaxTrackSize = mm->ptMaxSize;
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      Pointer(hwnd, msg, wparam, lparam);
      return 0;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
      Pointer(hwnd, msg, wparam, lparam);
      return TRUE;
    case WM_ACTIVATEAPP:
      // Another program was activated (a notification, a program that starts itself, Alt+Tab):
      // keys go there now, unseen under the saver.
      if (role == Role::Window && !wparam && shown_ && events_) events_->Deactivate();
      break;
    case WM_DISPLAYCHANGE:
      // The screen's size or the set of monitors changed.
      if (role == Role::Window) FollowDisplay();
      break;
    case WM_TIMECHANGE:
      // The clock was set: the hands follow at the next tick, not at the next second.
      NoteClockChange();
      break;
    case WM_POWERBROADCAST:
      if (role != Role::Window) break;
      if (wparam == PBT_APMRESUMEAUTOMATIC || wparam == PBT_APMRESUMESUSPEND) {
        NoteClockChange();  // the clock went on while the machine slept
      } else if (wparam == PBT_POWERSETTINGCHANGE) {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lparam);
        if (setting && IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) &&
            setting->DataLength >= sizeof(DWORD)) {
          DWORD state = 0;
          std::memcpy(&state, setting->Data, sizeof state);
          SetDisplayAsleep(state == 0);  // 0 off, 1 on, 2 dimmed (still shown)
        }
      }
      return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The window's key preview: every key goes to its handler, whichever window has focus.
      input_.Key(static_cast<int16_t>(wparam & 0xffff), KeyShiftState());
      return 0;
    case WM_SYSCOMMAND:
      // No second saver over this one, no window menu.
      if ((wparam & 0xfff0) == SC_SCREENSAVE || (wparam & 0xfff0) == SC_KEYMENU) return 0;
      break;
    case WM_CLOSE:
      // Closed from outside (the system ending the session, say): end as EndSaver does.
      if (cursor_count_ < 0) ::ShowCursor(TRUE);
      EndProgram();
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

void FullScreenPlatform::Pointer(HWND from, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Positions arrive in the client pixels of the window under the pointer (the wheel's in
  // screen pixels); the router wants them in the saver window's.
  POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  if (msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL) {
    ScreenToClient(window_, &p);
  } else if (from != window_) {
    MapWindowPoints(from, window_, &p, 1);
  }
  const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
  switch (msg) {
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      input_.Wheel(x, y, ShiftState(GET_KEYSTATE_WPARAM(wparam)));
      break;
    case WM_XBUTTONDOWN:
      input_.PointerDown(x, y, 0, ShiftState(wparam));
      break;
    case WM_XBUTTONUP:
      input_.PointerUp(x, y, 0, ShiftState(wparam));
      break;
    case WM_MOUSEMOVE:
      input_.PointerMove(x, y, ButtonState(wparam), ShiftState(wparam));
      break;
    case WM_LBUTTONDOWN:
      input_.PointerDown(x, y, kButtonLeft, ShiftState(wparam));
      break;
    case WM_RBUTTONDOWN:
      input_.PointerDown(x, y, kButtonRight, ShiftState(wparam));
      break;
    case WM_MBUTTONDOWN:
      input_.PointerDown(x, y, kButtonMiddle, ShiftState(wparam));
      break;
    case WM_LBUTTONUP:
      input_.PointerUp(x, y, kButtonLeft, ShiftState(wparam));
      break;
    case WM_RBUTTONUP:
      input_.PointerUp(x, y, kButtonRight, ShiftState(wparam));
      break;
    case WM_MBUTTONUP:
      input_.PointerUp(x, y, kButtonMiddle, ShiftState(wparam));
      break;
    default:
      break;
  }
}

void FullScreenPlatform::PaintWindow(HWND hwnd, Role role) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (role == Role::Player && painted_) {
    const gfx::IntRect r{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
    ShowPixels(dc, image_.frame(), r, child_w_, child_h_, child_back_brush_);
  } else if (role == Role::Monitor) {
    FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  } else {
    FillRect(dc, &ps.rcPaint, back_brush_);
    // The player's window has no pixels yet: the next round draws them.
    if (role == Role::Player) child_dirty_ = true;
  }
  EndPaint(hwnd, &ps);
}

float FullScreenPlatform::ScreenWidthTwips() const {
  return static_cast<float>(primary_.right - primary_.left) * twips_per_px_x_;
}
float FullScreenPlatform::ScreenHeightTwips() const {
  return static_cast<float>(primary_.bottom - primary_.top) * twips_per_px_y_;
}

void FullScreenPlatform::SetWindowState(WindowState state) {
  // Applied when the window is shown: a hidden window keeps the size the load handler gives it.
  state_ = state;
}

void FullScreenPlatform::SetWindowWidth(float twips) {
  RECT r;
  GetWindowRect(window_, &r);
  const int w = TwipsToPixels(twips, twips_per_px_x_);
  SetWindowPos(window_, nullptr, 0, 0, w, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FullScreenPlatform::SetWindowHeight(float twips) {
  RECT r;
  GetWindowRect(window_, &r);
  const int h = TwipsToPixels(twips, twips_per_px_y_);
  SetWindowPos(window_, nullptr, 0, 0, r.right - r.left, h,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

float FullScreenPlatform::GetWindowWidth() const {
  RECT r;
  GetWindowRect(window_, &r);
  return static_cast<float>(r.right - r.left) * twips_per_px_x_;
}

float FullScreenPlatform::GetWindowHeight() const {
  RECT r;
  GetWindowRect(window_, &r);
  return static_cast<float>(r.bottom - r.top) * twips_per_px_y_;
}

void FullScreenPlatform::SetBackColor(uint32_t rgb) {
  back_rgb_ = rgb & 0xffffff;
  HBRUSH brush = CreateSolidBrush(ToColorRef(back_rgb_));
  // The old brush is deleted after the new one exists, so a throw here leaves back_brush_ usable
  // for painting.
  if (!brush) ThrowLastError("CreateSolidBrush");
  if (back_brush_) DeleteObject(back_brush_);
  back_brush_ = brush;
  InvalidateRect(window_, nullptr, FALSE);
}

void FullScreenPlatform::ShowWindow() {
  for (HWND m : monitors_) ::ShowWindow(m, SW_SHOWNOACTIVATE);
  ::ShowWindow(window_, state_ == WindowState::Maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(window_);
  SetFocus(window_);
  // Must come before Present, which does nothing while shown_ is false. With a child set and
  // sized, the first picture is thus sent here and does not wait for the loop.
  shown_ = true;
  child_dirty_ = true;
  UpdateWindow(window_);
  Present();
}

int FullScreenPlatform::ShowCursor(bool show) {
  // The system returns a display count, and the pointer is hidden while it is below zero: one hide
  // from 0 gives -1. The WM_CLOSE and WM_QUIT paths read the stored count to show the pointer
  // again.
  cursor_count_ = ::ShowCursor(show ? TRUE : FALSE);
  return cursor_count_;
}

void FullScreenPlatform::SetChildWindow(ChildWindow* child) {
  EventLoopPlatform::SetChildWindow(child);
  painted_ = false;
}

void FullScreenPlatform::SetChildBounds(int x, int y, int width, int height) {
  child_w_ = std::max(width, 0);
  child_h_ = std::max(height, 0);
  MoveWindow(player_, x, y, child_w_, child_h_, TRUE);
  input_.SetChildBounds(x, y, child_w_, child_h_);
  child_dirty_ = true;
}

void FullScreenPlatform::HandleNativeEvents() {
  // The wait before found the queue empty all the time it slept: nothing to look at.
  if (std::exchange(queue_empty_, false)) return;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      if (cursor_count_ < 0) ::ShowCursor(TRUE);
      EndProgram();
    }
    DispatchMessageW(&msg);
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }
}

void FullScreenPlatform::WaitForNative(std::optional<uint64_t> deadline_ms) {
  queue_empty_ = !WaitForMessages(deadline_ms, display_asleep() ? kAsleepMaxWaitMs : kMaxWaitMs);
  // Not every system tells of a display change (Wine does not): the loop looks for one itself,
  // every ten seconds, at three metrics (under Wine each read is a few calls to its server, each
  // a wakeup), and at all of them when one of those moved.
  const uint64_t now = NowMs();
  if (shown_ && now >= next_display_look_ms_) {
    next_display_look_ms_ = now + kDisplayLookMs;
    if (display_.ChangedAtAGlance() && !(DisplayShape::Now() == display_)) FollowDisplay();
  }
}

bool FullScreenPlatform::PresentPending() const {
  return shown_ && child_dirty_;
}

void FullScreenPlatform::EndProgram() {
  // ExitProcess does not unwind the stack, so destructors of live local objects are skipped and
  // buffered output is flushed here by hand.
  std::fflush(stdout);
  std::fflush(stderr);
  ExitProcess(0);
}

void FullScreenPlatform::Present() {
  if (!shown_ || !child_dirty_ || !child_ || child_w_ <= 0 || child_h_ <= 0) return;
  child_dirty_ = false;
  dirty_.clear();
  // The player's pixels hold only what it paints other than its background colour, where it
  // says so; the bands beside that are filled with the colour.
  const gfx::IntRect whole{0, 0, child_w_, child_h_};
  const std::optional<uint32_t> back = child_->BackgroundRgb();
  if (back && (!child_back_brush_ || *back != child_back_rgb_)) {
    if (child_back_brush_) DeleteObject(child_back_brush_);
    child_back_brush_ = CreateSolidBrush(ToColorRef(*back));
    child_back_rgb_ = *back;
  }
  const bool fresh = image_.Reserve(LentPart(whole, back, child_->PaintedArea()));
  gfx::FrameBuffer& fb = image_.frame();
  child_->Paint(fb, fresh, dirty_);
  // A new image is sent whole, the first time and after the player's window changed size.
  if (fresh || !painted_) dirty_.assign(1, whole);
  painted_ = true;
  if (dirty_.empty()) return;
  // The player's window has a device context of its own (CS_OWNDC), taken once: under Wine
  // each GetDC is a call to its server, a wakeup.
  if (!player_dc_) player_dc_ = GetDC(player_);
  for (const gfx::IntRect& r : dirty_)
    ShowPixels(player_dc_, fb, r, child_w_, child_h_, child_back_brush_);
}

}  // namespace ws::platform::win32
