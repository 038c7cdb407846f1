/*
 * Turns a frame buffer of premultiplied ARGB pixels into a PNG on disk. WritePng checks the
 * buffer's shape, converts it to tightly packed straight RGBA, then hands ReplaceFile a callback
 * that runs the encoder on the open file. The conversion is finished before libpng starts, so the
 * encoder only reads from the vector. A failure reason travels back through the callback's string
 * and then into the caller's, if one was given.
 */
#include "tools/png.h"

#include "tools/files.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ws::tool {
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

// libpng reports failures by longjmp; nothing with a destructor lives across it.
bool WriteRows(FILE* file, const gfx::FrameBuffer& fb, const std::vector<uint8_t>& rgba,
               std::string* message) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    *message = "cannot start the PNG encoder";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call lands back here with a nonzero value, so one branch frees the
  // encoder for both cases. The info pointer is set before setjmp and still holds its value after
  // the jump.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    *message = "PNG encoder failed";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(fb.width), static_cast<png_uint_32>(fb.height),
               8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The quickest compression: frames are written by the hundred, and a 4K one at the default
  // level costs a third of a second.
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int y = 0; y < fb.height; ++y)
    png_write_row(png, rgba.data() + static_cast<size_t>(y) * fb.width * 4);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const gfx::FrameBuffer& fb, std::string* error) {
  if (fb.pixels == nullptr || fb.width <= 0 || fb.height <= 0 || fb.stride < fb.width) {
    SetError(error, path + ": empty or malformed frame buffer (" + std::to_string(fb.width) + "x" +
                        std::to_string(fb.height) + ", stride " + std::to_string(fb.stride) + ")");
    return false;
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(fb.width) * fb.height * 4);
  for (int y = 0; y < fb.height; ++y) {
    // Source rows step by stride and output rows by width, so padding pixels never reach the PNG.
    const uint32_t* row = fb.pixels + static_cast<size_t>(y) * fb.stride;
    uint8_t* out = rgba.data() + static_cast<size_t>(y) * fb.width * 4;
    for (int x = 0; x < fb.width; ++x, out += 4) {
      const uint32_t p = row[x];
      const uint32_t a = p >> 24;
      uint32_t c[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
      // Divides alpha out with rounding: v 64 at a 128 gives (16320 + 64) / 128 = 128. Zero alpha
      // must skip the division, and a colour above its alpha is capped at 255.
      for (uint32_t& v : c) v = a == 0 ? 0 : std::min<uint32_t>(255, (v * 255 + a / 2) / a);
      out[0] = static_cast<uint8_t>(c[0]);
      out[1] = static_cast<uint8_t>(c[1]);
      out[2] = static_cast<uint8_t>(c[2]);
      out[3] = static_cast<uint8_t>(a);
    }
  }
  std::string message;
  const bool ok = ReplaceFile(
      path, [&](std::FILE* file, std::string& why) { return WriteRows(file, fb, rgba, &why); },
      message);
  if (!ok) SetError(error, message);
  return ok;
}

}  // namespace ws::tool
