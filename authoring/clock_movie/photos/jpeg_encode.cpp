#include "authoring/clock_movie/photos/jpeg_encode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

namespace ws::authoring::clock_movie::photos {
namespace {

// libjpeg reports a fault through error_exit, which must not return: jump back to the frame
// that set up the encoder, then throw from plain C++ code.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr) {}

// Sets up every parameter that the tables and the images share.
void Configure(jpeg_compress_struct* cinfo, int width, int height) {
  cinfo->image_width = static_cast<JDIMENSION>(width);
  cinfo->image_height = static_cast<JDIMENSION>(height);
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_colorspace(cinfo, JCS_YCbCr);
  static const unsigned int kOnes[DCTSIZE2] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                               1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                               1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                               1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  jpeg_add_quant_table(cinfo, 0, kOnes, 100, TRUE);
  jpeg_add_quant_table(cinfo, 1, kOnes, 100, TRUE);
  cinfo->comp_info[0].h_samp_factor = 2;
  cinfo->comp_info[0].v_samp_factor = 2;
  cinfo->comp_info[0].quant_tbl_no = 0;
  for (int c = 1; c < 3; ++c) {
    cinfo->comp_info[c].h_samp_factor = 1;
    cinfo->comp_info[c].v_samp_factor = 1;
    cinfo->comp_info[c].quant_tbl_no = 1;
  }
  cinfo->optimize_coding = FALSE;  // keep the standard Huffman tables
  cinfo->write_JFIF_header = TRUE;
  cinfo->write_Adobe_marker = FALSE;
  cinfo->restart_interval = 0;
  cinfo->dct_method = JDCT_ISLOW;  // the same bytes on every machine
}

// Runs one encoder pass; `rgb` null writes the tables stream. Returns false with `message`
// set on a fault. Holds only plain data, so that the error jump skips no destructor.
bool Run(const uint8_t* rgb, int width, int height, unsigned char** out, unsigned long* size,
         char* message) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.output_message = OnMessage;
  err.message[0] = '\0';
  if (setjmp(err.jump)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  Configure(&cinfo, width, height);
  if (rgb == nullptr) {
    jpeg_write_tables(&cinfo);
  } else {
    jpeg_suppress_tables(&cinfo, TRUE);
    jpeg_start_compress(&cinfo, FALSE);
    const auto row_bytes = static_cast<size_t>(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(rgb + cinfo.next_scanline * row_bytes);
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
  }
  jpeg_destroy_compress(&cinfo);
  return true;
}

std::vector<uint8_t> Encode(const uint8_t* rgb, int width, int height) {
  unsigned char* out = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX];
  const bool ok = Run(rgb, width, height, &out, &size, message);
  std::vector<uint8_t> bytes;
  if (ok && out != nullptr) bytes.assign(out, out + size);
  std::free(out);
  if (!ok) throw std::runtime_error(std::string("JPEG encoder: ") + message);
  return bytes;
}

}  // namespace

std::vector<uint8_t> EncodeTables() {
  return Encode(nullptr, 8, 8);
}

std::vector<uint8_t> EncodeAbbreviated(const std::vector<uint8_t>& rgb, int width, int height) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    throw std::runtime_error("JPEG encoder: picture of " + std::to_string(rgb.size()) +
                             " bytes does not hold " + std::to_string(width) + " x " +
                             std::to_string(height) + " RGB pixels");
  }
  return Encode(rgb.data(), width, height);
}

}  // namespace ws::authoring::clock_movie::photos
