// Copies the player's premultiplied 0xAARRGGBB pixels into a 32-bit pixel buffer of any
// true-colour channel layout, laid over an opaque background where they are not opaque.
#pragma once

#include <cstdint>

#include "gfx/frame_buffer.h"

namespace ws::gfx {

struct PixelMasks {
  uint32_t red = 0x00ff0000, green = 0x0000ff00, blue = 0x000000ff;
};

// Copies `rect` (coordinates of the view that `src` holds part of) of `src` to `dst` at
// (dst_x + rect.x0, dst_y + rect.y0). The rectangle is clipped to what `src` holds and to the
// dst_width x dst_height destination; stride counts pixels.
void CopyPixels(const FrameBuffer& src, IntRect rect, uint32_t* dst, int dst_width, int dst_height,
                int dst_stride, int dst_x, int dst_y, const PixelMasks& masks, uint32_t back_rgb);

// One colour (0xRRGGBB) in the destination layout.
uint32_t PackRgb(uint32_t rgb, const PixelMasks& masks);

// A premultiplied 0xAARRGGBB pixel laid over an opaque 0xRRGGBB background, as 0xRRGGBB.
uint32_t OverBackground(uint32_t argb, uint32_t back_rgb);

}  // namespace ws::gfx
