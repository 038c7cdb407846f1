// Build-time tool: writes the clock movie. Usage: ws_build_clock_movie OUT.swf
// The file is written under a temporary name and renamed into place, so that a failed run
// never leaves a partial movie behind.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "authoring/clock_movie/clock_movie.h"
#include "authoring/clock_movie/photos/photos.h"

namespace {

namespace photos = ws::authoring::clock_movie::photos;
namespace cm = ws::authoring::clock_movie;

// Pairs the two enums by name, so their orders may differ; the return after the switch serves
// values outside the enum.
photos::Watch PhotoOf(cm::Watch w) {
  switch (w) {
    case cm::Watch::kQuenby:
      return photos::Watch::Quenby;
    case cm::Watch::kMilrose:
      return photos::Watch::Milrose;
    case cm::Watch::kTarnvik:
      return photos::Watch::Tarnvik;
    case cm::Watch::kVeloria:
      return photos::Watch::Veloria;
  }
  return photos::Watch::Quenby;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ws_build_clock_movie OUT.swf\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::filesystem::path tmp = out.string() + ".tmp";
  try {
    cm::MovieInputs in;
    in.jpeg_tables = photos::JpegTables();
    // The index is cast to a Watch, so photo i belongs to the watch whose enumerator has the value
    // i.
    for (size_t i = 0; i < in.photos.size(); ++i)
      in.photos[i] = photos::EncodePhoto(PhotoOf(static_cast<cm::Watch>(i)));
    in.digits_font_file = WS_DIGITS_FONT_FILE;
    in.letters_font_file = WS_LETTERS_FONT_FILE;
    const ws::authoring::swf::Bytes movie = cm::BuildClockMovie(in);
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f.write(reinterpret_cast<const char*>(movie.data()),
              static_cast<std::streamsize>(movie.size()));
      // Closing flushes the buffered bytes, so a write that fails only then still shows in the
      // stream's state, and the file is closed before the rename.
      f.close();
      if (!f) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, out);
  } catch (const std::exception& e) {
    // The overload with an error code does not throw, even when the file was never made, so the
    // first error is the one reported.
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    std::fprintf(stderr, "ws_build_clock_movie: %s\n", e.what());
    return 1;
  }
  return 0;
}
