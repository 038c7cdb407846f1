// PNG output of a frame buffer.
#pragma once

#include <string>

#include "gfx/frame_buffer.h"

namespace ws::tool {

// Writes the buffer as an 8-bit RGBA PNG (colours un-premultiplied). The file appears whole
// or not at all, as tools/files.h writes files. On failure returns false and, when `error` is
// set, says what went wrong and where.
bool WritePng(const std::string& path, const gfx::FrameBuffer& fb, std::string* error);

}  // namespace ws::tool
