// Engine-internal header.
// Composite: painted spans onto premultiplied 0xAARRGGBB pixels, source over destination
// (SSE2 where available), and the per-channel accumulator through which the fills of one shape
// add up before they composite.
#pragma once

#include <cstdint>

namespace ws::player::raster {

// Sets n pixels to one colour.
void FillPixels(uint32_t* dst, int n, uint32_t color);

// Compositing, source over destination, of n pixels. A source row (src) or one colour
// (solid, when src is null), under one coverage (cov 1..255) or per-pixel coverage (mask).
void CompositeRow(uint32_t* dst, const uint32_t* src, uint32_t solid, int n, int cov,
                  const uint8_t* mask);

// Adds coverage-weighted paint into a per-channel accumulator (4 per pixel, A R G B, each
// the sum of coverage x channel), for fills of one shape that must add up before they
// composite: neighbouring fills then close their shared edge without a seam.
void AccumulateRow(uint32_t* acc, const uint32_t* src, uint32_t solid, int n, int cov,
                   const uint8_t* mask);

// Composites an accumulator row onto dst and clears it.
void CompositeAccumulated(uint32_t* dst, uint32_t* acc, int n);

}  // namespace ws::player::raster
