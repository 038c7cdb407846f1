// PNG output of a frame buffer.
#pragma once

#include <string>

#include "player/raster/painter.h"

namespace ws::player {

// Writes the buffer as an 8-bit RGBA PNG (colours un-premultiplied). The file appears whole
// or not at all: it is written under a temporary name and renamed. On failure returns false
// and, when `error` is set, says what went wrong and where.
bool WritePng(const std::string& path, const FrameBuffer& fb, std::string* error);

}  // namespace ws::player
