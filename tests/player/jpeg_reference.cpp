// Writes the pixels of every JPEG image in the movie that the saver carries, as this platform's
// decoder (libjpeg-turbo) gives them: the reference that the Windows build's decoder is
// compared with.
//   ws_jpeg_reference OUT
// OUT: "WSJR", the image count (32-bit), then per image its character id (16-bit), width and
// height (32-bit each) and its 0xAARRGGBB pixels, row after row; all little-endian.
#include <cstdio>
#include <fstream>
#include <string>

#include "player/format/movie.h"
#include "saver/saver_program.h"

namespace {

void Put32(std::ofstream& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  out.write(b, 4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ws_jpeg_reference OUT\n");
    return 2;
  }
  using namespace ws::player::format;
  try {
    Movie movie = ReadMovie(ws::saver::EmbeddedMovie());
    std::vector<const Character*> images;
    for (const Character& c : movie.dictionary) {
      if (c.kind == CharacterKind::Bitmap && c.image) images.push_back(&c);
    }
    const std::string tmp = std::string(argv[1]) + ".tmp";
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write("WSJR", 4);
    Put32(out, static_cast<uint32_t>(images.size()));
    for (const Character* c : images) {
      std::string error;
      if (!DecodeJpeg(*c->image, &error)) {
        std::fprintf(stderr, "ws_jpeg_reference: image %u: %s\n", c->id, error.c_str());
        return 1;
      }
      const ws::player::Bitmap& bmp = *c->image->bitmap;
      const char id[2] = {static_cast<char>(c->id), static_cast<char>(c->id >> 8)};
      out.write(id, 2);
      Put32(out, static_cast<uint32_t>(bmp.width));
      Put32(out, static_cast<uint32_t>(bmp.height));
      for (uint32_t p : bmp.pixels) Put32(out, p);
    }
    out.close();
    if (!out || std::rename(tmp.c_str(), argv[1]) != 0) {
      std::fprintf(stderr, "ws_jpeg_reference: cannot write %s\n", argv[1]);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ws_jpeg_reference: %s\n", e.what());
    return 1;
  }
  return 0;
}
