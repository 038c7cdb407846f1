#include "platform/x11/full_screen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/dpms.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/key_codes.h"
#include "platform/local_clock.h"
#include "platform/surface.h"
#include "platform/x11/monitors.h"

namespace ws::platform::x11 {
namespace {

constexpr char kWindowTitle[] = "Watch Saver";
constexpr long kInputEvents = KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                              PointerMotionMask | EnterWindowMask | LeaveWindowMask;
constexpr int kGrabAttempts = 20;
constexpr useconds_t kGrabRetryUs = 50'000;
// How often the display's power is looked at (a round trip each time): awake, on a wakeup
// that comes anyway, at most once a minute; asleep, every quarter of a minute, the only
// wakeup then, for a display powered up again without input (input ends the saver).
constexpr uint64_t kPowerCheckAwakeMs = 60'000;
constexpr uint64_t kPowerCheckAsleepMs = 15'000;

// X's state bits and buttons, and what the window's handlers call them.
struct Bit {
  unsigned x;
  int16_t ours;
};
constexpr Bit kShiftBits[] = {
    {ShiftMask, kShiftMask}, {ControlMask, kCtrlMask}, {Mod1Mask, kAltMask}};
constexpr Bit kButtonBits[] = {
    {Button1Mask, kButtonLeft}, {Button3Mask, kButtonRight}, {Button2Mask, kButtonMiddle}};
constexpr Bit kButtons[] = {
    {Button1, kButtonLeft}, {Button3, kButtonRight}, {Button2, kButtonMiddle}};

int16_t Flags(unsigned state, std::span<const Bit> bits) {
  int16_t flags = 0;
  for (const Bit& b : bits) {
    if (state & b.x) flags = static_cast<int16_t>(flags | b.ours);
  }
  return flags;
}

int16_t ShiftState(unsigned state) {
  return Flags(state, kShiftBits);
}
int16_t ButtonState(unsigned state) {
  return Flags(state, kButtonBits);
}
// Buttons other than the three (back, forward) are presses with no button named.
int16_t ButtonCode(unsigned button) {
  for (const Bit& b : kButtons) {
    if (button == b.x) return b.ours;
  }
  return 0;
}

// The wheel's steps arrive as buttons 4 to 7, a press and a release each: the press is the
// step, which counts as a click.
bool IsWheel(unsigned button) {
  return button >= 4 && button <= 7;
}

// A window that lies over everything by itself, as screen savers' windows do: no window
// manager frames, moves or stacks it. Every window of the saver is made here.
Window CreateCoverWindow(Display* dpy, Window root, Visual* visual, int depth,
                         const gfx::IntRect& area, unsigned long background, long events) {
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = background;
  attrs.border_pixel = 0;
  attrs.colormap = XCreateColormap(dpy, root, visual, AllocNone);
  attrs.event_mask = events | ExposureMask | StructureNotifyMask;
  const Window w = XCreateWindow(
      dpy, root, area.x0, area.y0, static_cast<unsigned>(area.Width()),
      static_cast<unsigned>(area.Height()), 0, depth, InputOutput, visual,
      CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attrs);
  XStoreName(dpy, w, kWindowTitle);
  const std::string title = kWindowTitle;
  XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False),
                  XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  XClassHint hint{const_cast<char*>("watchsaver"), const_cast<char*>("Watchsaver")};
  XSetClassHint(dpy, w, &hint);
  // A compositor leaves a full-screen window alone instead of copying it every frame.
  const long bypass = 1;
  XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_BYPASS_COMPOSITOR", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&bypass), 1);
  return w;
}

Cursor MakeBlankCursor(Display* dpy, Window window) {
  const char bits[1] = {0};
  const Pixmap empty = XCreateBitmapFromData(dpy, window, bits, 1, 1);
  XColor black{};
  const Cursor c = XCreatePixmapCursor(dpy, empty, empty, &black, &black, 0, 0);
  XFreePixmap(dpy, empty);
  return c;
}

}  // namespace

FullScreenPlatform::FullScreenPlatform()
    : EventLoopPlatform(kTwipsPerPixel / kTwipsPerLayoutUnit, &MonotonicMs),
      conn_({SIGTERM, SIGINT}),
      dpy_(conn_.display()) {
  const int screen = conn_.screen();
  visual_ = DefaultVisual(dpy_, screen);
  if (visual_->c_class != TrueColor) {
    throw X11Error("the screen's default visual is not true colour");
  }
  // The saver window takes the primary monitor as its screen.
  monitor_watch_.emplace(dpy_, screen);
  monitors_ = QueryMonitors(dpy_, screen);
  window_x_ = monitors_.primary.x0;
  window_y_ = monitors_.primary.y0;
  screen_w_ = window_w_ = monitors_.primary.Width();
  screen_h_ = window_h_ = monitors_.primary.Height();
  depth_ = DefaultDepth(dpy_, screen);
  const gfx::PixelMasks masks{static_cast<uint32_t>(visual_->red_mask),
                              static_cast<uint32_t>(visual_->green_mask),
                              static_cast<uint32_t>(visual_->blue_mask)};
  const unsigned long background = gfx::PackRgb(back_rgb_, masks);
  window_ = CreateCoverWindow(dpy_, conn_.root(), visual_, depth_, monitors_.primary, background,
                              kInputEvents);
  CoverOtherMonitors(background);
  presenter_ = std::make_unique<Presenter>(dpy_, window_, visual_, depth_);
  int event_base = 0, error_base = 0;
  has_xfixes_ = XFixesQueryExtension(dpy_, &event_base, &error_base) == True;
  has_dpms_ = DPMSQueryExtension(dpy_, &event_base, &error_base) == True && DPMSCapable(dpy_);
  conn_.AlsoWaitFor(clock_watch_.fd());
  blank_cursor_ = MakeBlankCursor(dpy_, window_);

  NotePointerResting();
}

void FullScreenPlatform::NotePointerResting() {
  // The pointer's resting place is where movement is measured from.
  Window root_ret = 0, child_ret = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  if (XQueryPointer(dpy_, conn_.root(), &root_ret, &child_ret, &rx, &ry, &wx, &wy, &mask)) {
    input_.SetPointerPosition(static_cast<float>(rx - window_x_),
                              static_cast<float>(ry - window_y_));
  }
}

void FullScreenPlatform::CoverOtherMonitors(unsigned long background) {
  for (const gfx::IntRect& area : monitors_.others) {
    const Window w =
        CreateCoverWindow(dpy_, conn_.root(), visual_, depth_, area, background, kInputEvents);
    if (cursor_hidden_) XDefineCursor(dpy_, w, blank_cursor_);
    others_.push_back(w);
  }
}

void FullScreenPlatform::FollowMonitors() {
  MonitorLayout now = QueryMonitors(dpy_, conn_.screen());
  if (now == monitors_) return;
  monitors_ = std::move(now);
  // The saver window moves onto the primary monitor as it is now; the other monitors get new
  // windows of their own, below it.
  for (const Window w : others_) XDestroyWindow(dpy_, w);
  others_.clear();
  CoverOtherMonitors(presenter_->Pixel(back_rgb_));
  window_x_ = monitors_.primary.x0;
  window_y_ = monitors_.primary.y0;
  screen_w_ = window_w_ = monitors_.primary.Width();
  screen_h_ = window_h_ = monitors_.primary.Height();
  XMoveResizeWindow(dpy_, window_, window_x_, window_y_, static_cast<unsigned>(window_w_),
                    static_cast<unsigned>(window_h_));
  if (shown_) {
    for (const Window w : others_) XMapRaised(dpy_, w);
    XRaiseWindow(dpy_, window_);
  }
  full_redraw_ = true;
  // The window lays itself out for the new screen; where the pointer now rests, measured from
  // the window's new corner, is no movement.
  if (events_) events_->Resize();
  NotePointerResting();
}

FullScreenPlatform::~FullScreenPlatform() {
  presenter_.reset();
  XFreeCursor(dpy_, blank_cursor_);
  for (const Window w : others_) XDestroyWindow(dpy_, w);
  XDestroyWindow(dpy_, window_);
}

float FullScreenPlatform::ScreenWidthTwips() const {
  return static_cast<float>(screen_w_) * kTwipsPerPixel;
}
float FullScreenPlatform::ScreenHeightTwips() const {
  return static_cast<float>(screen_h_) * kTwipsPerPixel;
}

void FullScreenPlatform::SetWindowState(WindowState state) {
  // The window covers the screen already; a window manager's maximise would keep panels
  // visible, so the state is recorded and the size stays the screen's.
  state_ = state;
}

void FullScreenPlatform::SetWindowWidth(float twips) {
  window_w_ = TwipsToPixels(twips, kTwipsPerPixel);
  XResizeWindow(dpy_, window_, static_cast<unsigned>(window_w_), static_cast<unsigned>(window_h_));
  full_redraw_ = true;
}

void FullScreenPlatform::SetWindowHeight(float twips) {
  window_h_ = TwipsToPixels(twips, kTwipsPerPixel);
  XResizeWindow(dpy_, window_, static_cast<unsigned>(window_w_), static_cast<unsigned>(window_h_));
  full_redraw_ = true;
}

float FullScreenPlatform::GetWindowWidth() const {
  return static_cast<float>(window_w_) * kTwipsPerPixel;
}

float FullScreenPlatform::GetWindowHeight() const {
  return static_cast<float>(window_h_) * kTwipsPerPixel;
}

void FullScreenPlatform::SetBackColor(uint32_t rgb) {
  back_rgb_ = rgb & 0xffffff;
  XSetWindowBackground(dpy_, window_, presenter_->Pixel(back_rgb_));
  for (const Window w : others_) {
    XSetWindowBackground(dpy_, w, presenter_->Pixel(back_rgb_));
    if (shown_) XClearWindow(dpy_, w);
  }
  full_redraw_ = true;
}

void FullScreenPlatform::ShowWindow() {
  // Keyboard and pointer first: a saver that covered the screen without them would leave what
  // the user types going, unseen, to whatever holds them.
  TakeInput();
  if (child_ && child_w_ > 0 && child_h_ > 0)
    presenter_->Prepare(child_w_, child_h_,
                        LentPart(ChildArea(), child_->BackgroundRgb(), child_->PaintedArea()));
  // The other monitors first, so that the saver window lies over them where monitors overlap.
  for (const Window w : others_) XMapRaised(dpy_, w);
  XMapRaised(dpy_, window_);
  // The first frame is drawn while the server maps the window and paints its background.
  shown_ = true;
  full_redraw_ = true;
  Present();
  XSetInputFocus(dpy_, window_, RevertToParent, CurrentTime);
  conn_.Flush();
  // The first frame has touched only the image's pages that it drew: the others are backed
  // now, before the frames that come next need them.
  presenter_->ReadyImage();
}

void FullScreenPlatform::TakeInput() {
  // No window manager gives an override-redirect window the keyboard: the saver takes it, and
  // the pointer, on the root window, before its windows show, and holds them so that every
  // key and movement comes here (keys reported on the root window, the pointer over the
  // saver's windows on them). Another client may hold them for a moment (a menu that is
  // closing, say): they are asked for again for a while.
  const auto take = [](const std::function<int()>& grab) {
    for (int i = 0;; ++i) {
      if (grab() == GrabSuccess) return true;
      if (i + 1 == kGrabAttempts) return false;
      usleep(kGrabRetryUs);
    }
  };
  const Window root = conn_.root();
  const bool keyboard = take(
      [&] { return XGrabKeyboard(dpy_, root, False, GrabModeAsync, GrabModeAsync, CurrentTime); });
  const unsigned pointer_events =
      ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
  const bool pointer = keyboard && take([&] {
                         return XGrabPointer(dpy_, root, True, pointer_events, GrabModeAsync,
                                             GrabModeAsync, None, None, CurrentTime);
                       });
  if (keyboard && pointer) return;
  if (keyboard) XUngrabKeyboard(dpy_, CurrentTime);
  if (cursor_count_ < 0) ApplyCursor(false);
  conn_.Flush();
  throw X11Error(std::string("another program holds the ") + (keyboard ? "pointer" : "keyboard") +
                 ": the screen is left as it is, so that nothing typed goes to it unseen");
}

void FullScreenPlatform::ApplyCursor(bool hidden) {
  if (hidden == cursor_hidden_) return;
  cursor_hidden_ = hidden;
  // XFixes hides the pointer wherever it is; the window's blank cursor hides it where XFixes is
  // missing, and is the image that the server reports for the pointer over the window.
  if (has_xfixes_) {
    if (hidden) {
      XFixesHideCursor(dpy_, window_);
    } else {
      XFixesShowCursor(dpy_, window_);
    }
  }
  const auto define = [this, hidden](Window w) {
    if (hidden) {
      XDefineCursor(dpy_, w, blank_cursor_);
    } else {
      XUndefineCursor(dpy_, w);
    }
  };
  define(window_);
  for (const Window w : others_) define(w);
  conn_.Flush();
}

int FullScreenPlatform::ShowCursor(bool show) {
  cursor_count_ += show ? 1 : -1;
  ApplyCursor(cursor_count_ < 0);
  return cursor_count_;
}

void FullScreenPlatform::SetChildBounds(int x, int y, int width, int height) {
  child_x_ = x;
  child_y_ = y;
  child_w_ = std::max(width, 0);
  child_h_ = std::max(height, 0);
  input_.SetChildBounds(x, y, child_w_, child_h_);
  full_redraw_ = true;
}

void FullScreenPlatform::CheckConnection() {
  if (conn_.stop_requested()) {
    // Asked to end from outside (SIGTERM, Ctrl+C): as the program's own end, pointer shown.
    if (cursor_count_ < 0) ApplyCursor(false);
    EndProgram();
  }
  if (const std::optional<XErrorSeen> e = conn_.TakeError()) {
    char where[64];
    std::snprintf(where, sizeof where, " (request %u, resource 0x%lx)", e->request, e->resource);
    throw X11Error("X error: " + e->text + where);
  }
}

void FullScreenPlatform::HandleNativeEvents() {
  conn_.Drain([this](XEvent& event) { Handle(event); });
  CheckConnection();
  if (clock_watch_.Changed()) NoteClockChange();
  CheckDisplayPower();
}

void FullScreenPlatform::CheckDisplayPower() {
  if (!has_dpms_ || !shown_) return;
  const uint64_t now = now_ms_();
  if (now < next_power_check_ms_) return;
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  const bool asleep = DPMSInfo(dpy_, &level, &enabled) && enabled && level != DPMSModeOn;
  SetDisplayAsleep(asleep);
  next_power_check_ms_ = now + (asleep ? kPowerCheckAsleepMs : kPowerCheckAwakeMs);
}

std::optional<uint64_t> FullScreenPlatform::DisplayCheckDeadline() const {
  if (!has_dpms_) return std::nullopt;
  return next_power_check_ms_;
}

void FullScreenPlatform::WaitForNative(std::optional<uint64_t> deadline_ms) {
  conn_.Wait(deadline_ms);
}

bool FullScreenPlatform::PresentPending() const {
  return shown_ && (child_dirty_ || full_redraw_);
}

void FullScreenPlatform::EndProgram() {
  conn_.Flush();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

void FullScreenPlatform::Handle(XEvent& event) {
  if (monitor_watch_->Changed(event)) {
    FollowMonitors();
    return;
  }
  const auto px = [this](int root_x) { return static_cast<float>(root_x - window_x_); };
  const auto py = [this](int root_y) { return static_cast<float>(root_y - window_y_); };
  switch (event.type) {
    case KeyPress:
      // X numbers keys by the kernel's codes plus 8.
      input_.Key(event.xkey.keycode >= 8 ? KeyUsageOfKernelCode(event.xkey.keycode - 8) : 0,
                 ShiftState(event.xkey.state));
      break;
    case MotionNotify:
      input_.PointerMove(px(event.xmotion.x_root), py(event.xmotion.y_root),
                         ButtonState(event.xmotion.state), ShiftState(event.xmotion.state));
      break;
    case ButtonPress:
      if (IsWheel(event.xbutton.button)) {
        input_.Wheel(px(event.xbutton.x_root), py(event.xbutton.y_root),
                     ShiftState(event.xbutton.state));
        break;
      }
      input_.PointerDown(px(event.xbutton.x_root), py(event.xbutton.y_root),
                         ButtonCode(event.xbutton.button), ShiftState(event.xbutton.state));
      break;
    case ButtonRelease:
      if (IsWheel(event.xbutton.button)) break;
      input_.PointerUp(px(event.xbutton.x_root), py(event.xbutton.y_root),
                       ButtonCode(event.xbutton.button), ShiftState(event.xbutton.state));
      break;
    case EnterNotify:
      // The pointer is where X says it entered: a window appearing under a resting pointer
      // reports the place it already had, which the router drops.
      if (!IsOurs(event.xcrossing.window)) break;
      input_.PointerMove(px(event.xcrossing.x_root), py(event.xcrossing.y_root),
                         ButtonState(event.xcrossing.state), ShiftState(event.xcrossing.state));
      break;
    case LeaveNotify:
      if (event.xcrossing.window == window_ && event.xcrossing.mode == NotifyNormal) {
        input_.PointerLeftWindow();
      }
      break;
    // The others draw themselves. What happened before the last full present (the window's
    // own mapping and raising, say) that present has covered.
    case Expose:
      if (event.xexpose.window == window_ && event.xexpose.serial >= full_present_serial_)
        full_redraw_ = true;
      break;
    case ConfigureNotify:
      if (event.xconfigure.window == window_ && event.xconfigure.serial >= full_present_serial_)
        full_redraw_ = true;
      break;
    default:
      break;
  }
}

bool FullScreenPlatform::IsOurs(Window w) const {
  return w == window_ || std::find(others_.begin(), others_.end(), w) != others_.end();
}

void FullScreenPlatform::ClearAround(const gfx::IntRect& keep) {
  gfx::ForEachPartOutside({0, 0, window_w_, window_h_}, keep, [this](const gfx::IntRect& r) {
    XClearArea(dpy_, window_, r.x0, r.y0, static_cast<unsigned>(r.Width()),
               static_cast<unsigned>(r.Height()), False);
  });
}

void FullScreenPlatform::Present() {
  if (!shown_) return;
  const bool full = full_redraw_;
  if (!full && !child_dirty_) return;
  full_redraw_ = false;
  if (full) full_present_serial_ = NextRequest(dpy_);

  const bool has_child = child_ && child_w_ > 0 && child_h_ > 0;
  child_dirty_ = false;
  if (has_child) {
    dirty_.clear();
    bool fresh = false;
    // The player's pixels hold only what the child paints other than its background colour,
    // where it says so; the server fills in the rest.
    const std::optional<uint32_t> back = child_->BackgroundRgb();
    gfx::FrameBuffer& target =
        presenter_->Target(child_w_, child_h_, LentPart(ChildArea(), back, child_->PaintedArea()),
                           back.value_or(0), fresh);
    // A whole window's worth is the child's background filled in by the server and what the
    // child draws over it, where the child has one background colour; else all of its image.
    const std::optional<uint32_t> child_back = full ? back : std::nullopt;
    if (child_back) {
      child_->PaintOverBackground(target, dirty_);
    } else {
      child_->Paint(target, fresh, dirty_);
    }
    // What of the child lies in the window.
    const int cw = std::min(child_w_, window_w_ - child_x_);
    const int ch = std::min(child_h_, window_h_ - child_y_);
    if (full) {
      const gfx::IntRect shown{std::max(child_x_, 0), std::max(child_y_, 0),
                               std::max(child_x_ + cw, 0), std::max(child_y_ + ch, 0)};
      ClearAround(shown);
      if (child_back) {
        presenter_->Fill(shown.x0, shown.y0, shown.Width(), shown.Height(), *child_back);
      } else {
        dirty_.assign(1, gfx::IntRect{0, 0, child_w_, child_h_});
      }
    }
    // Parts of the child left of or above the window are clipped by the server.
    presenter_->Put(dirty_, child_x_, child_y_, cw, ch, back_rgb_);
  } else if (full) {
    ClearAround(gfx::IntRect{});
  }
  conn_.Flush();
}

}  // namespace ws::platform::x11
