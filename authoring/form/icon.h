// The window's icon: a small watch, as a standard 16-colour icon file (32x32 and 16x16).
#pragma once

#include <cstdint>
#include <vector>

namespace ws::authoring::form {

// The icon file's bytes: header, two directory entries, then each image as a 4-bit
// BITMAPINFOHEADER bitmap with its 16-colour palette, colour rows and AND-mask rows.
std::vector<uint8_t> MakeWatchIcon();

}  // namespace ws::authoring::form
