// Glyph outlines read at build time from a TrueType font file through FreeType.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "authoring/clock_movie/outline.h"

namespace ws::authoring::clock_movie {

class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A glyph in font units, y up as the font stores it.
struct GlyphOutline {
  std::vector<Contour> contours;
  double advance = 0;  // font units
};

class FontFile {
 public:
  explicit FontFile(const std::string& path);  // throws FontError naming the file
  ~FontFile();
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  double UnitsPerEm() const;
  GlyphOutline Glyph(char32_t code) const;  // throws FontError for a missing glyph

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ws::authoring::clock_movie
