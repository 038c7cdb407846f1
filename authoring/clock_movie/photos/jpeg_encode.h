// Abbreviated baseline JPEG streams: one tables stream and table-less images.
#pragma once

#include <cstdint>
#include <vector>

namespace ws::authoring::clock_movie::photos {

// SOI, DQT (two tables, every factor 1), DHT (the four standard tables), EOI.
std::vector<uint8_t> EncodeTables();

// An RGB picture (3 bytes a pixel, rows top-down) as an abbreviated 4:2:0 image that relies on
// EncodeTables() for its tables. Throws std::runtime_error when the encoder reports a fault.
std::vector<uint8_t> EncodeAbbreviated(const std::vector<uint8_t>& rgb, int width, int height);

}  // namespace ws::authoring::clock_movie::photos
