// Writes the four watch pictures as PNG files for a person to look at: the picture as drawn,
// the picture as the movie shows it (decoded from its JPEG, with sample hands laid on the
// dial plane at 10:08:37 and, on Veloria, the vignette), and all four side by side. Given a
// scale, it writes only the four pictures drawn at that scale (NAME_xSCALE.png).
//
//   ws_clock_photos_preview OUTPUT_DIR [SCALE]
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "authoring/clock_movie/photos/photos.h"

namespace photos = ws::authoring::clock_movie::photos;

namespace {

// Only x and y are twips and get divided by 20 in LayHands. Width, length and tail are used as
// they stand in the dial plane, so the dial matrix foreshortens them with the hand's direction.
struct Hand {
  double x, y;  // pivot, twips in the watch clip
  double width, length, tail;
  double angle;  // degrees clockwise from 12
};

// Turns tightly packed RGB bytes into a cairo image. The vector has to hold width * height * 3
// bytes for the size passed, and the caller owns the surface and must destroy it.
cairo_surface_t* FromRgb(const std::vector<uint8_t>& rgb, int width = photos::kWidth,
                         int height = photos::kHeight) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  unsigned char* data = cairo_image_surface_get_data(s);
  // Cairo picks the row length in bytes, so rows are stepped by stride while the source is indexed
  // by width alone.
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // An RGB24 pixel is one native 32-bit word with red in bits 16 to 23: bytes 255, 128, 0
      // become 0xFF8000.
      row[x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  // Cairo has to be told that the pixels were written behind its back before it draws on or from
  // the surface.
  cairo_surface_mark_dirty(s);
  return s;
}

// Decodes a picture whose tables are kept in a stream of their own. Both streams go through the
// same decompress object, because it is that object which remembers the tables between the two
// header reads.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& tables, const std::vector<uint8_t>& img) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, tables.data(), static_cast<unsigned long>(tables.size()));
  // FALSE allows a stream that holds tables and no image; with TRUE libjpeg would treat that as an
  // error.
  jpeg_read_header(&cinfo, FALSE);
  jpeg_mem_src(&cinfo, img.data(), static_cast<unsigned long>(img.size()));
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  // The output size is known once decompression has started. Three bytes a pixel fits libjpeg's
  // default RGB output for a colour picture.
  std::vector<uint8_t> rgb(static_cast<size_t>(cinfo.output_width) * cinfo.output_height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width * 3];
    // Each call moves output_scanline on by the rows it read, and this is what ends the loop.
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rgb;
}

// The angles follow from the time: the hour hand stands at 10 * 30 = 300 degrees plus 8 * 0.5 = 4,
// the second hand at 37 * 6 = 222. Hands are listed from the bottom up, since LayHands paints them
// in this order. Milrose has no second hand.
std::vector<Hand> HandsOf(photos::Watch w) {
  // 10:08:37
  const double h = 300 + 4, m = 48.6, s = 222;
  switch (w) {
    case photos::Watch::Quenby:
      return {{4438, 5152, 32, 79.2, 16, h},
              {4402, 5116, 20, 120, 10, m},
              {3584, 6064, 14.4, 36, 7.2, s}};
    case photos::Watch::Milrose:
      return {{3283, 5600, 43.2, 100, 40, h}, {3256, 5600, 40, 150, 40, m}};
    case photos::Watch::Tarnvik:
      return {{4000, 4926, 28.9, 120, 10.5, h},
              {3953, 4888, 30.7, 153.6, 15.4, m},
              {3898, 4843, 20, 170, 60.5, s}};
    case photos::Watch::Veloria:
      return {
          {3704, 5391, 20, 120, 10, h}, {3623, 5351, 20, 170, 10, m}, {3495, 5288, 20, 171, 68, s}};
  }
  return {};
}

// Draws over the decoded picture in pixel coordinates, 20 twips to a pixel. The vignette comes
// last because it has to whiten the hands as well as the photo.
void LayHands(cairo_t* cr, photos::Watch w) {
  const photos::DialPlane d = photos::DialOf(w);
  for (const Hand& hand : HandsOf(w)) {
    cairo_save(cr);
    // The pivot is placed before the dial matrix is applied, so the matrix, which has no
    // translation of its own, tilts the hand about its pivot without moving it. Quenby's hour hand
    // pivots at 4438 / 20 = 221.9 pixels across.
    cairo_translate(cr, hand.x / 20, hand.y / 20);
    cairo_matrix_t m;
    cairo_matrix_init(&m, d.a, d.b, d.c, d.d, 0, 0);
    cairo_transform(cr, &m);
    // The last transform set is the first applied to the points, so the hand turns in the flat
    // dial and is tilted afterwards. With y pointing down, a positive angle turns clockwise from
    // the hand's rest position at 12.
    cairo_rotate(cr, hand.angle * std::numbers::pi / 180);
    const double hw = hand.width / 2;
    // The hand tapers from half its width at the tail to 0.4 of it at the tip: a width of 20 gives
    // 10 and 8. The full width shows only in the disc at the pivot.
    cairo_move_to(cr, -hw * 0.5, hand.tail);
    cairo_line_to(cr, hw * 0.5, hand.tail);
    cairo_line_to(cr, hw * 0.4, -hand.length);
    cairo_line_to(cr, -hw * 0.4, -hand.length);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.85);
    cairo_fill(cr);
    cairo_arc(cr, 0, 0, hw, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  if (w == photos::Watch::Tarnvik) {  // a grey "27" on the date wheel
    cairo_save(cr);
    cairo_translate(cr, 6148 / 20.0, 4796 / 20.0);
    cairo_matrix_t m;
    cairo_matrix_init(&m, d.a, d.b, d.c, d.d, 0, 0);
    cairo_transform(cr, &m);
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 28);
    // Cairo places text by the left end of its baseline, here 9.45 below the centre of the date
    // plane.
    cairo_move_to(cr, -14.1, -15.5 + 24.95);
    cairo_set_source_rgb(cr, 0x7c / 255.0, 0x7c / 255.0, 0x7c / 255.0);
    cairo_show_text(cr, "27");
    cairo_restore(cr);
  }
  if (w == photos::Watch::Veloria) {  // the vignette
    cairo_save(cr);
    cairo_translate(cr, 6004 / 20.0, 6510 / 20.0);
    cairo_matrix_t m;
    // The entries are 16.16 fixed point, about 0.266 and 0.382. They turn the axes by 45 degrees
    // and stretch them unequally, so the round gradient becomes a slanted ellipse.
    cairo_matrix_init(&m, 17407 / 65536.0, -17407 / 65536.0, 25061 / 65536.0, 25061 / 65536.0, 0,
                      0);
    cairo_transform(cr, &m);
    // Makes the gradient's unit radius 16384 twips, or 819.2 pixels, before the matrix above
    // shrinks it.
    cairo_scale(cr, 16384 / 20.0, 16384 / 20.0);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    // White is fully opaque from 0.83 of the radius. Cairo carries a gradient's last colour on
    // past its end, so the paint also whitens everything outside the ellipse.
    cairo_pattern_add_color_stop_rgba(p, 211 / 255.0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 1);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR [SCALE]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  // This array and the next run in parallel, and the places on the sheet are worked out from the
  // same index, so a change of order has to be made in all three.
  const char* names[] = {"quenby", "milrose", "tarnvik", "veloria"};
  const photos::Watch watches[] = {photos::Watch::Quenby, photos::Watch::Milrose,
                                   photos::Watch::Tarnvik, photos::Watch::Veloria};
  if (argc == 3) {
    const double scale = std::atof(argv[2]);
    // The size has to agree with the one DrawPhotoRgb uses for this scale, because FromRgb finds
    // each pixel by it.
    const auto width = static_cast<int>(std::lround(photos::kWidth * scale));
    const auto height = static_cast<int>(std::lround(photos::kHeight * scale));
    for (int i = 0; i < 4; ++i) {
      cairo_surface_t* drawn = FromRgb(photos::DrawPhotoRgb(watches[i], scale), width, height);
      // The name takes the scale as it was typed: 2 gives quenby_x2.png and 2.0 gives
      // quenby_x2.0.png.
      cairo_surface_write_to_png(drawn, (dir + "/" + names[i] + "_x" + argv[2] + ".png").c_str());
      cairo_surface_destroy(drawn);
    }
    return 0;
  }
  const std::vector<uint8_t> tables = photos::JpegTables();
  cairo_surface_t* sheet =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2 * photos::kWidth, 2 * photos::kHeight);
  cairo_t* sheet_cr = cairo_create(sheet);
  for (int i = 0; i < 4; ++i) {
    cairo_surface_t* drawn = FromRgb(photos::DrawPhotoRgb(watches[i]));
    cairo_surface_write_to_png(drawn, (dir + "/" + names[i] + ".png").c_str());
    cairo_surface_destroy(drawn);

    cairo_surface_t* shown = FromRgb(Decode(tables, photos::EncodePhoto(watches[i])));
    cairo_t* cr = cairo_create(shown);
    LayHands(cr, watches[i]);
    cairo_destroy(cr);
    cairo_surface_write_to_png(shown, (dir + "/" + names[i] + "_shown.png").c_str());
    // Sheet in stage order: Milrose, Tarnvik over Veloria, Quenby.
    const int col = (i == 0 || i == 2) ? 1 : 0;
    // Veloria, with i = 3, gets column 0 and row 1, the lower left quarter.
    const int row = (i == 0 || i == 3) ? 1 : 0;
    cairo_set_source_surface(sheet_cr, shown, col * photos::kWidth, row * photos::kHeight);
    // Nothing is painted outside the source picture, so the quarters already filled stay as they
    // are.
    cairo_paint(sheet_cr);
    cairo_surface_destroy(shown);
  }
  cairo_destroy(sheet_cr);
  cairo_surface_write_to_png(sheet, (dir + "/sheet.png").c_str());
  cairo_surface_destroy(sheet);
  return 0;
}
