#include "platform/wayland/full_screen.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/key_codes.h"
#include "xdg-shell-client-protocol.h"

namespace ws::platform::wayland {
namespace {

constexpr char kTitle[] = "Watch Saver";
constexpr char kAppId[] = "watchsaver";
// A frame the compositor has not shown for this long says that it shows nothing now.
constexpr uint64_t kUnshownMs = 2000;
// A frame is followed by the compositor's word that it showed it (each a wakeup) while frames
// come close together, and otherwise once in this long, to hear whether it still shows any.
constexpr uint64_t kAnimatingMs = 200;
constexpr uint64_t kShownCheckMs = 10'000;
// How long the first configure of the windows may take.
constexpr uint64_t kConfigureMs = 5000;

int16_t ButtonCode(uint32_t button) {
  switch (button) {
    case BTN_LEFT:
      return kButtonLeft;
    case BTN_RIGHT:
      return kButtonRight;
    case BTN_MIDDLE:
      return kButtonMiddle;
    default:
      return 0;  // back, forward and the rest: a press with no button named
  }
}

// The modifiers as the compositor's keymap numbers them (the usual one: Shift, Lock, Control,
// Mod1 = Alt).
int16_t ShiftState(uint32_t depressed) {
  int16_t s = 0;
  if (depressed & 1u) s |= kShiftMask;
  if (depressed & 4u) s |= kCtrlMask;
  if (depressed & 8u) s |= kAltMask;
  return s;
}

void Fill(uint32_t* pixels, size_t count, uint32_t rgb) {
  std::fill(pixels, pixels + count, 0xff000000u | rgb);
}

}  // namespace

// The compositor's events, each a static function of the listeners' shape.
struct WaylandEvents {
  using P = FullScreenPlatform;
  static P& Of(void* data) { return *static_cast<P*>(data); }
  static P::Cover& CoverOf(void* data) { return *static_cast<P::Cover*>(data); }

  // --- the windows ---
  static void ShellConfigure(void* data, xdg_surface* s, uint32_t serial) {
    P::Cover& c = CoverOf(data);
    xdg_surface_ack_configure(s, serial);
    const Connection::Output* o = c.platform->conn_.output(c.output_name);
    c.scale = o ? o->scale : 1;
    const int w = c.asked_w > 0 ? c.asked_w * c.scale : (o ? o->width : 0);
    const int h = c.asked_h > 0 ? c.asked_h * c.scale : (o ? o->height : 0);
    if (w != c.width || h != c.height) {
      c.width = w;
      c.height = h;
      c.drawn = false;
      if (c.output_name == c.platform->primary_output_) c.platform->full_redraw_ = true;
    }
    wl_surface_set_buffer_scale(c.surface, c.scale);
    c.configured = true;
  }
  static void ToplevelConfigure(void* data, xdg_toplevel*, int32_t w, int32_t h, wl_array*) {
    CoverOf(data).asked_w = w;
    CoverOf(data).asked_h = h;
  }
  static void ToplevelClose(void* data, xdg_toplevel*) {
    // The compositor asks the saver to go: it ends as it does on any other sign of life.
    P& p = *CoverOf(data).platform;
    if (p.events_) p.events_->Deactivate();
    p.EndProgram();
  }
  static void BufferRelease(void* data, wl_buffer*) { static_cast<P::Buffer*>(data)->busy = false; }
  static void FrameDone(void* data, wl_callback* cb, uint32_t) {
    P::Cover& c = CoverOf(data);
    wl_callback_destroy(cb);
    c.frame = nullptr;
    c.platform->SetDisplayAsleep(false);  // shown: awake, if it was not
  }

  // --- the pointer ---
  static void Enter(void* data, wl_pointer*, uint32_t serial, wl_surface* s, wl_fixed_t x,
                    wl_fixed_t y) {
    P& p = Of(data);
    p.pointer_serial_ = serial;
    p.pointer_surface_ = s;
    p.HideCursorOver(serial);
    const auto [wx, wy] = p.WindowPixels(s, wl_fixed_to_double(x), wl_fixed_to_double(y));
    p.pointer_x_ = wx, p.pointer_y_ = wy;
    if (!p.pointer_placed_) {
      // Where the pointer rests as the saver appears is no movement.
      p.pointer_placed_ = true;
      p.input_.SetPointerPosition(wx, wy);
      return;
    }
    p.input_.PointerMove(wx, wy, p.buttons_, p.shift_);
  }
  static void Leave(void* data, wl_pointer*, uint32_t, wl_surface* s) {
    P& p = Of(data);
    if (p.pointer_surface_ == s) p.pointer_surface_ = nullptr;
    const P::Cover* c = p.primary();
    if (c && s == c->surface) p.input_.PointerLeftWindow();
  }
  static void Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    P& p = Of(data);
    const auto [wx, wy] =
        p.WindowPixels(p.pointer_surface_, wl_fixed_to_double(x), wl_fixed_to_double(y));
    p.pointer_x_ = wx, p.pointer_y_ = wy;
    p.input_.PointerMove(wx, wy, p.buttons_, p.shift_);
  }
  static void Button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    P& p = Of(data);
    const int16_t code = ButtonCode(button);
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
      p.buttons_ = static_cast<int16_t>(p.buttons_ | code);
      p.input_.PointerDown(p.pointer_x_, p.pointer_y_, code, p.shift_);
    } else {
      p.buttons_ = static_cast<int16_t>(p.buttons_ & ~code);
      p.input_.PointerUp(p.pointer_x_, p.pointer_y_, code, p.shift_);
    }
  }
  static void Axis(void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t value) {
    // A step of the wheel, either way: a click.
    P& p = Of(data);
    if (value != 0) p.input_.Wheel(p.pointer_x_, p.pointer_y_, p.shift_);
  }
  static void Frame(void*, wl_pointer*) {}
  static void AxisSource(void*, wl_pointer*, uint32_t) {}
  static void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
  static void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

  // --- the keyboard ---
  static void Keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
    close(fd);  // keys count by their place on the keyboard: no keymap is read
  }
  static void KeyEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
  static void KeyLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
  static void Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    P& p = Of(data);
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) p.input_.Key(KeyUsageOfKernelCode(key), p.shift_);
  }
  static void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t, uint32_t,
                        uint32_t) {
    Of(data).shift_ = ShiftState(depressed);
  }
  static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
};

namespace {

constexpr xdg_surface_listener kShellSurfaceListener = {WaylandEvents::ShellConfigure};
// The shell is bound at version 1 and the seat at 5: the events of later versions never come.
constexpr xdg_toplevel_listener kToplevelListener = {
    WaylandEvents::ToplevelConfigure, WaylandEvents::ToplevelClose, nullptr, nullptr};
constexpr wl_buffer_listener kBufferListener = {WaylandEvents::BufferRelease};
constexpr wl_callback_listener kFrameListener = {WaylandEvents::FrameDone};
constexpr wl_pointer_listener kPointerListener = {
    WaylandEvents::Enter,        WaylandEvents::Leave,
    WaylandEvents::Motion,       WaylandEvents::Button,
    WaylandEvents::Axis,         WaylandEvents::Frame,
    WaylandEvents::AxisSource,   WaylandEvents::AxisStop,
    WaylandEvents::AxisDiscrete, nullptr};
constexpr wl_keyboard_listener kKeyboardListener = {
    WaylandEvents::Keymap, WaylandEvents::KeyEnter,  WaylandEvents::KeyLeave,
    WaylandEvents::Key,    WaylandEvents::Modifiers, WaylandEvents::RepeatInfo};

}  // namespace

FullScreenPlatform::FullScreenPlatform()
    : EventLoopPlatform(kTwipsPerPixel / kTwipsPerLayoutUnit, &MonotonicMs),
      conn_({SIGTERM, SIGINT}, Connection::Listener{[this] { outputs_changed_ = true; },
                                                    [this](uint32_t caps) { FollowSeat(caps); }}) {
  conn_.Roundtrip();  // the outputs' descriptions and the seat's devices, for the members here
  ReadOutputs();
  if (primary_output_ == 0) throw WaylandError("the compositor has no output to show the saver on");
  window_w_ = screen_w_;
  window_h_ = screen_h_;
  outputs_changed_ = false;
  conn_.AlsoWaitFor(clock_watch_.fd());
}

FullScreenPlatform::~FullScreenPlatform() {
  for (auto& c : covers_) DestroyCover(*c);
  if (pointer_) wl_pointer_destroy(pointer_);
  if (keyboard_) wl_keyboard_destroy(keyboard_);
}

void FullScreenPlatform::ReadOutputs() {
  const std::vector<const Connection::Output*> outputs = conn_.outputs();
  // The first the compositor announced, as X11's primary monitor is the saver's screen there.
  const Connection::Output* first = outputs.empty() ? nullptr : outputs.front();
  primary_output_ = first ? first->name : 0;
  screen_w_ = first ? first->width : 0;
  screen_h_ = first ? first->height : 0;
}

FullScreenPlatform::Cover* FullScreenPlatform::primary() const {
  for (const auto& c : covers_)
    if (c->output_name == primary_output_) return c.get();
  return nullptr;
}

std::unique_ptr<FullScreenPlatform::Cover> FullScreenPlatform::MakeCover(
    const Connection::Output& output) {
  auto c = std::make_unique<Cover>();
  c->platform = this;
  c->output_name = output.name;
  c->scale = output.scale;
  c->surface = wl_compositor_create_surface(conn_.compositor());
  c->shell_surface = xdg_wm_base_get_xdg_surface(conn_.shell(), c->surface);
  xdg_surface_add_listener(c->shell_surface, &kShellSurfaceListener, c.get());
  c->toplevel = xdg_surface_get_toplevel(c->shell_surface);
  xdg_toplevel_add_listener(c->toplevel, &kToplevelListener, c.get());
  xdg_toplevel_set_title(c->toplevel, kTitle);
  xdg_toplevel_set_app_id(c->toplevel, kAppId);
  xdg_toplevel_set_fullscreen(c->toplevel, output.output);
  wl_surface_commit(c->surface);  // no buffer yet: the compositor answers with a configure
  return c;
}

void FullScreenPlatform::DestroyBuffer(Buffer& b) {
  if (b.buffer) wl_buffer_destroy(b.buffer);
  if (b.pixels) munmap(b.pixels, b.bytes);
  b = Buffer{};
}

void FullScreenPlatform::DestroyCover(Cover& c) {
  for (Buffer& b : c.buffers) DestroyBuffer(b);
  if (c.frame) wl_callback_destroy(c.frame);
  if (c.toplevel) xdg_toplevel_destroy(c.toplevel);
  if (c.shell_surface) xdg_surface_destroy(c.shell_surface);
  if (c.surface) wl_surface_destroy(c.surface);
  if (pointer_surface_ == c.surface) pointer_surface_ = nullptr;
  c = Cover{};
}

bool FullScreenPlatform::Reserve(Buffer& b, int width, int height) {
  if (b.buffer && b.width == width && b.height == height) return true;
  DestroyBuffer(b);
  if (width <= 0 || height <= 0) return false;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  const int fd = memfd_create("watchsaver", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    if (fd >= 0) close(fd);
    throw WaylandError("cannot make a buffer of " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels in shared memory");
  }
  void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (at == MAP_FAILED) {
    close(fd);
    throw WaylandError("cannot map a buffer of shared memory");
  }
  wl_shm_pool* pool = wl_shm_create_pool(conn_.shm(), fd, static_cast<int32_t>(bytes));
  b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  close(fd);
  wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
  b.pixels = static_cast<uint32_t*>(at);
  b.width = width;
  b.height = height;
  b.bytes = bytes;
  b.busy = false;
  return true;
}

std::pair<float, float> FullScreenPlatform::WindowPixels(wl_surface* surface, double sx,
                                                         double sy) const {
  const Cover* c = nullptr;
  for (const auto& k : covers_)
    if (k->surface == surface) c = k.get();
  if (!c) return {-1e6f, -1e6f};  // nowhere near the window: any move from there counts
  const Cover* p = primary();
  double x = sx * c->scale, y = sy * c->scale;
  if (c != p && p) {
    // Another output: measured from the saver window's corner, through the compositor's space.
    const Connection::Output* mine = conn_.output(c->output_name);
    const Connection::Output* theirs = conn_.output(p->output_name);
    if (mine && theirs) {
      x += static_cast<double>(mine->x - theirs->x) * p->scale;
      y += static_cast<double>(mine->y - theirs->y) * p->scale;
    }
  }
  return {static_cast<float>(x), static_cast<float>(y)};
}

// --- screen and window -------------------------------------------------------------------------

float FullScreenPlatform::ScreenWidthTwips() const {
  return static_cast<float>(screen_w_) * kTwipsPerPixel;
}
float FullScreenPlatform::ScreenHeightTwips() const {
  return static_cast<float>(screen_h_) * kTwipsPerPixel;
}
void FullScreenPlatform::SetWindowWidth(float twips) {
  // The window covers its output whatever it is told; the size is what the layout reads back.
  window_w_ = TwipsToPixels(twips, kTwipsPerPixel);
  full_redraw_ = true;
}
void FullScreenPlatform::SetWindowHeight(float twips) {
  window_h_ = TwipsToPixels(twips, kTwipsPerPixel);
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
  full_redraw_ = true;
  for (auto& c : covers_) c->drawn = false;
}

void FullScreenPlatform::SetChildBounds(int x, int y, int width, int height) {
  child_x_ = x;
  child_y_ = y;
  child_w_ = std::max(width, 0);
  child_h_ = std::max(height, 0);
  input_.SetChildBounds(x, y, child_w_, child_h_);
  full_redraw_ = true;
}

int FullScreenPlatform::ShowCursor(bool show) {
  cursor_count_ += show ? 1 : -1;
  // Hidden over the saver's surfaces from the next time the pointer enters one (and now, if it
  // is over one). Shown again only as the program ends, when the compositor gives the pointer
  // its own image back.
  if (cursor_count_ < 0 && pointer_ && pointer_surface_) HideCursorOver(pointer_serial_);
  return cursor_count_;
}

void FullScreenPlatform::HideCursorOver(uint32_t serial) {
  if (cursor_count_ < 0 && pointer_) wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0);
}

void FullScreenPlatform::ShowWindow() {
  for (const Connection::Output* o : conn_.outputs()) covers_.push_back(MakeCover(*o));
  // Nothing may be drawn before the compositor has said each window's size.
  const uint64_t limit = MonotonicMs() + kConfigureMs;
  for (;;) {
    conn_.Roundtrip();
    const bool all = std::all_of(covers_.begin(), covers_.end(),
                                 [](const std::unique_ptr<Cover>& c) { return c->configured; });
    if (all) break;
    if (MonotonicMs() > limit) throw WaylandError("the compositor did not lay out the saver");
  }
  shown_ = true;
  full_redraw_ = true;
  Present();
  conn_.Flush();
}

void FullScreenPlatform::EndProgram() {
  conn_.Flush();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(0);
}

// --- the seat ----------------------------------------------------------------------------------

void FullScreenPlatform::FollowSeat(uint32_t capabilities) {
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  if (pointer && !pointer_) {
    pointer_ = wl_seat_get_pointer(conn_.seat());
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
  } else if (!pointer && pointer_) {
    wl_pointer_release(pointer_);
    pointer_ = nullptr;
    pointer_surface_ = nullptr;
  }
  if (keyboard && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(conn_.seat());
    wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
  } else if (!keyboard && keyboard_) {
    wl_keyboard_release(keyboard_);
    keyboard_ = nullptr;
  }
}

// --- the loop ----------------------------------------------------------------------------------

void FullScreenPlatform::HandleNativeEvents() {
  if (conn_.stop_requested()) {
    if (events_) events_->Deactivate();
    EndProgram();
  }
  conn_.Dispatch();
  if (outputs_changed_) FollowOutputs();
  if (clock_watch_.Changed()) NoteClockChange();
  // A frame the compositor has not shown for a while: it shows nothing now.
  const Cover* c = primary();
  if (c && c->frame && MonotonicMs() - c->frame_asked_ms > kUnshownMs) SetDisplayAsleep(true);
}

void FullScreenPlatform::WaitForNative(std::optional<uint64_t> deadline_ms) {
  conn_.Wait(deadline_ms);
}

void FullScreenPlatform::FollowOutputs() {
  outputs_changed_ = false;
  ReadOutputs();
  const std::vector<const Connection::Output*> outputs = conn_.outputs();
  // Covers whose outputs have gone go too; each new output gets one.
  std::erase_if(covers_, [&](std::unique_ptr<Cover>& c) {
    const bool kept = std::any_of(outputs.begin(), outputs.end(), [&](const Connection::Output* o) {
      return o->name == c->output_name;
    });
    if (!kept) DestroyCover(*c);
    return !kept;
  });
  if (shown_) {
    for (const Connection::Output* o : outputs) {
      const bool covered = std::any_of(covers_.begin(), covers_.end(),
                                       [&](const auto& c) { return c->output_name == o->name; });
      if (!covered) covers_.push_back(MakeCover(*o));
    }
  }
  if (primary_output_ == 0) return;  // no output at all: nothing to show until one comes
  window_w_ = screen_w_;
  window_h_ = screen_h_;
  full_redraw_ = true;
  for (auto& c : covers_) c->drawn = false;
  // The window lays itself out for the new screen; the pointer's place there is its resting one.
  pointer_placed_ = false;
  if (events_) events_->Resize();
}

bool FullScreenPlatform::PresentPending() const {
  if (!shown_) return false;
  for (const auto& c : covers_) {
    if (!c->configured) continue;
    const bool is_primary = c->output_name == primary_output_;
    if (!is_primary && !c->drawn) return true;
    if (is_primary && (child_dirty_ || full_redraw_ || !c->drawn) && !c->frame &&
        NextBuffer(*c) >= 0)
      return true;
  }
  return false;
}

void FullScreenPlatform::Present() {
  if (!shown_) return;
  for (auto& c : covers_) {
    if (!c->configured || c->width <= 0 || c->height <= 0) continue;
    if (c->output_name == primary_output_) {
      if (child_dirty_ || full_redraw_ || !c->drawn) PresentPrimary(*c);
    } else if (!c->drawn) {
      PresentPlain(*c);
    }
  }
  conn_.Flush();
}

void FullScreenPlatform::PresentPlain(Cover& c) {
  if (!Reserve(c.buffers[0], c.width, c.height) || c.buffers[0].busy) return;
  Fill(c.buffers[0].pixels, c.buffers[0].bytes / 4, back_rgb_);
  Commit(c, 0, {gfx::IntRect{0, 0, c.width, c.height}});
  c.drawn = true;
}

int FullScreenPlatform::NextBuffer(const Cover& c) {
  // The buffer committed last, once the compositor has let go of it, holds the last frame whole:
  // the next is drawn over it. The other one is made only while the compositor still reads it.
  if (c.last >= 0) {
    const Buffer& last = c.buffers[c.last];
    if (!last.busy && last.width == c.width && last.height == c.height) return c.last;
  }
  const int other = (c.last + 1) % 2;
  return c.buffers[other].busy ? -1 : other;
}

bool FullScreenPlatform::PresentPrimary(Cover& c) {
  // One frame at a time, into a buffer the compositor is not reading.
  if (c.frame) return false;
  const int index = NextBuffer(c);
  if (index < 0) return false;
  Buffer& b = c.buffers[index];
  const bool made = b.buffer == nullptr || b.width != c.width || b.height != c.height;
  if (!Reserve(b, c.width, c.height)) return false;
  const Buffer* a = c.last >= 0 ? &c.buffers[c.last] : nullptr;
  const bool again = index == c.last;  // the last frame's buffer, drawn over
  const bool full =
      full_redraw_ || !c.drawn || made || !a || a->width != b.width || a->height != b.height;
  if (again) {
    // It holds the last frame: only what changed since is drawn.
  } else if (!full && other_stale_) {
    std::memcpy(b.pixels, a->pixels, b.bytes);
  } else if (!full) {
    // The other buffer has the last frame; this one lacks what that frame changed.
    for (const gfx::IntRect& r : last_dirty_) {
      for (int y = r.y0; y < r.y1; ++y) {
        const size_t at =
            static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(r.x0);
        std::memcpy(b.pixels + at, a->pixels + at, static_cast<size_t>(r.Width()) * 4);
      }
    }
  }
  dirty_.clear();
  child_dirty_ = false;
  const gfx::IntRect window{0, 0, b.width, b.height};
  const gfx::IntRect child_area =
      gfx::Intersect({child_x_, child_y_, child_x_ + child_w_, child_y_ + child_h_}, window);
  if (full) Fill(b.pixels, b.bytes / 4, back_rgb_);
  if (child_ && !child_area.Empty()) {
    // The player draws into the buffer where its window lies, as much of it as the output has.
    gfx::FrameBuffer target{b.pixels + static_cast<size_t>(child_area.y0) * b.width + child_area.x0,
                            child_area.Width(), child_area.Height(), b.width};
    std::vector<gfx::IntRect> drawn;
    if (full) {
      const std::optional<uint32_t> child_back = child_->BackgroundRgb();
      if (child_back) {
        for (int y = child_area.y0; y < child_area.y1; ++y)
          Fill(b.pixels + static_cast<size_t>(y) * b.width + child_area.x0,
               static_cast<size_t>(child_area.Width()), *child_back);
        child_->PaintOverBackground(target, drawn);
      } else {
        child_->Paint(target, true, drawn);
      }
    } else {
      child_->Paint(target, false, drawn);
    }
    for (const gfx::IntRect& r : drawn) {
      const gfx::IntRect w = gfx::Intersect(
          {r.x0 + child_area.x0, r.y0 + child_area.y0, r.x1 + child_area.x0, r.y1 + child_area.y0},
          child_area);
      if (!w.Empty()) dirty_.push_back(w);
    }
  }
  if (full) dirty_.assign(1, window);
  full_redraw_ = false;
  c.drawn = true;
  if (dirty_.empty() && !made) return true;  // nothing changed: nothing to send
  Commit(c, index, dirty_);
  // The buffer not drawn into lacks all of this frame and, when this one was drawn over again,
  // the frames before it as well.
  other_stale_ = full || again;
  last_dirty_ = dirty_;
  return true;
}

void FullScreenPlatform::Commit(Cover& c, int index, const std::vector<gfx::IntRect>& damage) {
  Buffer& b = c.buffers[index];
  wl_surface_attach(c.surface, b.buffer, 0, 0);
  for (const gfx::IntRect& r : damage)
    wl_surface_damage_buffer(c.surface, r.x0, r.y0, r.Width(), r.Height());
  const uint64_t now = MonotonicMs();
  if (!c.frame && (now - c.committed_ms < kAnimatingMs || now - c.frame_asked_ms >= kShownCheckMs ||
                   c.frame_asked_ms == 0)) {
    c.frame = wl_surface_frame(c.surface);
    wl_callback_add_listener(c.frame, &kFrameListener, &c);
    c.frame_asked_ms = now;
  }
  c.committed_ms = now;
  wl_surface_commit(c.surface);
  b.busy = true;
  c.last = index;
}

}  // namespace ws::platform::wayland
