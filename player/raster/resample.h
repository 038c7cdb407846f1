// Engine-internal header.
// Resampling a whole image once, for the image cache: a sharper filter than the bilinear one
// that drawing uses sample by sample, for pictures shown larger than they are stored.
#pragma once

#include <cstdint>

#include "player/model/model.h"
#include "player/raster/painter.h"

namespace ws::player::raster {

// Fills `out` (width x height pixels, rows of `width`) from `src`, a premultiplied picture
// whose edge pixels extend outwards. Output pixel (i, j) samples the source at
// (u0 + i * du, v0 + j * dv), in source pixels with pixel centres on whole numbers. The
// filter is separable Catmull-Rom; each pass keeps every channel between the two source
// pixels nearest to the sample, so no ringing halo appears along an edge, and the result
// stays a valid premultiplied colour.
void ResampleCatmullRom(const Bitmap& src, double u0, double du, double v0, double dv, int width,
                        int height, uint32_t* out);

}  // namespace ws::player::raster
