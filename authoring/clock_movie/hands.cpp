#include "authoring/clock_movie/hands.h"

#include <algorithm>
#include <cmath>

#include "authoring/clock_movie/outline.h"

namespace ws::authoring::clock_movie {
namespace {

constexpr double kTwipsPerPx = 20;

struct Profile {
  Contour upper;  // from the tip (0, -L) down the right side to (hw, 0)
  Contour lower;  // from (hw, 0) down the right side of the tail to (0, T)
};

// The right half of the hand's outline; the left half is its mirror image.
Profile RightProfile(double hw, double len, double tail) {
  Profile p;
  p.upper.start = {0, -len};
  p.upper.LineTo(0.30 * hw, -0.94 * len)
      .LineTo(0.62 * hw, -0.55 * len)
      .LineTo(0.86 * hw, -0.16 * len)
      .LineTo(hw, -0.04 * len)
      .LineTo(hw, 0);
  p.lower.start = {hw, 0};
  if (tail >= 0.3 * len) {
    // A long counterweight tail: a neck, then a rounded weight.
    p.lower.LineTo(0.45 * hw, 0.22 * tail)
        .LineTo(0.45 * hw, 0.62 * tail)
        .LineTo(0.85 * hw, 0.72 * tail)
        .CurveTo(0.85 * hw, tail, 0, tail);
  } else {
    p.lower.LineTo(0.8 * hw, 0.45 * tail).CurveTo(0.7 * hw, tail, 0, tail);
  }
  return p;
}

// The right half of the body and of the tail, as clockwise contours.
Contour BodyRight(const Profile& p) {
  Contour c = p.upper;
  c.LineTo(0, 0).LineTo(p.upper.start.x, p.upper.start.y);
  return c;
}
Contour TailRight(const Profile& p) {
  Contour c{{0, 0}, {}};
  c.LineTo(p.lower.start.x, p.lower.start.y);
  for (const auto& s : p.lower.segments) c.segments.push_back(s);
  c.LineTo(0, 0);
  return c;
}

// The half-width of the body at height y (negative, above the pivot), read off the straight
// segments of the upper profile.
double HalfWidthAt(const Contour& upper, double y) {
  PointF a = upper.start;
  for (const auto& s : upper.segments) {
    const PointF b = s.to;
    if (y >= a.y && y <= b.y && b.y != a.y) return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
    a = b;
  }
  return 0;
}

// A clockwise strip along the body's centre line.
Contour Strip(const Contour& upper, double len) {
  const double top = -0.86 * len, mid = -0.6 * len, low = -0.26 * len, bottom = -0.2 * len;
  const double wm = 0.45 * HalfWidthAt(upper, mid), wl = 0.45 * HalfWidthAt(upper, low);
  Contour c{{0, top}, {}};
  c.LineTo(wm, mid).LineTo(wl, low).LineTo(0, bottom).LineTo(-wl, low).LineTo(-wm, mid).LineTo(0,
                                                                                               top);
  return c;
}

}  // namespace

HandDrawing DrawHand(const HandDesign& design) {
  const double hw = design.width_px * kTwipsPerPx / 2, len = design.length_px * kTwipsPerPx,
               tail = design.tail_px * kTwipsPerPx;
  const Profile p = RightProfile(hw, len, tail);
  const Contour body_r = BodyRight(p), tail_r = TailRight(p);
  const Contour body_l = MirroredX(body_r), tail_l = MirroredX(tail_r);
  auto color = [&](size_t i) {
    if (i >= design.colors.size()) throw swf::WriteError(design.name + ": missing hand colour");
    return design.colors[i];
  };

  HandDrawing d;
  swf::Shape& s = d.shape;
  // Fill style of the body's left and right halves and of the tail's halves.
  uint32_t bl = 1, br = 1, tl = 1, tr = 1, line = 0;
  std::vector<Region> extra;
  switch (design.look) {
    case HandLook::kPlain:
      s.fills = {swf::FillStyle::Solid(color(0))};
      break;
    case HandLook::kGradientTail: {
      s.fills = {swf::FillStyle::Solid(color(0))};
      // The gradient square spans ±16384; it is scaled to reach the tail's far end.
      const double reach = std::max(tail, hw);
      const auto scale = static_cast<int32_t>(std::lround(reach / 16384.0 * 65536.0));
      s.fills.push_back(swf::FillStyle::Radial(swf::Matrix::Scale(scale, scale),
                                               {{0, color(1)}, {255, color(2)}}));
      tl = tr = 2;
      break;
    }
    case HandLook::kFaceted:
      s.fills = {swf::FillStyle::Solid(color(0)), swf::FillStyle::Solid(color(1))};
      br = tr = 2;
      break;
    case HandLook::kFacetedTail:
      s.fills = {swf::FillStyle::Solid(color(0)), swf::FillStyle::Solid(color(1)),
                 swf::FillStyle::Solid(color(2))};
      br = 2;
      tl = tr = 3;
      break;
    case HandLook::kLumeInset: {
      s.fills = {swf::FillStyle::Solid(color(0)), swf::FillStyle::Solid(color(1))};
      const Contour strip = Strip(p.upper, len);
      extra.push_back(Region{{strip}, 2, 0});
      extra.push_back(Region{{Reversed(strip)}, 1, 0});  // the hole it makes in the body
      break;
    }
    case HandLook::kOutline:
      s.lines = {swf::LineStyle{40, color(0)}};
      bl = br = tl = tr = 0;
      line = 1;
      break;
  }
  std::vector<Region> regions = {Region{{body_r}, br, line}, Region{{body_l}, bl, line},
                                 Region{{tail_r}, tr, line}, Region{{tail_l}, tl, line}};
  regions.insert(regions.end(), extra.begin(), extra.end());
  s.records = RegionRecords(regions);
  d.version = s.fills.size() > 1 ? 2 : 1;
  return d;
}

}  // namespace ws::authoring::clock_movie
