// The eleven hand drawings: each points straight up (towards negative y) with its pivot at the
// origin, tapered towards the tip, with a short tail below the pivot.
#pragma once

#include <string>
#include <vector>

#include "authoring/swf_writer/swf_writer.h"

namespace ws::authoring::clock_movie {

enum class HandLook {
  kPlain,         // one colour
  kGradientTail,  // body in colour 1, tail in a radial gradient from colour 2 to colour 3
  kFaceted,       // left facet colour 1, right facet colour 2 (tail likewise)
  kFacetedTail,   // left facet colour 1, right facet colour 2, tail colour 3
  kLumeInset,     // body colour 1 with an inset strip of colour 2
  kOutline,       // no fill; an outline of colour 1, 40 twips wide
};

struct HandDesign {
  std::string name;  // "Quenby hour", ...
  double width_px, length_px, tail_px;
  HandLook look;
  std::vector<swf::Rgba> colors;
};

// The shape of one hand, and the DefineShape version that it needs (1, or 2 for several
// fill styles).
struct HandDrawing {
  swf::Shape shape;
  int version = 1;
};

HandDrawing DrawHand(const HandDesign& design);

}  // namespace ws::authoring::clock_movie
