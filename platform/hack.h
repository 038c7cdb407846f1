// A program that draws into a window that another program owns and hands it (an XScreenSaver
// hack, a preview): the host owns the window, the event loop and the time; the program only
// reshapes, advances and draws, and says when it next has something to do.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/frame_buffer.h"

namespace ws::platform {

class Hack {
 public:
  virtual ~Hack() = default;
  // The window's size in pixels: once before the first Draw, and after every change.
  virtual void Reshape(int width, int height) = 0;
  // Runs what is due at `now_ms`, a monotonic clock in milliseconds. The first call starts the
  // program's clocks.
  virtual void Advance(uint64_t now_ms) = 0;
  // Draws what changed into `target`, the host's image of the window's size (or of
  // PaintedArea()), and puts in
  // `dirty` what it drew. `target` holds what the last call drew unless `fresh` (a new image),
  // in which case, as after a reshape, the program draws all of it. Every pixel drawn is
  // opaque.
  virtual void Draw(gfx::FrameBuffer& target, bool fresh, std::vector<gfx::IntRect>& dirty) = 0;
  // The one opaque colour (0xRRGGBB) every rectangle it redraws starts from, if it has one, and
  // where it draws anything but that colour: a host may lend it an image of that part alone
  // (gfx::FrameBuffer's origin at its corner) and show the colour beyond it, wherever `dirty`
  // reaches. Not known: the whole window.
  virtual std::optional<uint32_t> BackgroundRgb() const { return std::nullopt; }
  virtual std::optional<gfx::IntRect> PaintedArea() const { return std::nullopt; }
  // When Advance has something to do next; nothing before the first Advance.
  virtual std::optional<uint64_t> NextDeadline() const = 0;
};

}  // namespace ws::platform
