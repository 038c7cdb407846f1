#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/local_clock.h"
#include "platform/pixel_convert.h"

namespace ws::platform {
namespace {

// Longest sleep of the idle loop: SDL's wait can miss a wake-up, and a timer-less loop must
// still come round to present.
constexpr int kMaxWaitMs = 250;

[[noreturn]] void Fail(const char* call) {
  throw SdlError(std::string(call) + " failed: " + SDL_GetError());
}

int16_t ShiftState(uint16_t mod) {
  int16_t s = 0;
  if (mod & KMOD_SHIFT) s |= kShiftMask;
  if (mod & KMOD_CTRL) s |= kCtrlMask;
  if (mod & KMOD_ALT) s |= kAltMask;
  return s;
}

int16_t ButtonCode(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return kButtonLeft;
    case SDL_BUTTON_RIGHT:
      return kButtonRight;
    case SDL_BUTTON_MIDDLE:
      return kButtonMiddle;
    default:
      return 0;
  }
}

int16_t ButtonState(uint32_t sdl_state) {
  int16_t b = 0;
  if (sdl_state & SDL_BUTTON_LMASK) b |= kButtonLeft;
  if (sdl_state & SDL_BUTTON_RMASK) b |= kButtonRight;
  if (sdl_state & SDL_BUTTON_MMASK) b |= kButtonMiddle;
  return b;
}

int TwipsToPixels(float twips) {
  return std::max(1, static_cast<int>(std::lround(twips / SdlPlatform::kTwipsPerPixel)));
}

}  // namespace

SdlPlatform::SdlPlatform() : input_(kTwipsPerPixel / kTwipsPerLayoutUnit) {
  // The window surface is drawn in software and uploaded by region; an accelerated
  // framebuffer would go through (software) OpenGL and cost far more.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "1");
  // The window is laid over everything by itself, as screen savers' windows are: a window
  // manager would otherwise frame it, move it or keep its panels above it.
  SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
  // The display may still power down while the saver runs.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) Fail("SDL_Init");

  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) Fail("SDL_GetDisplayBounds");
  screen_w_ = bounds.w;
  screen_h_ = bounds.h;

  // A borderless window over the whole primary screen. Desktop full-screen mode is not used:
  // without a window manager it comes up at 1 x 1.
  window_ = SDL_CreateWindow("Watch Saver", bounds.x, bounds.y, screen_w_, screen_h_,
                             SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                                 SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_HIDDEN);
  if (!window_) Fail("SDL_CreateWindow");
  SDL_StopTextInput();  // keys are keys: no input method composes text from them

  // The pointer's resting place is where movement is measured from.
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  input_.SetPointerPosition(static_cast<float>(gx - bounds.x), static_cast<float>(gy - bounds.y));
}

SdlPlatform::~SdlPlatform() {
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

float SdlPlatform::ScreenWidthTwips() const {
  return static_cast<float>(screen_w_) * kTwipsPerPixel;
}
float SdlPlatform::ScreenHeightTwips() const {
  return static_cast<float>(screen_h_) * kTwipsPerPixel;
}

void SdlPlatform::SetWindowState(WindowState state) {
  // The window already covers the screen; a window manager's maximise would keep panels
  // visible, so the state is recorded and the size stays the screen's.
  state_ = state;
}

void SdlPlatform::SetWindowWidth(float twips) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_SetWindowSize(window_, TwipsToPixels(twips), h);
  full_redraw_ = true;
}

void SdlPlatform::SetWindowHeight(float twips) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_SetWindowSize(window_, w, TwipsToPixels(twips));
  full_redraw_ = true;
}

float SdlPlatform::GetWindowWidth() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return static_cast<float>(w) * kTwipsPerPixel;
}

float SdlPlatform::GetWindowHeight() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return static_cast<float>(h) * kTwipsPerPixel;
}

void SdlPlatform::SetBackColor(uint32_t rgb) {
  back_rgb_ = rgb & 0xffffff;
  full_redraw_ = true;
}

void SdlPlatform::ShowWindow() {
  SDL_ShowWindow(window_);
  SDL_SetWindowPosition(window_, 0, 0);
  SDL_RaiseWindow(window_);
  // No window manager gives an override-redirect window the keyboard: take it, and hold it so
  // that every key comes here.
  SDL_SetWindowInputFocus(window_);
  SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
  shown_ = true;
  full_redraw_ = true;
  Present();
}

int SdlPlatform::ShowCursor(bool show) {
  cursor_count_ += show ? 1 : -1;
  SDL_ShowCursor(cursor_count_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return cursor_count_;
}

void SdlPlatform::SetChildWindow(ChildWindow* child) {
  child_ = child;
  input_.SetChild(child);
  child_dirty_ = true;
}

void SdlPlatform::SetChildBounds(int x, int y, int width, int height) {
  child_x_ = x;
  child_y_ = y;
  child_w_ = std::max(width, 0);
  child_h_ = std::max(height, 0);
  input_.SetChildBounds(x, y, child_w_, child_h_);
  full_redraw_ = true;
}

void SdlPlatform::InvalidateChild() {
  child_dirty_ = true;
}

void SdlPlatform::SetWindowEvents(WindowEvents* events) {
  input_.SetEvents(events);
}

void SdlPlatform::StartTimer(int interval_ms, std::function<void()> on_tick) {
  timers_.Add(SDL_GetTicks64(), interval_ms, std::move(on_tick));
}

void SdlPlatform::PostEvent(std::function<void()> event) {
  posted_.push_back(std::move(event));
}

void SdlPlatform::RunPosted() {
  // Only what was queued before this round; events posted by these handlers wait for the next.
  size_t n = posted_.size();
  while (n-- > 0 && !posted_.empty()) {
    std::function<void()> event = std::move(posted_.front());
    posted_.pop_front();
    event();
  }
}

void SdlPlatform::DoEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  timers_.RunDue(SDL_GetTicks64());
  RunPosted();
  Present();
}

int SdlPlatform::WaitBudgetMs() const {
  if (!posted_.empty() || (shown_ && (child_dirty_ || full_redraw_))) return 0;
  int budget = kMaxWaitMs;
  if (auto next = timers_.NextDeadline()) {
    const uint64_t now = SDL_GetTicks64();
    budget = *next <= now ? 0 : static_cast<int>(std::min<uint64_t>(*next - now, kMaxWaitMs));
  }
  return budget;
}

void SdlPlatform::RunEventLoop() {
  for (;;) {
    SDL_Event event;
    const int budget = WaitBudgetMs();
    if (budget > 0 && SDL_WaitEventTimeout(&event, budget)) HandleEvent(event);
    DoEvents();
  }
}

void SdlPlatform::EndProgram() {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

void SdlPlatform::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // SIGTERM or SIGINT, or a window manager closing the window
      if (cursor_count_ < 0) SDL_ShowCursor(SDL_ENABLE);
      EndProgram();
    case SDL_KEYDOWN:
      input_.Key(static_cast<int16_t>(event.key.keysym.scancode), ShiftState(event.key.keysym.mod));
      break;
    case SDL_MOUSEMOTION:
      input_.PointerMove(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
                         ButtonState(event.motion.state), ShiftState(SDL_GetModState()));
      break;
    case SDL_MOUSEBUTTONDOWN:
      input_.PointerDown(static_cast<float>(event.button.x), static_cast<float>(event.button.y),
                         ButtonCode(event.button.button), ShiftState(SDL_GetModState()));
      break;
    case SDL_MOUSEBUTTONUP:
      input_.PointerUp(static_cast<float>(event.button.x), static_cast<float>(event.button.y),
                       ButtonCode(event.button.button), ShiftState(SDL_GetModState()));
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_LEAVE:
          input_.PointerLeftWindow();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
          full_redraw_ = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void SdlPlatform::Present() {
  if (!shown_ || !window_) return;
  const bool full = full_redraw_;
  if (!full && !child_dirty_) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;  // the window is being resized; the next round draws it
  full_redraw_ = false;

  std::vector<SDL_Rect> update;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  const bool direct = surface->format->BytesPerPixel == 4;
  PixelMasks masks;
  if (direct) masks = {surface->format->Rmask, surface->format->Gmask, surface->format->Bmask};
  if (full) {
    SDL_FillRect(surface, nullptr,
                 SDL_MapRGB(surface->format, static_cast<uint8_t>(back_rgb_ >> 16),
                            static_cast<uint8_t>(back_rgb_ >> 8), static_cast<uint8_t>(back_rgb_)));
  }
  if (child_ && child_w_ > 0 && child_h_ > 0 && (full || child_dirty_)) {
    child_dirty_ = false;
    dirty_.clear();
    const player::FrameBuffer& fb = child_->Paint(dirty_);
    if (full) {
      dirty_.assign(1, player::IntRect{0, 0, fb.width, fb.height});
    }
    for (const player::IntRect& r : dirty_) {
      // Clip to the child's bounds, the buffer and the window.
      const int x0 = std::max({r.x0, 0, -child_x_});
      const int y0 = std::max({r.y0, 0, -child_y_});
      const int x1 = std::min({r.x1, fb.width, child_w_, surface->w - child_x_});
      const int y1 = std::min({r.y1, fb.height, child_h_, surface->h - child_y_});
      if (x1 <= x0 || y1 <= y0) continue;
      const player::IntRect clipped{x0, y0, x1, y1};
      if (direct) {
        CopyPixels(fb, clipped, static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                   surface->pitch / 4, child_x_, child_y_, masks, back_rgb_);
      } else {
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
            fb.pixels, fb.width, fb.height, 32, fb.stride * 4, SDL_PIXELFORMAT_ARGB8888);
        if (src) {
          SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
          SDL_Rect from{x0, y0, x1 - x0, y1 - y0};
          SDL_Rect to{child_x_ + x0, child_y_ + y0, x1 - x0, y1 - y0};
          SDL_BlitSurface(src, &from, surface, &to);
          SDL_FreeSurface(src);
        }
      }
      update.push_back(SDL_Rect{child_x_ + x0, child_y_ + y0, x1 - x0, y1 - y0});
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (full) {
    SDL_UpdateWindowSurface(window_);
  } else if (!update.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, update.data(), static_cast<int>(update.size()));
  }
}

TimeOfDay SdlPlatform::Time() {
  return LocalTimeOfDay();
}
CalendarDate SdlPlatform::Date() {
  return LocalDate();
}
float SdlPlatform::Timer() {
  return LocalTimer();
}

}  // namespace ws::platform
