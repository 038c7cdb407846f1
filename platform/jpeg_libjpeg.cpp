// The JPEG decoder on libjpeg-turbo: a complete stream in memory, decoded straight into BGRA
// rows (the byte order of 0xAARRGGBB words); grey images are widened in place.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
// libjpeg needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "gfx/jpeg_decoder.h"

namespace ws::gfx {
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

// Only plain data lives across the setjmp.
bool Decompress(jpeg_decompress_struct* cinfo, ErrorManager* err, const uint8_t* data, size_t size,
                int width, int height, uint32_t* pixels) {
  if (setjmp(err->jump)) return false;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
    std::snprintf(err->message, sizeof err->message, "no image in the stream");
    return false;
  }
  if (cinfo->num_components != 1 && cinfo->num_components != 3) {
    std::snprintf(err->message, sizeof err->message, "%d colour components are not supported",
                  cinfo->num_components);
    return false;
  }
  const bool gray = cinfo->num_components == 1;
  cinfo->out_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGRA;
  cinfo->dct_method = JDCT_ISLOW;
  jpeg_start_decompress(cinfo);
  if (static_cast<int>(cinfo->output_width) != width ||
      static_cast<int>(cinfo->output_height) != height) {
    std::snprintf(err->message, sizeof err->message, "the image is %ux%u pixels, not %dx%d",
                  cinfo->output_width, cinfo->output_height, width, height);
    return false;
  }
  while (cinfo->output_scanline < cinfo->output_height) {
    uint32_t* row = pixels + static_cast<size_t>(cinfo->output_scanline) * width;
    auto* bytes = reinterpret_cast<JSAMPROW>(row);  // grey bytes first, widened in place
    jpeg_read_scanlines(cinfo, &bytes, 1);
    if (gray) {
      for (int x = width - 1; x >= 0; --x) {
        const uint32_t g = bytes[x];
        row[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
      }
    }
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

bool DecodeJpegStream(std::span<const uint8_t> stream, int width, int height, uint32_t* pixels,
                      std::string* error) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  err.message[0] = 0;
  jpeg_create_decompress(&cinfo);
  const bool ok = Decompress(&cinfo, &err, stream.data(), stream.size(), width, height, pixels);
  jpeg_destroy_decompress(&cinfo);
  if (!ok && error) *error = err.message;
  return ok;
}

const char* JpegDecoderName() {
  return "libjpeg-turbo";
}

}  // namespace ws::gfx
