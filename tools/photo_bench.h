// The photographs as the player enlarges them for a 3840x2160 screen, against the same watches
// drawn directly at that size by the build-time picture painter.
#pragma once

#include <ostream>

namespace ws::tool {

// Prints "photo_scale_3840x2160", "photo_psnr_bilinear_3840x2160" and "photo_psnr_3840x2160".
void PrintPhotoPsnr(std::ostream& out);

}  // namespace ws::tool
