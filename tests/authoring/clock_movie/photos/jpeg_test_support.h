// Reading JPEG streams back in the tests: marker segments and a libjpeg decode.
#pragma once

#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace ws::authoring::clock_movie::photos::testing {

struct Segment {
  uint8_t marker;             // the byte after 0xFF
  size_t offset;              // of the 0xFF
  std::vector<uint8_t> body;  // the payload after the length field
};

// Splits a stream into its marker segments. Entropy-coded data after SOS is skipped up to the
// next marker that is neither a stuffed 0xFF00 nor a restart marker. Throws with the byte
// offset when the stream is malformed.
inline std::vector<Segment> Segments(const std::vector<uint8_t>& s) {
  std::vector<Segment> out;
  size_t i = 0;
  auto fail = [](const std::string& what, size_t at) {
    throw std::runtime_error(what + " at byte " + std::to_string(at));
  };
  while (i < s.size()) {
    if (s[i] != 0xFF || i + 1 >= s.size()) fail("expected a marker", i);
    const uint8_t m = s[i + 1];
    Segment seg{m, i, {}};
    if (m == 0xD8 || m == 0xD9) {
      out.push_back(seg);
      i += 2;
      continue;
    }
    if (i + 4 > s.size()) fail("truncated segment length", i);
    const size_t len = (size_t{s[i + 2]} << 8) | s[i + 3];
    if (len < 2 || i + 2 + len > s.size()) fail("segment length runs past the end", i);
    seg.body.assign(s.begin() + static_cast<ptrdiff_t>(i + 4),
                    s.begin() + static_cast<ptrdiff_t>(i + 2 + len));
    out.push_back(seg);
    i += 2 + len;
    if (m == 0xDA) {  // scan data
      while (i + 1 < s.size()) {
        if (s[i] == 0xFF && s[i + 1] != 0x00 && !(s[i + 1] >= 0xD0 && s[i + 1] <= 0xD7)) break;
        ++i;
      }
      if (i + 1 >= s.size()) fail("scan data runs to the end without a marker", i);
    }
  }
  return out;
}

struct Decoded {
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> rgb;
};

namespace detail {
struct Err {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};
inline void OnError(j_common_ptr c) {
  auto* e = reinterpret_cast<Err*>(c->err);
  (*c->err->format_message)(c, e->message);
  std::longjmp(e->jump, 1);
}
inline void Quiet(j_common_ptr) {}

// Plain data only between setjmp and longjmp.
inline bool Run(const std::vector<uint8_t>* tables, const std::vector<uint8_t>& image, Decoded* out,
                char* message) {
  jpeg_decompress_struct cinfo;
  Err err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.output_message = Quiet;
  if (setjmp(err.jump)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  if (tables != nullptr) {
    jpeg_mem_src(&cinfo, tables->data(), static_cast<unsigned long>(tables->size()));
    if (jpeg_read_header(&cinfo, FALSE) != JPEG_HEADER_TABLES_ONLY) {
      std::snprintf(message, JMSG_LENGTH_MAX, "the tables stream holds an image");
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
  }
  jpeg_mem_src(&cinfo, image.data(), static_cast<unsigned long>(image.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  out->components = cinfo.num_components;
  out->rgb.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row =
        &out->rgb[static_cast<size_t>(cinfo.output_scanline) * static_cast<size_t>(out->width) * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}
}  // namespace detail

// Decodes `image` after loading `tables` (when given) into the same decoder, as a player does
// with a shared tables stream. Throws with libjpeg's message on a fault.
inline Decoded Decode(const std::vector<uint8_t>* tables, const std::vector<uint8_t>& image) {
  Decoded d;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!detail::Run(tables, image, &d, message)) throw std::runtime_error(message);
  return d;
}

}  // namespace ws::authoring::clock_movie::photos::testing
