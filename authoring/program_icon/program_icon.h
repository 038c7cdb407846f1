// The Windows program's icon: the stored window's small watch drawn again in full colour,
// smoothed, at the sizes Windows shows (16, 24, 32, 48 and 256 pixels), as one icon file.
#pragma once

#include <cstdint>
#include <vector>

namespace ws::authoring::program_icon {

inline constexpr int kSizes[] = {16, 24, 32, 48, 256};

// The watch at n x n pixels: premultiplied 0xAARRGGBB, row after row, top row first;
// transparent around the watch.
std::vector<uint32_t> DrawWatch(int n);

// The icon file's bytes: header, one directory entry a size, then each image: 32-bit
// BITMAPINFOHEADER bitmaps with their AND masks below 256 pixels, a PNG at 256.
std::vector<uint8_t> MakeProgramIcon();

}  // namespace ws::authoring::program_icon
