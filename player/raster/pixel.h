// Engine-internal header.
// Pixel arithmetic on premultiplied 0xAARRGGBB, shared by paint and composite.
#pragma once

#include <cstdint>

#include "player/model/model.h"

namespace ws::player::raster {

// x * a / 255, rounded, on the two 8-bit lanes of 0x00XX00YY.
inline uint32_t MulLanes(uint32_t lanes, uint32_t a) {
  uint32_t t = lanes * a + 0x00800080u;
  t = (t + ((t >> 8) & 0x00FF00FFu)) >> 8;
  return t & 0x00FF00FFu;
}

// Every channel of a premultiplied pixel times a / 255.
inline uint32_t Scale(uint32_t p, uint32_t a) {
  return MulLanes(p & 0x00FF00FFu, a) | (MulLanes((p >> 8) & 0x00FF00FFu, a) << 8);
}

inline uint32_t Over(uint32_t src, uint32_t dst) {
  return src + Scale(dst, 255 - (src >> 24));
}

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Premultiplies a straight-alpha colour.
inline uint32_t Premultiply(RGBA c) {
  const uint32_t a = c.a;
  auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
  return Pack(a, mul(c.r), mul(c.g), mul(c.b));
}

}  // namespace ws::player::raster
