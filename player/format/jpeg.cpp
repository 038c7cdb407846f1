// JPEG images of the movie: a shared tables stream (quantisation and Huffman tables) and, per
// image, an abbreviated stream that relies on those tables. Decoded with libjpeg into
// premultiplied 0xAARRGGBB pixels (opaque, so premultiplying changes nothing).
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
// libjpeg needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "player/format/movie.h"

namespace ws::player::format {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // warnings are not reported

// Older movies put an extra end-of-image / start-of-image pair before a stream.
std::span<const uint8_t> StripBadPrefix(std::span<const uint8_t> s) {
  if (s.size() >= 4 && s[0] == 0xFF && s[1] == 0xD9 && s[2] == 0xFF && s[3] == 0xD8)
    return s.subspan(4);
  return s;
}

// Reads the tables stream (if any) and the image's header into `cinfo`. Returns false with
// `message` filled when libjpeg reports an error; libjpeg state is then to be destroyed.
// Only plain data lives across the setjmp.
bool ReadHeaders(jpeg_decompress_struct* cinfo, ErrorManager* err, const uint8_t* tables,
                 size_t tables_size, const uint8_t* data, size_t data_size) {
  if (setjmp(err->jump)) return false;
  if (tables_size >= 4) {
    jpeg_mem_src(cinfo, tables, static_cast<unsigned long>(tables_size));
    jpeg_read_header(cinfo, FALSE);
  }
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(data_size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
    std::snprintf(err->message, sizeof err->message, "no image in the stream");
    return false;
  }
  return true;
}

bool Decompress(jpeg_decompress_struct* cinfo, ErrorManager* err, uint32_t* pixels, int width,
                int height) {
  if (setjmp(err->jump)) return false;
  const bool gray = cinfo->num_components == 1;
  cinfo->out_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGRA;  // BGRA bytes = 0xAARRGGBB
  cinfo->dct_method = JDCT_ISLOW;
  jpeg_start_decompress(cinfo);
  if (static_cast<int>(cinfo->output_width) != width ||
      static_cast<int>(cinfo->output_height) != height) {
    std::snprintf(err->message, sizeof err->message, "image size changed while decoding");
    return false;
  }
  while (cinfo->output_scanline < cinfo->output_height) {
    uint32_t* row = pixels + static_cast<size_t>(cinfo->output_scanline) * width;
    if (gray) {
      auto* bytes = reinterpret_cast<JSAMPROW>(row);  // gray bytes first, widened in place
      jpeg_read_scanlines(cinfo, &bytes, 1);
      for (int x = width - 1; x >= 0; --x) {
        const uint32_t g = bytes[x];
        row[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
      }
    } else {
      auto* bytes = reinterpret_cast<JSAMPROW>(row);
      jpeg_read_scanlines(cinfo, &bytes, 1);
    }
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

bool ProbeJpeg(std::span<const uint8_t> tables, std::span<const uint8_t> data, int& width,
               int& height, std::string* error) {
  tables = StripBadPrefix(tables);
  data = StripBadPrefix(data);
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  err.message[0] = 0;
  jpeg_create_decompress(&cinfo);
  const bool ok = ReadHeaders(&cinfo, &err, tables.data(), tables.size(), data.data(), data.size());
  if (ok) {
    width = static_cast<int>(cinfo.image_width);
    height = static_cast<int>(cinfo.image_height);
  } else if (error) {
    *error = err.message;
  }
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

bool DecodeJpeg(JpegImage& image, std::string* error) {
  if (image.decoded) return !image.failed;
  image.decoded = true;
  Bitmap& bmp = *image.bitmap;
  const auto tables = StripBadPrefix(image.tables);
  const auto data = StripBadPrefix(image.data);
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  err.message[0] = 0;
  jpeg_create_decompress(&cinfo);
  bmp.pixels.assign(static_cast<size_t>(bmp.width) * static_cast<size_t>(bmp.height), 0u);
  bool ok = ReadHeaders(&cinfo, &err, tables.data(), tables.size(), data.data(), data.size());
  if (ok && (cinfo.num_components != 1 && cinfo.num_components != 3)) {
    std::snprintf(err.message, sizeof err.message, "%d colour components are not supported",
                  cinfo.num_components);
    ok = false;
  }
  if (ok) ok = Decompress(&cinfo, &err, bmp.pixels.data(), bmp.width, bmp.height);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) {
    std::fill(bmp.pixels.begin(), bmp.pixels.end(), 0u);
    image.failed = true;
    if (error) *error = err.message;
  }
  // The image streams are no longer needed.
  image.data.clear();
  image.data.shrink_to_fit();
  image.tables.clear();
  image.tables.shrink_to_fit();
  return ok;
}

}  // namespace ws::player::format
