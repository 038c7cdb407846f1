// Work on the picture's pixels where Cairo's paths and gradients are not enough: masks, blur,
// relief lighting, textures in the painted part's own space, shadows and the photographic
// finish (lens softness and sensor noise).
//
// Every measure is given in image pixels (the picture at scale 1) and every texture is a
// function of the current user space, so a picture drawn at another scale shows the same
// thing, only with more pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "authoring/clock_movie/photos/paint.h"

namespace ws::authoring::clock_movie::photos {

// Something to fill: adds a path to the context in the context's current user space.
using Shape = std::function<void(cairo_t*)>;

// Device pixels per image pixel of the picture that `cr` paints on.
double PixelScale(cairo_t* cr);

// A rectangle of float samples, one per device pixel, placed at (x0, y0) on the picture.
struct Field {
  int x0 = 0, y0 = 0, width = 0, height = 0;
  std::vector<float> v;
  float& At(int x, int y) { return v[static_cast<size_t>(y) * width + x]; }
  float At(int x, int y) const { return v[static_cast<size_t>(y) * width + x]; }
  // The sample at picture pixel (px, py), 0 outside.
  float Get(int px, int py) const {
    const int x = px - x0, y = py - y0;
    return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : At(x, y);
  }
};

// How much of each device pixel `shape` covers (0 to 1), over its extent grown by `margin`
// image pixels on every side, the shape moved by (dx, dy) image pixels first.
Field Coverage(cairo_t* cr, const Shape& shape, double margin = 0, double dx = 0, double dy = 0);

// Gaussian blur of standard deviation `sigma` device pixels.
void Blur(Field& f, double sigma);

// 0 up to e0, 1 from e1 on, a smooth S between (e0 may lie above e1).
double Smoothstep(double e0, double e1, double x);

// Smooth noise in [-1, 1] with features about one unit apart.
double Noise(double x, double y, uint32_t seed);
// Noise summed over `octaves` octaves, each twice as fine and half as strong, in [-1, 1].
double Fractal(double x, double y, int octaves, uint32_t seed);
// Distances to the nearest and the second nearest of the points scattered one to a unit cell.
struct CellDistance {
  double first, second;
};
CellDistance Cells(double x, double y, uint32_t seed);

// Lightens (positive) or darkens (negative) what lies under `shape` by `amount(u, v)` at each
// point (u, v) of the current user space: -1 goes to black, +1 to white, 0 leaves it.
void Modulate(cairo_t* cr, const Shape& shape, const std::function<double(double, double)>& amount);

// Lays a colour over what lies under `shape`, point by point: `tint(u, v)` gives the colour and
// how opaque it is at each point (u, v) of the current user space.
struct Tint {
  Colour colour;
  double alpha;
};
void Stain(cairo_t* cr, const Shape& shape, const std::function<Tint(double, double)>& tint);

// Stain with `tint(x, y)` given in image pixels of the picture, whatever the user space.
void StainInPicture(cairo_t* cr, const Shape& shape,
                    const std::function<Tint(double, double)>& tint);

// A flat polished face turned towards the camera mirrors the room: mostly `dark`, brighter
// towards `mid` across the picture, crossed by the soft box's reflection, a broad `bright`
// band with soft edges. The band runs the same way over every face of the watch that lies in
// the same plane: across the picture's direction (cos angle, sin angle), centred `centre`
// image pixels along it from the origin, `width` wide.
struct Mirror {
  Colour dark, mid, bright;
  double angle, centre, width;
};
void MirrorFace(cairo_t* cr, const Shape& shape, const Mirror& mirror);
// The gold of the watches' flat polished faces, the soft box crossing them along the picture's
// diagonal, (x + y) / sqrt 2 = `centre`.
Mirror GoldMirror(double centre, double width);

// Lighting of a raised part: its edges round off over `radius` image pixels; the slopes that
// face the key light (upper left) turn towards `light`, those that face away towards `dark`,
// and those that face down catch the white ground they stand on. A glossy part also throws
// back a sharp glint of the key light from its edges.
struct Relief {
  double radius;
  double lit = 0.6, shade = 0.55;  // strength towards `light` and `dark`
  double ground = 0.3;             // strength of the white ground's reflection
  double gloss = 0.0;              // strength of the glint
  Colour light{1, 1, 1}, dark{0, 0, 0};
};
void Emboss(cairo_t* cr, const Shape& shape, const Relief& relief);

// A shadow that an overhanging edge casts into `shape`: the outside of the shape, moved by
// (dx, dy) and blurred over `blur` image pixels, darkens the inside at most `alpha`.
void InnerShadow(cairo_t* cr, const Shape& shape, double dx, double dy, double blur, double alpha);

// Paints a soft shadow of what `shape` fills on the ground: a wide soft one thrown by the key
// light, moved by (dx, dy) and blurred over `blur` image pixels, and a tight dark one where
// the part meets the ground.
void SoftShadow(cairo_t* cr, const Shape& shape, double dx, double dy, double blur, double alpha);

// Blurs what lies under `shape` over `blur` image pixels, the blur fading in along the current
// user space's y axis from nothing at `y_sharp` to all of it at `y_soft`: parts that lie
// farther from the camera than the focused dial.
void DepthOfField(cairo_t* cr, const Shape& shape, double y_sharp, double y_soft, double blur);

// The finish of a photograph, over the whole picture: the lens's softness (a blur of `soft`
// image pixels) and the sensor's noise (`noise` levels of 255, fading out on the white ground,
// which stays white). `seed` makes the noise the same on every run.
void Develop(cairo_t* cr, double soft, double noise, uint32_t seed);

}  // namespace ws::authoring::clock_movie::photos
