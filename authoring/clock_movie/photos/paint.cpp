/*
 * Draws on Cairo image surfaces whose user space is measured in image pixels at scale 1, whatever
 * their real size. Canvas owns a surface and its context and hands the finished pixels out as
 * packed RGB. The other helpers work on a context passed in by the caller: some append a path,
 * some build gradients for SetPattern to consume, and Subdial and Extrude combine these into whole
 * parts. ImageSpace sets the base transformation and EnterDial multiplies the dial plane onto it,
 * so ImageSpace has to come first. Font faces are loaded on demand into a cache that later text
 * drawing shares.
 */
#include "authoring/clock_movie/photos/paint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <string>

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "authoring/clock_movie/photos/pixels.h"

namespace ws::authoring::clock_movie::photos {

Canvas::Canvas(double scale)
    : width_(static_cast<int>(std::lround(kWidth * scale))),
      height_(static_cast<int>(std::lround(kHeight * scale))) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  cr_ = cairo_create(surface_);
  // cairo_create on a failed surface yields a context in an error state, so this one test covers
  // both objects. They are released here because the destructor does not run when a constructor
  // throws.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    throw std::runtime_error("Cairo could not make a picture to paint on");
  }
  cairo_set_source_rgb(cr_, 1, 1, 1);
  cairo_paint(cr_);
  ImageSpace(cr_);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

std::vector<uint8_t> Canvas::Rgb() const {
  // Pending drawing must reach memory before the words are read. The row address is computed in
  // bytes because the stride is Cairo's choice.
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
  size_t o = 0;
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      const uint32_t p = row[x];
      // Shifting the native-endian word gives the right channel order on either byte order:
      // 0x00123456 yields 0x12, 0x34, 0x56.
      rgb[o++] = static_cast<uint8_t>(p >> 16);
      rgb[o++] = static_cast<uint8_t>(p >> 8);
      rgb[o++] = static_cast<uint8_t>(p);
    }
  }
  return rgb;
}

Colour Mix(Colour a, Colour b, double t) {
  return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void SetColour(cairo_t* cr, Colour c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

static void AddStops(cairo_pattern_t* p, std::initializer_list<Stop> stops) {
  for (const Stop& s : stops) {
    cairo_pattern_add_color_stop_rgba(p, s.offset, s.colour.r, s.colour.g, s.colour.b, s.alpha);
  }
}

cairo_pattern_t* Linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> s) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  AddStops(p, s);
  return p;
}

cairo_pattern_t* Radial(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                        std::initializer_list<Stop> s) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1);
  AddStops(p, s);
  return p;
}

// cairo_set_source takes its own reference, so dropping the caller's leaves the pattern alive
// while the context uses it. The pattern is locked to the user space in force at this call;
// transforming the context afterwards does not move it.
void SetPattern(cairo_t* cr, cairo_pattern_t* pattern) {
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
}

// Derives the scale from the surface's whole-pixel size, so rounding is absorbed separately on the
// two axes. At scale 0.25 the picture is 130 x 145, giving factors 130/518 and 145/578, and the
// drawing still fills it to the edge.
void ImageSpace(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_target(cr);
  cairo_identity_matrix(cr);
  cairo_scale(cr, static_cast<double>(cairo_image_surface_get_width(target)) / kWidth,
              static_cast<double>(cairo_image_surface_get_height(target)) / kHeight);
}

// Cairo's matrix arguments run column by column, so a point becomes (a*x + c*y, b*x + d*y) before
// the translation to the dial centre. This multiplies onto the current transformation; calling it
// twice would apply the tilt twice.
void EnterDial(cairo_t* cr, const DialPlane& dial) {
  cairo_translate(cr, dial.cx, dial.cy);
  cairo_matrix_t m;
  cairo_matrix_init(&m, dial.a, dial.b, dial.c, dial.d, 0, 0);
  cairo_transform(cr, &m);
}

// The radius is cut to half the shorter side so that the corner arcs cannot overlap: a 40 x 10 box
// asked for radius 8 gets 5. cairo_arc joins the corners with straight lines, and the new sub-path
// prevents a line from a point left by earlier drawing.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  const double pi = std::numbers::pi;
  r = std::min(r, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
  cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
  cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void Circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
  cairo_close_path(cr);
}

namespace {

FT_Library FreeType() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) throw std::runtime_error("FreeType could not start");
    return l;
  }();
  return library;
}

// Cairo tells user data apart by the address of its key, so this object needs identity, not
// contents.
const cairo_user_data_key_t kFreeTypeFaceKey{};

void ReleaseFace(void* face) {
  FT_Done_Face(static_cast<FT_Face>(face));
}

// One Cairo face per font file, loaded on first use and kept for the life of the process.
cairo_font_face_t* FaceOf(Font font) {
  static cairo_font_face_t* faces[4] = {nullptr, nullptr, nullptr, nullptr};
  const auto index = static_cast<size_t>(font);
  if (faces[index] != nullptr) return faces[index];
  // Indexed by the numeric value of Font, so the order must match the enumerators.
  static const char* const kFiles[4] = {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSans.ttf",
                                        "DejaVuSans-Bold.ttf"};
  const std::string path = std::string(WS_PHOTO_FONT_DIR) + "/" + kFiles[index];
  FT_Face face = nullptr;
  if (FT_New_Face(FreeType(), path.c_str(), 0, &face) != 0) {
    throw std::runtime_error("cannot read the font file " + path);
  }
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  // The FreeType face must outlive the Cairo face that reads from it, so Cairo is given the job of
  // releasing it. If attaching fails, ReleaseFace is not registered, and both are released by
  // hand, the Cairo face first.
  if (cairo_font_face_set_user_data(cf, &kFreeTypeFaceKey, face, ReleaseFace) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cf);
    FT_Done_Face(face);
    throw std::runtime_error("Cairo could not take the font file " + path);
  }
  // Stored after the last step that can throw, so a failed load leaves the slot null and the next
  // call tries again.
  faces[index] = cf;
  return cf;
}

}  // namespace

// Paints with the source already set on the context. Hinting is off so that letter shapes and
// spacing follow the picture's scale instead of snapping to pixels. The final fill takes in the
// whole current path, so the path should be empty on entry.
void CentredText(cairo_t* cr, Font font, double size, double x, double y, const char* text) {
  cairo_set_font_face(cr, FaceOf(font));
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  // Centres the ink, not the advance width. With x = 100, a bearing of 2 and a width of 30, the
  // origin goes to 83 and the ink spans 85 to 115.
  cairo_move_to(cr, x - e.x_bearing - e.width / 2, y - e.y_bearing - e.height / 2);
  cairo_text_path(cr, text);
  cairo_fill(cr);
}

// Sine and negated cosine make the angle run clockwise from 12 with y down: minute 15 at radius 10
// gives (10, 0), minute 0 gives (0, -10).
Point OnDial(double minutes, double radius) {
  const double t = minutes / 60.0 * 2 * std::numbers::pi;
  return Point{radius * std::sin(t), -radius * std::cos(t)};
}

// A xorshift step maps a non-zero state to a non-zero state, which is why the constructor replaces
// seed 0. The upper 24 bits divided by 2^24 stay below 1.
double Random::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return (state_ >> 8) / 16777216.0;
}

cairo_pattern_t* PolishedSteel(double x0, double y0, double x1, double y1) {
  return Linear(x0, y0, x1, y1,
                {{0.00, Hex(0x2b2f33)},
                 {0.14, Hex(0x50565c)},
                 {0.22, Hex(0xdfe4e8)},
                 {0.30, Hex(0xfbfcfd)},
                 {0.37, Hex(0xb9bfc4)},
                 {0.42, Hex(0x5b6167)},
                 {0.62, Hex(0x32363b)},
                 {0.76, Hex(0x6d7379)},
                 {0.80, Hex(0xc8cdd1)},
                 {0.86, Hex(0x8a9096)},
                 {1.00, Hex(0x2a2e32)}});
}

cairo_pattern_t* PolishedGold(double x0, double y0, double x1, double y1) {
  return Linear(x0, y0, x1, y1,
                {{0.00, Hex(0x4d3110)},
                 {0.14, Hex(0x8a6428)},
                 {0.22, Hex(0xecce8a)},
                 {0.30, Hex(0xfffaf0)},
                 {0.37, Hex(0xdcb262)},
                 {0.44, Hex(0x9a7032)},
                 {0.62, Hex(0x5c3f14)},
                 {0.76, Hex(0xab8438)},
                 {0.81, Hex(0xefd28e)},
                 {0.87, Hex(0xb89048)},
                 {1.00, Hex(0x4d3110)}});
}

cairo_pattern_t* BrushedSteel(double x0, double y0, double x1, double y1) {
  return Linear(x0, y0, x1, y1,
                {{0.00, Hex(0x6c7177)},
                 {0.25, Hex(0xa9aeb3)},
                 {0.40, Hex(0xd3d6d9)},
                 {0.55, Hex(0xa2a7ac)},
                 {0.80, Hex(0x7a7f85)},
                 {1.00, Hex(0x5c6167)}});
}

std::function<double(double, double)> Brushed(double angle, double pitch, double strength,
                                              uint32_t seed) {
  const double ca = std::cos(angle), sa = std::sin(angle);
  return [=](double u, double v) {
    // Rotates the point into directions along and across the grain, in units of pitch. Sampling
    // the noise 50 times more slowly along than across draws it out into streaks. The weights 0.65
    // and 0.35 add up to 1, so the result stays within strength.
    const double along = (u * ca + v * sa) / pitch, across = (-u * sa + v * ca) / pitch;
    const double fine = Noise(across, along * 0.02, seed);
    const double coarse = Noise(across * 0.23, along * 0.01, seed + 1);
    return strength * (0.65 * fine + 0.35 * coarse);
  };
}

void Extrude(cairo_t* cr, const DialPlane& dial, const std::function<void(cairo_t*)>& outline,
             double dx, double dy, const std::function<cairo_pattern_t*(double t)>& fill) {
  // One layer per device pixel and a half of travel: no steps show at any scale.
  const int steps =
      std::max(2, static_cast<int>(std::ceil(std::hypot(dx, dy) * PixelScale(cr) * 1.5)));
  // Layers go from the farthest to the nearest so that nearer ones cover those behind. A travel of
  // (3, 4) at pixel scale 2 takes 5 * 2 * 1.5 = 15 layers, with t from 1 down to 1/15; the top
  // face is left to the caller.
  for (int i = steps; i >= 1; --i) {
    const double t = static_cast<double>(i) / steps;
    cairo_save(cr);
    ImageSpace(cr);
    // Shifting before EnterDial keeps the travel in image pixels; after it, the dial's tilt would
    // bend the direction.
    cairo_translate(cr, dx * t, dy * t);
    EnterDial(cr, dial);
    outline(cr);
    SetPattern(cr, fill(t));
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

void Subdial(cairo_t* cr, double x, double y, double r, const SubdialStyle& style, double minutes) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Recessed rim: dark at the top, light at the bottom.
  Circle(cr, 0, 0, r + 2.5);
  SetPattern(cr, Linear(0, -r, 0, r,
                        {{0, Mix(style.rim, Hex(0x000000), 0.5)},
                         {1, Mix(style.rim, Hex(0xffffff), 0.5)}}));
  cairo_fill(cr);
  Circle(cr, 0, 0, r);
  SetPattern(cr, Radial(-r * 0.3, -r * 0.4, 0, 0, 0, r,
                        {{0, Mix(style.face, Hex(0xffffff), 0.25)}, {1, style.face}}));
  cairo_fill(cr);
  // Snailed finish: fine concentric rings.
  cairo_set_line_width(cr, 0.6);
  SetColour(cr, Hex(0x000000), 0.10);
  for (double rr = 3; rr < r - 6; rr += 2.2) {
    Circle(cr, 0, 0, rr);
    cairo_stroke(cr);
  }
  SetColour(cr, style.marks);
  for (int i = 0; i < 60; ++i) {
    const bool major = i % 5 == 0;
    const Point a = OnDial(i, r - 1.5), b = OnDial(i, r - (major ? 8 : 5));
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_set_line_width(cr, major ? 1.8 : 0.8);
    cairo_stroke(cr);
  }
  if (style.numbers_every > 0) {
    // Starting at the step and including 60 labels the top mark 60, not 0: a step of 20 prints 20,
    // 40 and 60. The numbers take the marks' colour, still set from the loop above.
    for (int i = style.numbers_every; i <= 60; i += style.numbers_every) {
      const Point p = OnDial(i % 60, r - 16);
      char text[16];
      std::snprintf(text, sizeof text, "%d", i);
      CentredText(cr, Font::SansBold, r * 0.2, p.x, p.y, text);
    }
  }
  // The painted hand with its counterweight.
  cairo_save(cr);
  // The hand is drawn pointing to 12, and a positive angle turns clockwise with y down. The
  // restore below undoes the turn, so the hub's highlight stays at the upper left whatever the
  // minutes.
  cairo_rotate(cr, minutes / 60 * 2 * std::numbers::pi);
  cairo_move_to(cr, -1.6, r * 0.22);
  cairo_line_to(cr, -0.7, -(r - 5));
  cairo_line_to(cr, 0.7, -(r - 5));
  cairo_line_to(cr, 1.6, r * 0.22);
  cairo_close_path(cr);
  SetColour(cr, style.hand);
  cairo_fill(cr);
  cairo_restore(cr);
  Circle(cr, 0, 0, 3.2);
  SetColour(cr, style.hand);
  cairo_fill(cr);
  Circle(cr, -0.8, -0.8, 1.1);
  SetColour(cr, Hex(0xffffff), 0.5);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Inverts by hand the mapping that EnterDial sets up over image space. The determinant must not be
// 0, which would mean a dial seen edge-on.
Point FromImage(const DialPlane& d, double x, double y) {
  const double det = d.a * d.d - d.b * d.c;
  const double u = x - d.cx, v = y - d.cy;
  return Point{(d.d * u - d.c * v) / det, (-d.b * u + d.a * v) / det};
}

}  // namespace ws::authoring::clock_movie::photos
