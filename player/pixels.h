// The pixel vocabulary that the engine takes from the pixel library (gfx/), under the engine's
// own names: frame buffers, rectangles and regions.
#pragma once

#include "gfx/frame_buffer.h"
#include "gfx/region.h"

namespace ws::player {

using gfx::FrameBuffer;
using gfx::IntRect;
using gfx::Region;
using gfx::RegionBuilder;
using gfx::RegionRows;

}  // namespace ws::player
