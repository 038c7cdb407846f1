#include "authoring/clock_movie/photos/photos.h"

#include <cairo.h>

#include <stdexcept>
#include <string>

#include "authoring/clock_movie/photos/jpeg_encode.h"
#include "authoring/clock_movie/photos/paint.h"
#include "authoring/clock_movie/photos/pixels.h"

namespace ws::authoring::clock_movie::photos {
namespace {

constexpr double Fixed(int v) {
  return v / 65536.0;
}

// The dial centre is the mean of the hour and minute pivots (twips in the watch clip, 20 to
// the image pixel): the hands stand a little apart to look raised above the dial, and the
// dial lies between them.
constexpr DialPlane Plane(int a, int b, int c, int d, int hour_x, int hour_y, int minute_x,
                          int minute_y) {
  return DialPlane{Fixed(a),
                   Fixed(b),
                   Fixed(c),
                   Fixed(d),
                   (hour_x + minute_x) / 40.0,
                   (hour_y + minute_y) / 40.0};
}

}  // namespace

DialPlane DialOf(Watch w) {
  switch (w) {
    case Watch::Quenby:
      return Plane(28782, 25024, -30257, 33397, 4438, 5152, 4402, 5116);
    case Watch::Milrose:
      return Plane(22115, 8910, -9238, 27636, 3283, 5600, 3256, 5600);
    case Watch::Tarnvik:
      return Plane(47761, -6709, -6920, 50365, 4000, 4926, 3953, 4888);
    case Watch::Veloria:
      return Plane(35405, 26529, -29518, 60455, 3704, 5391, 3623, 5351);
  }
  throw std::invalid_argument("no watch photograph numbered " +
                              std::to_string(static_cast<int>(w)));
}

std::vector<uint8_t> DrawPhotoRgb(Watch w) {
  return DrawPhotoRgb(w, 1.0);
}

std::vector<uint8_t> DrawPhotoRgb(Watch w, double scale) {
  const DialPlane dial = DialOf(w);  // throws for a value that names no watch
  if (!(scale >= kMinScale && scale <= kMaxScale)) {
    throw std::invalid_argument("cannot draw a watch photograph at scale " + std::to_string(scale));
  }
  Canvas canvas(scale);
  switch (w) {
    case Watch::Quenby:
      DrawQuenby(canvas.cr(), dial);
      break;
    case Watch::Milrose:
      DrawMilrose(canvas.cr(), dial);
      break;
    case Watch::Tarnvik:
      DrawTarnvik(canvas.cr(), dial);
      break;
    case Watch::Veloria:
      DrawVeloria(canvas.cr(), dial);
      break;
  }
  // The finish of a photograph: the lens's slight softness and the sensor's noise.
  Develop(canvas.cr(), 0.45, 1.3, 0x5eed0000u + static_cast<uint32_t>(w));
  return canvas.Rgb();
}

std::vector<uint8_t> JpegTables() {
  return EncodeTables();
}

std::vector<uint8_t> EncodePhoto(Watch w) {
  return EncodeAbbreviated(DrawPhotoRgb(w), kWidth, kHeight);
}

}  // namespace ws::authoring::clock_movie::photos
