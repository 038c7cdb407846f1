// The Wayland platform's full-screen mode, the saver window's platform on Wayland compositors
// (sway and the other wlroots ones, GNOME's, Plasma's): one full-screen xdg-shell toplevel on
// every output, the saver window on the first output the compositor announces and plain ones
// in the background colour on the others, laid out again when outputs come, go or change;
// pixels in shared memory, the saver window's frames drawn over the last one once the compositor
// has let go of its buffer, and only while it still reads that one into a second buffer (which
// first takes over what the last frame changed), only what changed damaged, one frame at a time as
// the compositor shows them. Input from the seat goes through the one input router; the pointer is
// hidden over every output.
//
// While frames come close together each waits for the compositor to have shown the one before
// (its frame callback); a frame it does not show (an output powered down, a surface hidden) is
// not followed by another: after two seconds without its callback the display counts as asleep,
// and the loop runs no timer until the compositor shows the saver again. Between single frames
// (a second hand's) the compositor is asked whether it shows them every ten seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/event_loop.h"
#include "platform/wall_clock_watch.h"
#include "platform/wayland/connection.h"

struct xdg_surface;
struct xdg_toplevel;

namespace ws::platform::wayland {

class FullScreenPlatform final : public EventLoopPlatform {
 public:
  static constexpr float kTwipsPerPixel = 15.0f;

  // Connects to the compositor; SIGTERM and SIGINT end the program as EndProgram does. Throws
  // WaylandError.
  FullScreenPlatform();
  ~FullScreenPlatform() override;
  FullScreenPlatform(const FullScreenPlatform&) = delete;
  FullScreenPlatform& operator=(const FullScreenPlatform&) = delete;

  float ScreenWidthTwips() const override;
  float ScreenHeightTwips() const override;
  float TwipsPerPixelX() const override { return kTwipsPerPixel; }
  float TwipsPerPixelY() const override { return kTwipsPerPixel; }

  void SetWindowState(WindowState state) override { state_ = state; }
  WindowState GetWindowState() const override { return state_; }
  void SetWindowWidth(float twips) override;
  void SetWindowHeight(float twips) override;
  float GetWindowWidth() const override;
  float GetWindowHeight() const override;
  void SetBackColor(uint32_t rgb) override;
  void ShowWindow() override;

  int ShowCursor(bool show) override;

  void SetChildBounds(int x, int y, int width, int height) override;
  [[noreturn]] void EndProgram() override;

 private:
  // A buffer of the compositor's shared memory: 32-bit pixels, 0x??RRGGBB, the player's own.
  struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    size_t bytes = 0;
    bool busy = false;  // the compositor holds it
  };
  // One output's full-screen toplevel.
  struct Cover {
    FullScreenPlatform* platform = nullptr;
    uint32_t output_name = 0;
    wl_surface* surface = nullptr;
    xdg_surface* shell_surface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    int32_t asked_w = 0, asked_h = 0;  // the last configure's size (logical; 0: the output's)
    int width = 0, height = 0;         // its pixels, as configured
    int32_t scale = 1;
    bool configured = false;
    bool drawn = false;  // holds a picture of its size
    Buffer buffers[2];
    int last = -1;                 // the buffer committed last
    wl_callback* frame = nullptr;  // the compositor's word that it showed the last frame
    uint64_t frame_asked_ms = 0, committed_ms = 0;
  };

  // The outputs as the compositor describes them now: the primary one and the screen's size.
  void ReadOutputs();
  // After outputs came, went or changed: a cover for each, laid out again.
  void FollowOutputs();
  std::unique_ptr<Cover> MakeCover(const Connection::Output& output);
  void DestroyCover(Cover& cover);
  static void DestroyBuffer(Buffer& b);
  // `b` at width x height, made anew when its size differs; false when it cannot be had.
  bool Reserve(Buffer& b, int width, int height);
  Cover* primary() const;
  // A point of `surface` (logical units) in the saver window's pixels.
  std::pair<float, float> WindowPixels(wl_surface* surface, double sx, double sy) const;

  void HandleNativeEvents() override;
  void WaitForNative(std::optional<uint64_t> deadline_ms) override;
  void Present() override;
  bool PresentPending() const override;
  // The buffer the saver window's next frame goes into: the last one again when the compositor
  // has let go of it, else the other one; -1 when the compositor holds both.
  static int NextBuffer(const Cover& c);
  // The saver window's next frame into its free buffer, committed; false when it must wait.
  bool PresentPrimary(Cover& c);
  void PresentPlain(Cover& c);
  void Commit(Cover& c, int index, const std::vector<gfx::IntRect>& damage);

  // The seat's devices.
  void FollowSeat(uint32_t capabilities);
  void HideCursorOver(uint32_t serial);

  friend struct WaylandEvents;

  Connection conn_;
  WallClockWatch clock_watch_;
  std::vector<std::unique_ptr<Cover>> covers_;
  uint32_t primary_output_ = 0;
  bool outputs_changed_ = false;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  uint32_t pointer_serial_ = 0;
  wl_surface* pointer_surface_ = nullptr;
  bool pointer_placed_ = false;  // its first place over the saver is its resting place
  float pointer_x_ = 0, pointer_y_ = 0;
  int16_t buttons_ = 0, shift_ = 0;

  int screen_w_ = 0, screen_h_ = 0;
  int window_w_ = 0, window_h_ = 0;
  WindowState state_ = WindowState::Normal;
  uint32_t back_rgb_ = 0xffffff;
  int cursor_count_ = 0;
  bool shown_ = false;
  bool full_redraw_ = true;
  bool other_stale_ = true;  // the buffer not committed last lacks everything, not just
                             // last_dirty_
  std::vector<gfx::IntRect> last_dirty_;  // what the last frame changed, window pixels
  std::vector<gfx::IntRect> dirty_;
  int child_x_ = 0, child_y_ = 0, child_w_ = 0, child_h_ = 0;
};

}  // namespace ws::platform::wayland
