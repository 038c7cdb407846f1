// The clock movie: four watch clips with photographs, hand clips, shadow clips and a date
// wheel, the reveal and cover clips, the wordmark, the timer clip that drives the cycle and the
// quadrant buttons, written as one SWF 4 movie.
#pragma once

#include <array>
#include <string>

#include "authoring/swf_writer/swf_writer.h"

namespace ws::authoring::clock_movie {

// Watches in the order of their photographs and of their clips in the dictionary.
enum class Watch { kQuenby, kMilrose, kTarnvik, kVeloria };
inline constexpr std::array<const char*, 4> kWatchNames = {"Quenby", "Milrose", "Tarnvik",
                                                           "Veloria"};

struct MovieInputs {
  swf::Bytes jpeg_tables;            // shared quantisation and Huffman tables
  std::array<swf::Bytes, 4> photos;  // abbreviated JPEG streams, by Watch
  std::string digits_font_file;      // TrueType file for "0123456789"
  std::string letters_font_file;     // TrueType file for "eimrt" and the wordmark
};

// The whole movie file. Throws swf::WriteError or FontError with what is wrong.
swf::Bytes BuildClockMovie(const MovieInputs& in);

}  // namespace ws::authoring::clock_movie
