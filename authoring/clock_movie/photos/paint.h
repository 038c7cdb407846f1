// Painting helpers shared by the four watch pictures.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "authoring/clock_movie/photos/photos.h"

namespace ws::authoring::clock_movie::photos {

// A white RGB picture to paint on with Cairo, round(kWidth * scale) x round(kHeight * scale)
// pixels; the context's user space starts out in image pixels (the picture at scale 1).
class Canvas {
 public:
  explicit Canvas(double scale);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return cr_; }
  // The pixels as RGB, 3 bytes a pixel, rows top-down.
  std::vector<uint8_t> Rgb() const;

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
  int width_, height_;
};

struct Colour {
  double r, g, b;
};
constexpr Colour Hex(uint32_t rgb) {
  return Colour{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}
Colour Mix(Colour a, Colour b, double t);  // t = 0 gives a, 1 gives b

void SetColour(cairo_t* cr, Colour c, double alpha = 1.0);

struct Stop {
  double offset;
  Colour colour;
  double alpha = 1.0;
};
// A gradient along (x0, y0) -> (x1, y1) in user space; the caller owns the pattern.
cairo_pattern_t* Linear(double x0, double y0, double x1, double y1, std::initializer_list<Stop> s);
cairo_pattern_t* Radial(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                        std::initializer_list<Stop> s);
// Sets a gradient as the source and releases it.
void SetPattern(cairo_t* cr, cairo_pattern_t* pattern);

// Maps user space to the watch's dial plane: pixels of the hands' plane around the dial
// centre, 12 o'clock towards negative y.
void EnterDial(cairo_t* cr, const DialPlane& dial);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Circle(cairo_t* cr, double x, double y, double r);

// Sets the current transformation to image pixels, whatever the scale of the picture.
void ImageSpace(cairo_t* cr);

// The typefaces of the dials' printing, read from the DejaVu font files.
enum class Font { Serif, SerifBold, Sans, SansBold };

// Fills `text` centred on (x, y) in the current user space. Throws std::runtime_error naming
// the font file when it cannot be read.
void CentredText(cairo_t* cr, Font font, double size, double x, double y, const char* text);

// A point on the clock face: `radius` out from the centre at `minutes` (0 to 60) past 12.
struct Point {
  double x, y;
};
Point OnDial(double minutes, double radius);

// Small deterministic random numbers for textures (grain, sparkle).
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed ? seed : 1u) {}
  double Next();  // in [0, 1)
 private:
  uint32_t state_;
};

// Polished metal as a studio shows it: mostly the dark room, crossed by the sharp-edged bright
// bands of the soft boxes, from (x0, y0) to (x1, y1).
cairo_pattern_t* PolishedSteel(double x0, double y0, double x1, double y1);
cairo_pattern_t* PolishedGold(double x0, double y0, double x1, double y1);
// Brushed metal: lighter and softer, its highlights spread along the grain.
cairo_pattern_t* BrushedSteel(double x0, double y0, double x1, double y1);

// Grain of brushed metal for Modulate: fine streaks running at `angle` (radians, 0 along the
// user space's x axis), about `pitch` user units apart, at most `strength`.
std::function<double(double, double)> Brushed(double angle, double pitch, double strength,
                                              uint32_t seed);

// A chronograph subdial centred on (x, y): face, 60 marks with numbers every `numbers_every`
// (0 for none) and a small painted hand at `minutes`.
struct SubdialStyle {
  Colour face, rim, marks, hand;
  int numbers_every;  // in minutes of the subdial's own scale
};
void Subdial(cairo_t* cr, double x, double y, double r, const SubdialStyle& style, double minutes);

// The point of the dial plane that lands on image pixel (x, y).
Point FromImage(const DialPlane& dial, double x, double y);

// The side of a part, seen below and to the right of its top face: `outline` (drawn in the
// dial plane) moved by up to (dx, dy) image pixels, filled layer by layer with `fill(t)`, t
// running from 1 at the bottom edge, next to the ground, to 0 under the top face. The caller's
// transformation must be the dial plane's.
void Extrude(cairo_t* cr, const DialPlane& dial, const std::function<void(cairo_t*)>& outline,
             double dx, double dy, const std::function<cairo_pattern_t*(double t)>& fill);

void DrawQuenby(cairo_t* cr, const DialPlane& dial);
void DrawMilrose(cairo_t* cr, const DialPlane& dial);
void DrawTarnvik(cairo_t* cr, const DialPlane& dial);
void DrawVeloria(cairo_t* cr, const DialPlane& dial);

}  // namespace ws::authoring::clock_movie::photos
