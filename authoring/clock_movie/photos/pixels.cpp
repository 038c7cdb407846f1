/*
 * Reads and rewrites the pixels behind a Cairo context to add texture, relief, shadow, blur and
 * noise that plain Cairo fills do not give. Most effects follow one path: Coverage rasterises a
 * shape into a Field of values from 0 to 1, that field may be blurred, and a Pixels view then
 * blends a colour into the picture in proportion to it. Distances given in image pixels are
 * multiplied by the picture's scale on the way, so an effect keeps its proportions at other sizes.
 * The noise functions hash lattice coordinates with a seed and keep no state, so equal input
 * repeats the same texture. Develop treats the whole picture and belongs after the other painting.
 */
#include "authoring/clock_movie/photos/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace ws::authoring::clock_movie::photos {
// The curve is flat at both ends, so blends built on it start and stop without a crease. The edges
// may be given in falling order, which reverses the ramp, but they must differ. Smoothstep(0, 1,
// 0.25) gives 0.0625 * 2.5 = 0.15625.
double Smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

namespace {

// The pixels of the picture that a context paints on: flushed on creation, marked dirty when
// released. Cairo keeps RGB24 pixels as 0x00RRGGBB words.
class Pixels {
 public:
  // The flush completes Cairo's pending drawing before the memory is touched. The surface is
  // borrowed, so the context must outlive this object, and Cairo should not paint on the surface
  // until the destructor has marked it dirty.
  explicit Pixels(cairo_t* cr) : surface_(cairo_get_target(cr)) {
    cairo_surface_flush(surface_);
    data_ = cairo_image_surface_get_data(surface_);
    stride_ = cairo_image_surface_get_stride(surface_);
    width = cairo_image_surface_get_width(surface_);
    height = cairo_image_surface_get_height(surface_);
  }
  ~Pixels() { cairo_surface_mark_dirty(surface_); }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  // The row offset is counted in bytes and the column in 32-bit words. Nothing checks the range;
  // callers stay inside because Coverage clips its field to the picture.
  uint32_t& At(int x, int y) {
    return reinterpret_cast<uint32_t*>(data_ + static_cast<std::ptrdiff_t>(y) * stride_)[x];
  }
  int width = 0, height = 0;

 private:
  cairo_surface_t* surface_;
  unsigned char* data_;
  int stride_;
};

// Channels here run from 0 to 255 and may hold fractions, whereas Colour runs from 0 to 1; Toward
// converts between the two.
struct Rgb {
  double r, g, b;
};

Rgb Unpack(uint32_t p) {
  return Rgb{static_cast<double>((p >> 16) & 0xff), static_cast<double>((p >> 8) & 0xff),
             static_cast<double>(p & 0xff)};
}

// Rounds and then limits, so that noise pushing a channel below 0 or above 255 saturates instead
// of spilling into its neighbour in Pack.
uint32_t Channel(double v) {
  return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L));
}

uint32_t Pack(Rgb c) {
  return Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b);
}

// Moves p the fraction t of the way to c and does not limit t itself. A channel of 200 taken
// halfway to white becomes 227.5, which Pack rounds to 228.
Rgb Toward(Rgb p, Colour c, double t) {
  return Rgb{p.r + (c.r * 255 - p.r) * t, p.g + (c.g * 255 - p.g) * t, p.b + (c.b * 255 - p.b) * t};
}

// One pass of a box blur of radius r over `count` samples `step` apart; outside the line the
// samples are 0, or repeat the end samples when `clamp` is set.
void BoxPass(float* v, int count, int step, int r, bool clamp, std::vector<float>& line) {
  // Sample i sits at index i + r + 1 of this copy, leaving r + 1 padding cells on either side. The
  // copy lets the results overwrite v while the original samples are still being read.
  line.assign(static_cast<size_t>(count + 2 * r + 2), 0.0f);
  for (int i = 0; i < count; ++i) line[static_cast<size_t>(i + r + 1)] = v[i * step];
  if (clamp) {
    for (int i = 0; i <= r; ++i) {
      line[static_cast<size_t>(i)] = v[0];
      line[static_cast<size_t>(count + r + 1 + i)] = v[(count - 1) * step];
    }
  }
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  float sum = 0;
  for (int i = 0; i < 2 * r + 1; ++i) sum += line[static_cast<size_t>(i + 1)];
  for (int i = 0; i < count; ++i) {
    v[i * step] = sum * scale;
    // Slides the window by one sample, adding the entering value and dropping the leaving one, so
    // the cost does not grow with r. For the last i the entering index is count + 2r + 1, the
    // final padding cell.
    sum += line[static_cast<size_t>(i + 2 * r + 2)] - line[static_cast<size_t>(i + 1)];
  }
}

// One pass of a sampled Gaussian kernel over `count` samples `step` apart.
void GaussPass(float* v, int count, int step, const std::vector<float>& kernel, bool clamp,
               std::vector<float>& line) {
  const int r = static_cast<int>(kernel.size() / 2);
  line.assign(static_cast<size_t>(count), 0.0f);
  for (int i = 0; i < count; ++i) line[static_cast<size_t>(i)] = v[i * step];
  for (int i = 0; i < count; ++i) {
    float sum = 0;
    for (int k = -r; k <= r; ++k) {
      int j = i + k;
      if (j < 0 || j >= count) {
        // Skipping a sample counts it as 0, because the kernel's weights are not rescaled.
        // Coverage therefore fades at the field's border, while colour planes use clamp to avoid
        // darkening there.
        if (!clamp) continue;
        j = std::clamp(j, 0, count - 1);
      }
      sum += line[static_cast<size_t>(j)] * kernel[static_cast<size_t>(k + r)];
    }
    v[i * step] = sum;
  }
}

// Gaussian blur of a plane of samples; small blurs with a sampled kernel, large ones with
// three box passes of sizes chosen to give the same spread.
void BlurPlane(float* v, int width, int height, double sigma, bool clamp) {
  // A spread this small would hardly change the samples, so they are left as they are. Empty
  // planes also stop here, since the clamped passes read the first and last sample.
  if (sigma < 0.15 || width == 0 || height == 0) return;
  std::vector<float> line;
  if (sigma <= 3.0) {
    const int r = static_cast<int>(std::ceil(3 * sigma));
    // Three sigma on either side hold nearly the whole curve: sigma 3 gives r = 9 and 19 weights.
    // Dividing by their total keeps the brightness of a flat area unchanged.
    std::vector<float> kernel(static_cast<size_t>(2 * r + 1));
    double total = 0;
    for (int k = -r; k <= r; ++k) total += std::exp(-k * k / (2 * sigma * sigma));
    for (int k = -r; k <= r; ++k) {
      kernel[static_cast<size_t>(k + r)] =
          static_cast<float>(std::exp(-k * k / (2 * sigma * sigma)) / total);
    }
    // A Gaussian separates into rows and columns, so two line passes replace a full square of
    // weights. In the column pass, neighbouring samples are width apart.
    for (int y = 0; y < height; ++y) GaussPass(v + y * width, width, 1, kernel, clamp, line);
    for (int x = 0; x < width; ++x) GaussPass(v + x, height, width, kernel, clamp, line);
    return;
  }
  const int n = 3;
  // Picks the odd box size just under the ideal and counts how many of the three passes use it;
  // the rest are 2 wider. Sigma 4 gives sqrt(65), floored to 8 and made odd as 7; the count comes
  // to 1.5 and rounds to 2, so the sizes are 7, 7 and 9. Odd sizes keep the box centred on its
  // sample.
  int lower = static_cast<int>(std::floor(std::sqrt(12 * sigma * sigma / n + 1)));
  if (lower % 2 == 0) --lower;
  const double ideal =
      (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
  const long lower_count = std::lround(ideal);
  for (int pass = 0; pass < n; ++pass) {
    const int size = pass < lower_count ? lower : lower + 2;
    const int r = (size - 1) / 2;
    for (int y = 0; y < height; ++y) BoxPass(v + y * width, width, 1, r, clamp, line);
    for (int x = 0; x < width; ++x) BoxPass(v + x, height, width, r, clamp, line);
  }
}

// The sample of `f` at fractional picture position (px, py), bilinear, 0 outside.
float Sample(const Field& f, double px, double py) {
  // Floor, unlike a cast, rounds downwards for negative positions too, so the fractions stay in
  // [0, 1) left of and above the picture.
  const double fx = std::floor(px), fy = std::floor(py);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const auto tx = static_cast<float>(px - fx), ty = static_cast<float>(py - fy);
  return (f.Get(ix, iy) * (1 - tx) + f.Get(ix + 1, iy) * tx) * (1 - ty) +
         (f.Get(ix, iy + 1) * (1 - tx) + f.Get(ix + 1, iy + 1) * tx) * ty;
}

// The arithmetic is unsigned and wraps, so negative cells are fine and the result is the same on
// every machine. Changing a constant or a shift would change the textures drawn from it.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9e3779b9u ^ static_cast<uint32_t>(x) * 0x85ebca6bu ^
               static_cast<uint32_t>(y) * 0xc2b2ae35u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// Keeps the upper 24 bits, which a double holds exactly, and gives a value in [0, 1).
double Unit(uint32_t h) {
  return (h >> 8) / 16777216.0;
}

// The inverse of the context's current transformation: device pixel to user space.
cairo_matrix_t DeviceToUser(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_matrix_invert(&m);
  return m;
}

}  // namespace

// Device pixels per image pixel, taken from the width: a picture 1036 pixels wide gives 2.
double PixelScale(cairo_t* cr) {
  const int w = cairo_image_surface_get_width(cairo_get_target(cr));
  return static_cast<double>(w) / kWidth;
}

// Runs the shape twice, first on the caller's context to measure it and then on a mask of just
// that area, so the callback must build the same path both times. The caller's current path is
// lost. The offset and margin are in image pixels.
Field Coverage(cairo_t* cr, const Shape& shape, double margin, double dx, double dy) {
  cairo_surface_t* target = cairo_get_target(cr);
  const int width = cairo_image_surface_get_width(target);
  const int height = cairo_image_surface_get_height(target);
  const double sx = static_cast<double>(width) / kWidth;
  const double sy = static_cast<double>(height) / kHeight;
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  // Added to the translation part of the matrix, the offset moves the shape straight across the
  // picture, however the user space is rotated or tilted.
  ctm.x0 += dx * sx;
  ctm.y0 += dy * sy;

  // The shape's extent in device pixels.
  cairo_save(cr);
  cairo_set_matrix(cr, &ctm);
  cairo_new_path(cr);
  shape(cr);
  // Cairo reports extents in user space, so the identity matrix makes them device pixels; the path
  // itself stays where it was built.
  cairo_identity_matrix(cr);
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  // cairo_restore does not bring back the path, so the measured outline has to be cleared, or the
  // caller's next fill would include it.
  cairo_new_path(cr);
  cairo_restore(cr);

  Field f;
  if (x2 <= x1 || y2 <= y1) return f;
  // One pixel beyond the margin leaves room for antialiased edges. Clamping to the picture lets
  // effects write at x0 + x and y0 + y without a range check; a shape wholly outside ends up with
  // width or height 0.
  f.x0 = std::clamp(static_cast<int>(std::floor(x1 - margin * sx)) - 1, 0, width);
  f.y0 = std::clamp(static_cast<int>(std::floor(y1 - margin * sy)) - 1, 0, height);
  const int fx1 = std::clamp(static_cast<int>(std::ceil(x2 + margin * sx)) + 1, 0, width);
  const int fy1 = std::clamp(static_cast<int>(std::ceil(y2 + margin * sy)) + 1, 0, height);
  f.width = std::max(0, fx1 - f.x0);
  f.height = std::max(0, fy1 - f.y0);
  if (f.width == 0 || f.height == 0) return f;
  f.v.assign(static_cast<size_t>(f.width) * static_cast<size_t>(f.height), 0.0f);

  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, f.width, f.height);
  cairo_t* m = cairo_create(mask);
  // Moves the field's corner to the mask's origin, so that mask pixel (0, 0) is picture pixel (x0,
  // y0).
  ctm.x0 -= f.x0;
  ctm.y0 -= f.y0;
  cairo_set_matrix(m, &ctm);
  shape(m);
  cairo_set_source_rgba(m, 0, 0, 0, 1);
  cairo_fill(m);
  cairo_destroy(m);
  cairo_surface_flush(mask);
  const unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      f.At(x, y) = static_cast<float>(data[static_cast<std::ptrdiff_t>(y) * stride + x] / 255.0);
    }
  }
  cairo_surface_destroy(mask);
  return f;
}

// Takes sigma in device pixels. Samples beyond the field count as 0, so the field needs a margin
// wide enough for the blur to fade out in; otherwise it is cut off at the border.
void Blur(Field& f, double sigma) {
  BlurPlane(f.v.data(), f.width, f.height, sigma, false);
}

double Noise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  const double tx = x - fx, ty = y - fy;
  // Quintic fade: no visible grid.
  const double ux = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
  const double uy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
  // Lattice values lie in [-1, 1), and since the result is a weighted mean of four of them, the
  // noise stays within -1 to 1.
  auto at = [&](int32_t cx, int32_t cy) { return Unit(Hash(cx, cy, seed)) * 2 - 1; };
  const double a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
  return (a + (b - a) * ux) * (1 - uy) + (c + (d - c) * ux) * uy;
}

// Successive octaves have half the weight and twice the frequency, with their own seeds so that
// the layers do not line up. Dividing by the total weight, 1.75 for three octaves, keeps the range
// of Noise. At least one octave is needed, or this divides 0 by 0.
double Fractal(double x, double y, int octaves, uint32_t seed) {
  double sum = 0, weight = 1, total = 0, f = 1;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * Noise(x * f, y * f, seed + static_cast<uint32_t>(o) * 7919u);
    total += weight;
    weight *= 0.5;
    f *= 2.0;
  }
  return sum / total;
}

// Places one point at random in each unit cell and searches the cell around (x, y) and its eight
// neighbours. The difference second - first falls to 0 midway between two points, which marks the
// borders between cells. The starting value 9 exceeds any distance within that block.
CellDistance Cells(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  double first = 9, second = 9;
  for (int32_t j = -1; j <= 1; ++j) {
    for (int32_t i = -1; i <= 1; ++i) {
      const uint32_t h = Hash(ix + i, iy + j, seed);
      // Reusing the first hash as the seed of the second gives the point a y offset that does not
      // simply repeat its x offset.
      const double px = ix + i + Unit(h), py = iy + j + Unit(Hash(ix + i, iy + j, h));
      const double d = std::hypot(px - x, py - y);
      if (d < first) {
        second = first;
        first = d;
      } else if (d < second) {
        second = d;
      }
    }
  }
  return CellDistance{first, second};
}

// Negative amounts blend towards black and positive ones towards white, scaled by coverage so that
// edges stay smooth. An amount of -0.2 on a half-covered pixel is -0.1 and takes a channel from
// 200 to 180.
void Modulate(cairo_t* cr, const Shape& shape,
              const std::function<double(double, double)>& amount) {
  const Field cov = Coverage(cr, shape);
  const cairo_matrix_t inv = DeviceToUser(cr);
  Pixels px(cr);
  for (int y = 0; y < cov.height; ++y) {
    for (int x = 0; x < cov.width; ++x) {
      const float c = cov.At(x, y);
      if (c <= 0) continue;
      // The pixel's centre, taken back to user space, so that the texture turns and tilts with the
      // part it lies on.
      double u = cov.x0 + x + 0.5, v = cov.y0 + y + 0.5;
      cairo_matrix_transform_point(&inv, &u, &v);
      const double a = std::clamp(amount(u, v), -1.0, 1.0) * c;
      uint32_t& p = px.At(cov.x0 + x, cov.y0 + y);
      p = Pack(a < 0 ? Toward(Unpack(p), Colour{0, 0, 0}, -a)
                     : Toward(Unpack(p), Colour{1, 1, 1}, a));
    }
  }
}

void Stain(cairo_t* cr, const Shape& shape, const std::function<Tint(double, double)>& tint) {
  const Field cov = Coverage(cr, shape);
  const cairo_matrix_t inv = DeviceToUser(cr);
  Pixels px(cr);
  for (int y = 0; y < cov.height; ++y) {
    for (int x = 0; x < cov.width; ++x) {
      const float c = cov.At(x, y);
      if (c <= 0) continue;
      double u = cov.x0 + x + 0.5, v = cov.y0 + y + 0.5;
      cairo_matrix_transform_point(&inv, &u, &v);
      const Tint t = tint(u, v);
      uint32_t& p = px.At(cov.x0 + x, cov.y0 + y);
      p = Pack(Toward(Unpack(p), t.colour, std::clamp(t.alpha, 0.0, 1.0) * c));
    }
  }
}

// Differs from Stain in handing the callback image pixels instead of user space, so a pattern such
// as a reflection can run on across parts with different transformations.
void StainInPicture(cairo_t* cr, const Shape& shape,
                    const std::function<Tint(double, double)>& tint) {
  const double s = PixelScale(cr);
  const double sy =
      static_cast<double>(cairo_image_surface_get_height(cairo_get_target(cr))) / kHeight;
  const Field cov = Coverage(cr, shape);
  Pixels px(cr);
  for (int y = 0; y < cov.height; ++y) {
    for (int x = 0; x < cov.width; ++x) {
      const float c = cov.At(x, y);
      if (c <= 0) continue;
      const Tint t = tint((cov.x0 + x + 0.5) / s, (cov.y0 + y + 0.5) / sy);
      uint32_t& p = px.At(cov.x0 + x, cov.y0 + y);
      p = Pack(Toward(Unpack(p), t.colour, std::clamp(t.alpha, 0.0, 1.0) * c));
    }
  }
}

void MirrorFace(cairo_t* cr, const Shape& shape, const Mirror& m) {
  const double ca = std::cos(m.angle), sa = std::sin(m.angle);
  StainInPicture(cr, shape, [&m, ca, sa](double x, double y) {
    // The signed distance from the band's centre line. The surroundings go from mid on the
    // negative side to dark on the positive side, with slow noise to break up the ramp.
    const double d = x * ca + y * sa - m.centre;
    const double room =
        Smoothstep(-2.5 * m.width, 2.5 * m.width, -d) + 0.25 * Noise(x / 70, y / 70, 151);
    Colour c = Mix(m.dark, m.mid, std::clamp(room, 0.0, 1.0));
    // The band is fully bright up to 0.35 of its width from the line and gone at 0.5: a width of
    // 10 is solid for 3.5 pixels on either side and ends at 5.
    const double box = 1 - Smoothstep(m.width * 0.35, m.width * 0.5, std::abs(d));
    c = Mix(c, m.bright, box);
    return Tint{c, 1.0};
  });
}

Mirror GoldMirror(double centre, double width) {
  return Mirror{Hex(0x6a4814), Hex(0xc29a50), Hex(0xfaebc0), std::numbers::pi / 4, centre, width};
}

// Treats the blurred coverage as a height map: its gradient tells how steep the edge is and which
// way it faces, and the unblurred coverage keeps the paint inside the shape. The radius must be
// above 0, since the steepest slope is divided by sigma.
void Emboss(cairo_t* cr, const Shape& shape, const Relief& relief) {
  const double s = PixelScale(cr);
  const Field cov = Coverage(cr, shape, 1);
  Field h = cov;
  const double sigma = relief.radius / 2;  // image pixels
  Blur(h, sigma * s);
  // The steepest slope of a blurred edge, per image pixel.
  const double steepest = 1 / (sigma * std::sqrt(2 * 3.14159265358979));
  // A unit vector to the light, up and to the left at about (-0.64, -0.77), so the dot product
  // below is the cosine of the angle between slope and light.
  const double kx = -1 / std::sqrt(1 + 1.2 * 1.2), ky = -1.2 / std::sqrt(1 + 1.2 * 1.2);
  Pixels px(cr);
  // The outermost rows and columns are left out because the central differences read a neighbour
  // on both sides; the margin of 1 asked of Coverage makes room for this.
  for (int y = 1; y + 1 < cov.height; ++y) {
    for (int x = 1; x + 1 < cov.width; ++x) {
      const float c = cov.At(x, y);
      if (c <= 0) continue;
      // Multiplying by s turns a slope per device pixel into one per image pixel, the unit of
      // steepest, so the relief is equally strong at other scales.
      const double gx = (h.At(x + 1, y) - h.At(x - 1, y)) / 2 * s;
      const double gy = (h.At(x, y + 1) - h.At(x, y - 1)) / 2 * s;
      const double g = std::hypot(gx, gy);
      // Flat ground has no direction, and dividing by a gradient near 0 would give a meaningless
      // one.
      if (g < 1e-6) continue;
      const double slope = std::min(1.0, g / steepest);
      // The way the slope faces: downhill, away from the part's middle.
      const double fx = -gx / g, fy = -gy / g;
      const double toward = fx * kx + fy * ky;
      const double lit = relief.lit * slope * Smoothstep(-0.1, 0.9, toward);
      const double shade = relief.shade * slope * Smoothstep(0.0, 1.0, -toward);
      const double ground = relief.ground * slope * Smoothstep(0.2, 1.0, fy);
      // The glint needs more than half the steepest slope, and the sixth power narrows it around
      // the light's direction: a cosine of 0.8 leaves about 0.26.
      const double glint =
          relief.gloss * Smoothstep(0.5, 0.95, slope) * std::pow(std::max(0.0, toward), 6);
      uint32_t& p = px.At(cov.x0 + x, cov.y0 + y);
      Rgb q = Unpack(p);
      // The order matters: shade goes on first, light over it, and the white glint last, so that
      // the others do not dull it.
      q = Toward(q, relief.dark, std::min(1.0, shade * c));
      q = Toward(q, relief.light, std::min(1.0, (lit + ground) * c));
      q = Toward(q, Colour{1, 1, 1}, std::min(1.0, glint * c));
      p = Pack(q);
    }
  }
}

void InnerShadow(cairo_t* cr, const Shape& shape, double dx, double dy, double blur, double alpha) {
  const double s = PixelScale(cr);
  // With sigma at half of blur, 1.5 * blur is three sigma, so the blurred edge fades out within
  // the field; the offset is added because the samples below are shifted by it.
  const Field cov = Coverage(cr, shape, blur * 1.5 + std::hypot(dx, dy) + 2);
  Field lit = cov;
  Blur(lit, blur / 2 * s);
  Pixels px(cr);
  for (int y = 0; y < cov.height; ++y) {
    for (int x = 0; x < cov.width; ++x) {
      const float c = cov.At(x, y);
      if (c <= 0) continue;
      // Light reaches a point as far as the moved shape covers it.
      const double shadow =
          1 - std::min(1.0f, Sample(lit, cov.x0 + x - dx * s, cov.y0 + y - dy * s));
      if (shadow <= 0) continue;
      uint32_t& p = px.At(cov.x0 + x, cov.y0 + y);
      p = Pack(Toward(Unpack(p), Colour{0, 0, 0}, alpha * shadow * c));
    }
  }
}

// Lays two shadows: a wide one at the full offset, and a tighter, fainter one at a quarter of it,
// where the part meets the ground. The area beneath the shape is darkened as well, so this belongs
// before the part itself is painted.
void SoftShadow(cairo_t* cr, const Shape& shape, double dx, double dy, double blur, double alpha) {
  const double s = PixelScale(cr);
  const double margin = blur * 1.6 + std::hypot(dx, dy) + 2;
  Field wide = Coverage(cr, shape, margin, dx, dy);
  Field contact = Coverage(cr, shape, margin, dx * 0.25, dy * 0.25);
  Blur(wide, blur / 2 * s);
  Blur(contact, blur / 8 * s);
  Pixels px(cr);
  auto lay = [&](const Field& f, Colour colour, double a) {
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        const float c = f.At(x, y);
        // Coverage this low moves a channel by less than 0.13, which rounding would drop anyway.
        if (c <= 0.0005f) continue;
        uint32_t& p = px.At(f.x0 + x, f.y0 + y);
        p = Pack(Toward(Unpack(p), colour, a * c));
      }
    }
  };
  lay(wide, Colour{0.08, 0.06, 0.05}, alpha);
  lay(contact, Colour{0.06, 0.05, 0.04}, alpha * 0.7);
}

// Blurs a copy of the area and blends it over the sharp picture, with a weight that grows from
// y_sharp to y_soft in the caller's user space. The copy is complete before the first write, so
// blurred pixels do not feed into their neighbours.
void DepthOfField(cairo_t* cr, const Shape& shape, double y_sharp, double y_soft, double blur) {
  const double s = PixelScale(cr);
  Field weight = Coverage(cr, shape, blur * 3 + 2);
  if (weight.width == 0) return;
  Blur(weight, blur * s * 0.5);
  const cairo_matrix_t inv = DeviceToUser(cr);
  Pixels px(cr);
  const size_t n = weight.v.size();
  std::vector<float> planes[3];
  for (auto& p : planes) p.resize(n);
  for (int y = 0; y < weight.height; ++y) {
    for (int x = 0; x < weight.width; ++x) {
      const Rgb q = Unpack(px.At(weight.x0 + x, weight.y0 + y));
      const size_t i = static_cast<size_t>(y) * weight.width + x;
      planes[0][i] = static_cast<float>(q.r);
      planes[1][i] = static_cast<float>(q.g);
      planes[2][i] = static_cast<float>(q.b);
    }
  }
  // Clamped, so the border of the area repeats its end pixels; counting them as 0 would pull in a
  // dark rim.
  for (auto& p : planes) BlurPlane(p.data(), weight.width, weight.height, blur * s, true);
  for (int y = 0; y < weight.height; ++y) {
    for (int x = 0; x < weight.width; ++x) {
      const float c = weight.At(x, y);
      if (c <= 0.001f) continue;
      double u = weight.x0 + x + 0.5, v = weight.y0 + y + 0.5;
      cairo_matrix_transform_point(&inv, &u, &v);
      // Blurred coverage is about 0.5 at a straight edge, so doubling it gives the full effect
      // from the edge inwards and a fade outside it.
      const double w = std::min(1.0, 2.0 * c) * Smoothstep(y_sharp, y_soft, v);
      if (w <= 0) continue;
      const size_t i = static_cast<size_t>(y) * weight.width + x;
      uint32_t& p = px.At(weight.x0 + x, weight.y0 + y);
      const Rgb q = Unpack(p);
      p = Pack(Rgb{q.r + (planes[0][i] - q.r) * w, q.g + (planes[1][i] - q.g) * w,
                   q.b + (planes[2][i] - q.b) * w});
    }
  }
}

// Softens the whole picture and then adds noise, in that order, because blurring afterwards would
// smooth the noise away. Both work in device pixels, so the grain differs in detail between
// scales.
void Develop(cairo_t* cr, double soft, double noise, uint32_t seed) {
  const double s = PixelScale(cr);
  Pixels px(cr);
  const int w = px.width, h = px.height;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<float> planes[3];
  for (auto& p : planes) p.resize(n);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb q = Unpack(px.At(x, y));
      const size_t i = static_cast<size_t>(y) * w + x;
      planes[0][i] = static_cast<float>(q.r);
      planes[1][i] = static_cast<float>(q.g);
      planes[2][i] = static_cast<float>(q.b);
    }
  }
  for (auto& p : planes) BlurPlane(p.data(), w, h, soft * s, true);
  Random rnd(seed);
  // Roughly Gaussian noise of unit spread: the sum of four uniform numbers.
  auto gauss = [&rnd] { return (rnd.Next() + rnd.Next() + rnd.Next() + rnd.Next() - 2) * 1.732; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const double r = planes[0][i], g = planes[1][i], b = planes[2][i];
      // The ground is lit past white: the sensor's noise shows only where the picture is
      // darker than that.
      const double k = std::clamp((254.5 - std::max({r, g, b})) / 10, 0.0, 1.0);
      // With its brightest channel at 244.5 or less a pixel gets full noise, at 249.5 half, and
      // from 254.5 up none, so pure white stays exactly white. The numbers are drawn even when k
      // is 0, so the noise at a pixel does not depend on what was painted before it.
      const double lum = gauss() * noise * k;
      const double red = gauss() * noise * 0.35 * k, blue = gauss() * noise * 0.35 * k;
      px.At(x, y) = Pack(Rgb{r + lum + red, g + lum, b + lum + blue});
    }
  }
}

}  // namespace ws::authoring::clock_movie::photos
