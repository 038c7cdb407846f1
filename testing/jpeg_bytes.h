// JPEG streams for fixture movies, made with libjpeg the way the movie format stores them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>
// libjpeg needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "testing/swf_bytes.h"

namespace ws::player::test {

// JPEG streams the way the movie stores them: a tables-only stream and an abbreviated image.
struct JpegPair {
  Bytes tables, image;
};

// A picture whose pixel (x, y) is rgb(x, y, out) (out: three bytes).
template <typename Rgb>
JpegPair EncodeJpegOf(int w, int h, Rgb&& rgb) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  JpegPair out;
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  jpeg_write_tables(&c);
  out.tables.assign(buf, buf + size);
  std::free(buf);
  buf = nullptr;
  size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  jpeg_suppress_tables(&c, TRUE);
  jpeg_start_compress(&c, FALSE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x)
      rgb(x, static_cast<int>(c.next_scanline), row.data() + static_cast<size_t>(x) * 3);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  out.image.assign(buf, buf + size);
  std::free(buf);
  jpeg_destroy_compress(&c);
  return out;
}

// A picture of one colour.
inline JpegPair EncodeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  return EncodeJpegOf(w, h, [r, g, b](int, int, uint8_t* out) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
  });
}

}  // namespace ws::player::test
