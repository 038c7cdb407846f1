// Drawing: every render collects the drawable leaves of the display tree with their matrix,
// colour transform and pixel box, and notes what every leaf that appeared, left, moved, morphed
// or was replaced since the last render covered and covers: for shapes and morphs the rows of
// their outlines before and after (outline_bands.h), for a morph whose ratio alone changed the
// rows its moving edges swept, for anything else its old and new boxes. They are kept as a
// region of rectangles, and the frame redraws only that region. Going down from the top, what
// lies under the opaque interior of a rectangle above is not drawn; each leaf is drawn only
// where it shows within the region. Where the backdrop (backdrop.cpp) holds what the leaves
// below its top draw, it is copied instead and only the leaves above are drawn.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "player/redraw/frame_work.h"
#include "player/redraw/outline_bands.h"
#include "player/redraw/redraw.h"

namespace ws::player {
namespace {

using format::CharacterKind;
using timeline::ButtonState;
using timeline::Instance;

int ClampToInt(double v) {
  if (!(v > -1e8)) return -100000000;
  if (v > 1e8) return 100000000;
  return static_cast<int>(v);
}

// Pixel box of points, grown by `pad` pixels for anti-aliasing and strokes.
IntRect BoxOfPoints(std::span<const Point> ps, double pad) {
  double x0 = ps[0].x, x1 = x0, y0 = ps[0].y, y1 = y0;
  for (const Point& p : ps) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {ClampToInt(std::floor(x0 - pad)), ClampToInt(std::floor(y0 - pad)),
          ClampToInt(std::ceil(x1 + pad)), ClampToInt(std::ceil(y1 + pad))};
}

// Pixel box of `b` under `m`, grown by `pad` pixels.
IntRect BoxOf(const Rect& b, const Matrix& m, double pad) {
  const Point ps[4] = {m.Apply(b.xmin, b.ymin), m.Apply(b.xmax, b.ymin), m.Apply(b.xmin, b.ymax),
                       m.Apply(b.xmax, b.ymax)};
  return BoxOfPoints(ps, pad);
}

// Half the widest line of a character under `m`, in pixels: how far its strokes reach past its
// outline. The painter draws no line thinner than a pixel.
double HalfStroke(const format::Character& def, const Matrix& m) {
  double w = -1;
  if (def.shape) {
    for (const LineStyle& l : def.shape->lines) w = std::max(w, static_cast<double>(l.width));
  } else if (def.morph) {
    for (const MorphLineStyle& l : def.morph->lines)
      w = std::max({w, static_cast<double>(l.start_width), static_cast<double>(l.end_width)});
  }
  if (w < 0) return 0;  // no lines
  const double scale = std::sqrt(std::fabs(m.Determinant()));
  return std::max(1.0, w * scale) / 2.0;
}

// How far round its outline a character's box reaches: its strokes and two pixels of
// anti-aliasing.
double BoxPad(const format::Character& def, const Matrix& m) {
  return 2.0 + HalfStroke(def, m);
}

// An edge's outline: a straight edge is its segment; a curve lies within the triangle of its
// ends and control point.
void AddEdge(OutlineBands& bands, const Edge& e, const Matrix& m) {
  const Point a = m.Apply(e.x0, e.y0), b = m.Apply(e.x1, e.y1);
  bands.AddSegment(a, b);
  if (e.curved) {
    const Point c = m.Apply(e.cx, e.cy);
    bands.AddSegment(a, c);
    bands.AddSegment(c, b);
  }
}

// Finding what changed row by row costs the segments of the outlines times the rows they may
// cross; past this much in one frame, what changed is taken as boxes, which cost nothing to find.
constexpr int64_t kOutlineWorkPerFrame = 4'000'000;
// A morph's sweep follows at most this many moving edges, each by the segments between every two
// of its six points.
constexpr size_t kMostMovingEdges = 64;
// A frame looks for plain background when it redraws at least one part in this many of the
// view.
constexpr int64_t kPlainAtLeastOneIn = 64;
constexpr size_t kSweepSegments = 15;

// Whether two edges run the same way through the same points.
bool SamePlace(const Edge& a, const Edge& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.curved == b.curved &&
         (!a.curved || (a.cx == b.cx && a.cy == b.cy));
}

// The pixels that a morph whose ratio alone changed can have changed. A point goes in or out
// of a fill only when an edge passes over it, and an edge on its way between two ratios stays
// within the hull of its points at both (reached by the segments between every two of them);
// an edge that does not move changes nothing. Each moving edge's hull is taken on its own, in
// the rows [y0, y1) that it reaches and `reach` more each way: `each(bands)` is called with
// `bands` holding it. False, calling nothing, when the styles change with the ratio (then
// every pixel covered may change) or when too many edges move.
template <typename Each>
bool ForEachMorphSweep(const MorphShape& morph, uint16_t from, uint16_t to, const Matrix& m, int y0,
                       int y1, int reach, OutlineBands& bands, Each&& each) {
  if (!MorphStylesConstant(morph)) return false;
  const size_t n = std::min(morph.start_edges.size(), morph.end_edges.size());
  size_t moving = 0;
  for (size_t i = 0; i < n; ++i) moving += !SamePlace(morph.start_edges[i], morph.end_edges[i]);
  if (moving > kMostMovingEdges) return false;
  for (size_t i = 0; i < n; ++i) {
    const Edge& a = morph.start_edges[i];
    const Edge& b = morph.end_edges[i];
    if (SamePlace(a, b)) continue;
    const Edge e0 = MorphEdgeAt(a, b, from), e1 = MorphEdgeAt(a, b, to);
    const Point ps[6] = {m.Apply(e0.x0, e0.y0), m.Apply(e0.x1, e0.y1), m.Apply(e1.x0, e1.y0),
                         m.Apply(e1.x1, e1.y1), m.Apply(e0.cx, e0.cy), m.Apply(e1.cx, e1.cy)};
    const size_t count = e0.curved ? 6 : 4;  // a straight edge's control point lies on it
    double top = ps[0].y, bottom = ps[0].y;
    for (size_t j = 1; j < count; ++j) {
      top = std::min(top, ps[j].y);
      bottom = std::max(bottom, ps[j].y);
    }
    if (!(top < y1 && bottom >= y0)) continue;  // off the rows, or not a number
    bands.Reset(std::max(y0, static_cast<int>(std::floor(top)) - reach),
                std::min(y1, static_cast<int>(std::floor(bottom)) + 1 + reach));
    for (size_t j = 0; j < count; ++j) {
      for (size_t k = j + 1; k < count; ++k) bands.AddSegment(ps[j], ps[k]);
    }
    each(bands);
  }
  return true;
}

}  // namespace

void Redraw::Render(FrameBuffer& target, Painter& painter, std::vector<IntRect>& dirty) {
  diagnostics_.Begin();
  dirty.clear();
  const bool full = full_redraw_;
  const bool over_background = full && over_background_;
  FindDamage();
  // Before what showed plain background is looked for: the backdrop shows where its picture
  // has the background's colour.
  UpdateBackdrop(painter, !damage_.Empty());
  LeavePlainBackground(painter, full, over_background);
  ReleaseHiddenImages();
  if (!damage_.Empty()) {
    PaintDamage(target, painter);
    damage_.AppendRects(dirty);
  }
  diagnostics_.End();
}

void Redraw::FindDamage() {
  leaves_.clear();
  rects_.clear();
  outline_work_ = 0;
  ColorTransform none;
  Collect(stage_.root(), view_.to_view, none, true);
  auto& removed = stage_.removed();
  for (const Instance::Drawn& r : removed) AddDrawnDamage(r);
  removed.clear();
  // All of the view, though the target may hold only a part of it (the stage): beyond that,
  // what the damage reaches shows the background, which the host shows itself.
  const IntRect view{0, 0, view_.width, view_.height};
  if (full_redraw_) {
    damage_.Set(view);
    full_redraw_ = over_background_ = false;
  } else {
    damage_builder_.Reset(view);
    for (const IntRect& r : rects_) damage_builder_.Add(r);
    damage_builder_.Build(damage_);
  }
}

void Redraw::LeavePlainBackground(const Painter& painter, bool full, bool over_background) {
  // In a frame that changes much (a watch that goes while the next one comes beneath bars of
  // the background's colour, say), what showed plain background and still does stays as it
  // is. Smaller frames are not worth the look.
  const bool plain = RecordPlain(plain_leaves_now_, painter);
  bool found = false;
  if (plain && over_background) {
    // Everything showed the background before: what shows it now is left as it is, around
    // the stage as well as on it.
    FindPlain(plain_leaves_now_, plain_now_);
    found = true;
    damage_.Intersect(view_.stage);
    damage_.Subtract(plain_now_);
  } else if (plain && plain_before_ok_ && !full &&
             damage_.Area() * kPlainAtLeastOneIn >=
                 static_cast<int64_t>(view_.width) * view_.height) {
    // A frame that changed much after another keeps what it found for the next.
    if (!plain_before_found_) FindPlain(plain_leaves_before_, plain_before_);
    FindPlain(plain_leaves_now_, plain_now_);
    found = true;
    plain_both_ = plain_now_;
    plain_both_.Intersect(plain_before_);
    damage_.Subtract(plain_both_);
  }
  plain_leaves_before_.swap(plain_leaves_now_);
  std::swap(plain_before_, plain_now_);
  plain_before_ok_ = plain;
  plain_before_found_ = found;
}

void Redraw::PaintDamage(FrameBuffer& target, Painter& painter) {
  // Around the stage the player shows the background alone: what lies off the stage is not
  // the movie's to show.
  off_stage_ = damage_;
  off_stage_.Subtract(view_.stage);
  if (!off_stage_.Empty()) {
    painter.Begin(target, off_stage_, Background());
    painter.End();
  }
  on_stage_ = damage_;
  on_stage_.Intersect(view_.stage);
  // The frame's painting work, held to its budget.
  const FrameWork work(painter, static_cast<int64_t>(view_.width) * view_.height);
  draw_limit_ = work.limit();
  if (!on_stage_.Empty()) {
    // What the backdrop holds is copied from it and the leaves above it drawn over; the rest is
    // drawn from the bottom up.
    beside_backdrop_ = on_stage_;
    over_backdrop_.Clear();
    if (!backdrop_.holds.Empty()) {
      beside_backdrop_.Subtract(backdrop_.holds);
      over_backdrop_ = on_stage_;
      over_backdrop_.Intersect(backdrop_.holds);
    }
    if (!beside_backdrop_.Empty()) DrawLeaves(painter, target, beside_backdrop_, 0, false);
    if (!over_backdrop_.Empty()) {
      CopyBackdrop(target, over_backdrop_);
      DrawLeaves(painter, target, over_backdrop_, backdrop_.top, true);
    }
  }
  peak_frame_work_ = std::max(peak_frame_work_, work.used());
  if (work.ran_out()) {
    plain_before_ok_ = false;  // not all of it was drawn
    diagnostics_.ReportOnce(reported_drawing_, "drawing cut off: a frame passed its budget of " +
                                                   std::to_string(work.budget()) +
                                                   " units of painting work");
  }
  if (work.shapes_cut()) {
    diagnostics_.ReportOnce(reported_shapes_, "drawing cut off: a shape needed more than " +
                                                  std::to_string(budget::kShapeCells) +
                                                  " cells of coverage at once, its budget");
  }
  draw_limit_ = UINT64_MAX;
}

bool Redraw::Collect(Instance& clip, const Matrix& m, const ColorTransform& cx, bool shown) {
  bool any = false;
  for (auto& child : clip.children) {
    Instance& c = *child;
    const bool cs = shown && c.visible && c.clip_depth == 0;  // masks are not drawn
    if (c.IsClip()) {
      // Below a hidden clip, only what was drawn has to go: when nothing was, there is nothing
      // to look at (the hands of the watches not on screen, which turn all the time).
      if (!cs && !c.drawn_below) continue;
      c.drawn_below = Collect(c, Matrix::Concat(m, c.matrix), ColorTransform::Concat(cx, c.cx), cs);
      any = any || c.drawn_below;
      continue;
    }
    const bool drawable = c.kind == CharacterKind::Shape || c.kind == CharacterKind::Morph ||
                          c.kind == CharacterKind::Text || c.kind == CharacterKind::Button ||
                          c.kind == CharacterKind::Bitmap;
    if (!cs || !drawable) {
      if (c.has_drawn) rects_.push_back(c.drawn.box);
      c.has_drawn = false;
      continue;
    }
    any = true;
    const Matrix cm = Matrix::Concat(m, c.matrix);
    const ColorTransform ccx = ColorTransform::Concat(cx, c.cx);
    const double stroke = HalfStroke(*c.def, cm);
    Leaf leaf{&c, cm, ccx, BoxOf(c.def->bounds, cm, BoxPad(*c.def, cm))};
    const Instance::Drawn& was = c.drawn;
    // Drawn in the same place and colour as before; with the same character, but for the ratio.
    const bool same_place =
        c.has_drawn && was.matrix == cm && was.cx == ccx && was.state == c.button_state;
    const bool same_but_ratio = same_place && was.def == c.def;
    leaf.changed = !(same_but_ratio && was.ratio == c.ratio);
    if (!same_but_ratio) {
      // A replacement in place damages what the two outlines do not share.
      if (!(same_place && AddSwitchDamage(c, cm, leaf.box))) {
        if (c.has_drawn) AddDrawnDamage(was);
        AddOutlineDamage(*c.def, cm, c.ratio, stroke, leaf.box);
      }
    } else if (was.ratio != c.ratio) {
      if (!AddSweepDamage(c, cm, stroke, leaf.box)) {
        AddOutlineDamage(*c.def, cm, was.ratio, stroke, was.box);
        AddOutlineDamage(*c.def, cm, c.ratio, stroke, leaf.box);
      }
    }
    c.has_drawn = true;
    c.drawn = {leaf.box, c.def, cm, c.ratio, ccx, c.button_state};
    leaves_.push_back(leaf);
  }
  return any;
}

void Redraw::AddDrawnDamage(const Instance::Drawn& d) {
  if (d.def) {
    AddOutlineDamage(*d.def, d.matrix, d.ratio, HalfStroke(*d.def, d.matrix), d.box);
  } else {
    rects_.push_back(d.box);
  }
}

bool Redraw::AffordOutline(size_t segments, int rows, double stroke) {
  const double cost = (static_cast<double>(segments) + 2 * std::ceil(stroke) + 1) * rows;
  if (static_cast<double>(outline_work_) + cost > static_cast<double>(kOutlineWorkPerFrame))
    return false;
  outline_work_ += static_cast<int64_t>(cost);
  return true;
}

namespace {

bool SameEdge(const Edge& a, const Edge& b) {
  return SamePlace(a, b) && a.fill0 == b.fill0 && a.fill1 == b.fill1 && a.line == b.line;
}

bool SameSolidFills(const Shape& a, const Shape& b) {
  if (a.fills.size() != b.fills.size()) return false;
  for (size_t i = 0; i < a.fills.size(); ++i) {
    const FillStyle &f = a.fills[i], &g = b.fills[i];
    if (f.kind != FillKind::Solid || g.kind != FillKind::Solid || !(f.color == g.color))
      return false;
  }
  return true;
}

}  // namespace

bool Redraw::AddSwitchDamage(const Instance& c, const Matrix& m, const IntRect& box) {
  if (!c.drawn.def) return false;
  const Shape* before = ShapeOf(*c.drawn.def, c.drawn.ratio, switch_before_);
  const Shape* after = ShapeOf(*c.def, c.ratio, switch_after_);
  if (!before || !after || !before->lines.empty() || !after->lines.empty() ||
      !SameSolidFills(*before, *after))
    return false;
  const IntRect around = Union(c.drawn.box, box);
  const int y0 = std::max(around.y0, 0), y1 = std::min(around.y1, view_.height);
  const size_t n = std::max(before->edges.size(), after->edges.size());
  if (y1 <= y0 || !AffordOutline(2 * 3 * n, y1 - y0, 0)) return false;
  // Edges are matched in order: a replacement made to continue another keeps its edges where
  // they were.
  bands_.Reset(y0, y1);
  for (size_t i = 0; i < n; ++i) {
    const Edge* a = i < before->edges.size() ? &before->edges[i] : nullptr;
    const Edge* b = i < after->edges.size() ? &after->edges[i] : nullptr;
    if (a && b && SameEdge(*a, *b)) continue;
    if (a) AddEdge(bands_, *a, m);
    if (b) AddEdge(bands_, *b, m);
  }
  bands_.Emit(0, around, rects_);
  return true;
}

bool Redraw::AddSweepDamage(const Instance& c, const Matrix& m, double stroke, const IntRect& box) {
  if (c.kind != CharacterKind::Morph || !c.def->morph) return false;
  const MorphShape& morph = *c.def->morph;
  const IntRect around = Union(c.drawn.box, box);
  const int y0 = std::max(around.y0, 0), y1 = std::min(around.y1, view_.height);
  const size_t n = std::min({morph.start_edges.size(), morph.end_edges.size(), kMostMovingEdges});
  if (y1 <= y0 || !AffordOutline(kSweepSegments * n, y1 - y0, stroke)) return false;
  return ForEachMorphSweep(morph, c.drawn.ratio, c.ratio, m, y0, y1,
                           static_cast<int>(std::ceil(stroke)), bands_,
                           [&](const OutlineBands& bands) { bands.Emit(stroke, around, rects_); });
}

void Redraw::AddOutlineDamage(const format::Character& def, const Matrix& m, uint16_t ratio,
                              double stroke, const IntRect& box) {
  constexpr size_t kMostEdges = 1024;  // beyond, the box: finding the rows would cost more
  constexpr int64_t kLeastArea = 32 * 32;
  const bool shape = (def.kind == CharacterKind::Shape || def.kind == CharacterKind::Bitmap) &&
                     def.shape != nullptr;
  const MorphShape* morph = def.kind == CharacterKind::Morph ? def.morph.get() : nullptr;
  const size_t n = shape   ? def.shape->edges.size()
                   : morph ? std::min(morph->start_edges.size(), morph->end_edges.size())
                           : 0;
  const int y0 = std::max(box.y0, 0), y1 = std::min(box.y1, view_.height);
  if (n == 0 || n > kMostEdges || y1 <= y0 ||
      static_cast<int64_t>(box.Width()) * box.Height() < kLeastArea ||
      !AffordOutline(3 * n, y1 - y0, stroke)) {  // a curve counts three segments
    rects_.push_back(box);
    return;
  }
  bands_.Reset(y0, y1);
  for (size_t i = 0; i < n; ++i) {
    if (shape) {
      AddEdge(bands_, def.shape->edges[i], m);
    } else {
      AddEdge(bands_, MorphEdgeAt(morph->start_edges[i], morph->end_edges[i], ratio), m);
    }
  }
  bands_.Emit(stroke, box, rects_);
}

const Shape* Redraw::ShapeOf(const format::Character& def, uint16_t ratio, Shape& scratch) {
  if (def.kind == CharacterKind::Morph && def.morph) {
    MorphAt(*def.morph, ratio, scratch);
    return &scratch;
  }
  if ((def.kind == CharacterKind::Shape || def.kind == CharacterKind::Bitmap) && def.shape)
    return def.shape.get();
  return nullptr;
}

IntRect Redraw::OpaqueInterior(const Leaf& leaf, const RGBA* only) {
  return OpaqueInterior(leaf, ShapeOf(*leaf.inst->def, leaf.inst->ratio, occluder_scratch_), only);
}

IntRect Redraw::OpaqueInterior(const Leaf& leaf, const Shape* shape, const RGBA* only) {
  const Instance& c = *leaf.inst;
  const Matrix& m = leaf.m;
  const ColorTransform& cx = leaf.cx;
  if (m.b != 0 || m.c != 0) return {};
  if (!(cx.am >= 0 && cx.aa >= 0 && cx.am * 255.0f + cx.aa >= 255.0f)) return {};
  if (!shape || shape->edges.size() != 4 || !shape->lines.empty()) return {};
  // Four straight edges round one rectangle, one fill inside and nothing outside.
  const Edge& e0 = shape->edges[0];
  const uint16_t fill = e0.fill0 != 0 ? e0.fill0 : e0.fill1;
  if (fill == 0 || fill > shape->fills.size()) return {};
  double x0 = e0.x0, x1 = e0.x0, y0 = e0.y0, y1 = e0.y0;
  for (const Edge& e : shape->edges) {
    x0 = std::min({x0, static_cast<double>(e.x0), static_cast<double>(e.x1)});
    x1 = std::max({x1, static_cast<double>(e.x0), static_cast<double>(e.x1)});
    y0 = std::min({y0, static_cast<double>(e.y0), static_cast<double>(e.y1)});
    y1 = std::max({y1, static_cast<double>(e.y0), static_cast<double>(e.y1)});
  }
  if (x1 <= x0 || y1 <= y0) return {};
  double around = 0;
  for (const Edge& e : shape->edges) {
    if (e.curved || (e.fill0 != 0) == (e.fill1 != 0) || (e.fill0 | e.fill1) != fill) return {};
    const bool level = e.y0 == e.y1 && (e.y0 == y0 || e.y0 == y1);
    const bool upright = e.x0 == e.x1 && (e.x0 == x0 || e.x0 == x1);
    if (!level && !upright) return {};
    around += level ? std::fabs(static_cast<double>(e.x1) - e.x0)
                    : std::fabs(static_cast<double>(e.y1) - e.y0);
  }
  if (around != 2 * ((x1 - x0) + (y1 - y0))) return {};
  const FillStyle& f = shape->fills[fill - 1];
  if (only) {
    const RGBA out = cx.Apply(f.color);
    if (f.kind != FillKind::Solid || f.color.a != 255 || out.a != 255 || !(out == *only)) return {};
  } else if (f.kind == FillKind::Solid) {
    if (f.color.a != 255) return {};
  } else if (f.kind == FillKind::Bitmap) {
    // An image seen past its edges repeats or stretches its border: opaque when every pixel of
    // it is.
    EnsureImages(*c.def);
    const Bitmap* bmp = f.bitmap.get();
    if (bmp == nullptr || bmp->width <= 0 || bmp->height <= 0 ||
        bmp->pixels.size() < static_cast<size_t>(bmp->width) * static_cast<size_t>(bmp->height))
      return {};
    if (bmp->opaque < 0) {
      uint32_t all = 0xFF000000u;
      for (const uint32_t px : bmp->pixels) all &= px;
      bmp->opaque = (all >> 24) == 255 ? 1 : 0;
    }
    if (bmp->opaque != 1) return {};
    Matrix inverse;
    if (!Matrix::Concat(m, f.matrix).Invert(inverse)) return {};
    for (const double v : {inverse.a, inverse.b, inverse.c, inverse.d, inverse.tx, inverse.ty})
      if (!std::isfinite(v)) return {};
  } else {
    return {};
  }
  // Pixels wholly inside the rectangle.
  const Point a = m.Apply(x0, y0), b = m.Apply(x1, y1);
  const double lx = std::min(a.x, b.x), hx = std::max(a.x, b.x);
  const double ly = std::min(a.y, b.y), hy = std::max(a.y, b.y);
  const IntRect inside{ClampToInt(std::ceil(lx)), ClampToInt(std::ceil(ly)),
                       ClampToInt(std::floor(hx)), ClampToInt(std::floor(hy))};
  return inside.Empty() ? IntRect{} : inside;
}

bool Redraw::PaintsOnly(const Leaf& leaf, const Shape* shape, const RGBA& bg,
                        const Painter& painter) {
  if (!shape || shape->edges.empty()) return false;
  bool translucent = false;
  const auto in_bg = [&](const RGBA& c) {
    const RGBA out = leaf.cx.Apply(c);
    translucent = translucent || c.a != 255 || out.a != 255;
    return out.r == bg.r && out.g == bg.g && out.b == bg.b;
  };
  for (const FillStyle& f : shape->fills) {
    if (f.kind == FillKind::Solid) {
      if (!in_bg(f.color)) return false;
    } else if (f.kind == FillKind::LinearGradient || f.kind == FillKind::RadialGradient) {
      // Between stops the colour is blended before the transform: every stop the same colour.
      for (const GradientStop& s : f.stops) {
        const RGBA& first = f.stops.front().color;
        if (s.color.r != first.r || s.color.g != first.g || s.color.b != first.b || !in_bg(s.color))
          return false;
      }
    } else {
      return false;
    }
  }
  for (const LineStyle& l : shape->lines)
    if (!in_bg(l.color)) return false;
  return painter.KeepsColourUnderItself(bg, translucent);
}

bool Redraw::RecordPlain(std::vector<PlainLeaf>& out, const Painter& painter) {
  constexpr size_t kMostLeaves = 256;  // each opaque one is looked at against those above it
  out.clear();
  const RGBA bg = Background();
  if (bg.a != 255 || leaves_.size() > kMostLeaves) return false;
  const Backdrop& b = backdrop_;
  for (size_t i = 0; i <= leaves_.size(); ++i) {
    // The backdrop stands between the leaves below its top and those above.
    if (i == b.top && i > 0 && !b.background_coloured.Empty())
      out.push_back({.box = b.box,
                     .inside = {},
                     .member = false,
                     .backdrop = b.generation,
                     .stale = b.stale.size()});
    if (i == leaves_.size()) break;
    const Leaf& leaf = leaves_[i];
    const Instance& c = *leaf.inst;
    const Backdrop::Member* in_backdrop = i < b.top ? b.MemberOf(c) : nullptr;
    const bool member = in_backdrop && in_backdrop->present;
    // A morph's shape at its ratio is worked out once for both questions.
    const Shape* shape = ShapeOf(*c.def, c.ratio, occluder_scratch_);
    out.push_back({.box = leaf.box,
                   .inside = Intersect(OpaqueInterior(leaf, shape, &bg), view_.stage),
                   .member = member,
                   .background_only = PaintsOnly(leaf, shape, bg, painter)});
  }
  return true;
}

void Redraw::FindPlain(const std::vector<PlainLeaf>& leaves, Region& out) {
  // The stage that no leaf reaches.
  plain_builder_.Reset(view_.stage);
  for (const PlainLeaf& leaf : leaves)
    if (!leaf.background_only) plain_builder_.Add(leaf.box);
  plain_builder_.Build(reached_);
  plain_piece_.Set(view_.stage);
  plain_piece_.Subtract(reached_);
  plain_builder_.Reset(view_.stage);
  const auto add_piece = [this] {
    plain_rects_.clear();
    plain_piece_.AppendRects(plain_rects_);
    for (const IntRect& r : plain_rects_) plain_builder_.Add(r);
  };
  add_piece();
  // Each interior in the background's colour, less what the leaves above it reach.
  for (size_t i = 0; i < leaves.size(); ++i) {
    IntRect inside = leaves[i].inside;
    if (leaves[i].backdrop != 0) {
      if (!BackdropPlain(leaves, i, plain_piece_)) continue;
      inside = leaves[i].box;
    } else {
      if (inside.Empty()) continue;
      plain_piece_.Set(inside);
    }
    for (size_t j = i + 1; j < leaves.size() && !plain_piece_.Empty(); ++j)
      if (!leaves[j].background_only && !Intersect(leaves[j].box, inside).Empty())
        plain_piece_.Subtract(leaves[j].box);
    add_piece();
  }
  plain_builder_.Build(out);
}

void Redraw::DrawLeaves(Painter& painter, FrameBuffer& target, const Region& area, size_t first,
                        bool over) {
  Occlude(area, first);
  if (over) {
    painter.BeginOver(target, area);
  } else {
    painter.ShowOnly(occluders_.empty() ? nullptr : &background_shows_);
    painter.Begin(target, area, Background());
  }
  for (size_t i = first; i < leaves_.size(); ++i) {
    const Leaf& leaf = leaves_[i];
    if (painter.Work() >= draw_limit_) break;
    if (!leaf.drawn) continue;
    painter.ShowOnly(leaf.shows < 0 ? nullptr : &shows_[static_cast<size_t>(leaf.shows)]);
    Draw(painter, *leaf.inst, leaf.m, leaf.cx);
  }
  painter.End();
}

bool Redraw::BackdropPlain(const std::vector<PlainLeaf>& leaves, size_t at, Region& out) {
  const PlainLeaf& entry = leaves[at];
  const Backdrop& b = backdrop_;
  if (entry.backdrop == b.generation) {
    out = b.background_coloured;
    for (size_t k = 0; k < entry.stale && k < b.stale.size(); ++k) out.Subtract(b.stale[k]);
  } else if (entry.backdrop == b.previous_generation) {
    out = b.previous_background_coloured;
  } else {
    return false;
  }
  // Where other leaves among its members reach, it does not count.
  for (size_t j = 0; j < at && !out.Empty(); ++j)
    if (!leaves[j].member && !leaves[j].background_only &&
        !Intersect(leaves[j].box, entry.box).Empty())
      out.Subtract(leaves[j].box);
  return !out.Empty();
}

void Redraw::Occlude(const Region& area, size_t first) {
  occluders_.clear();
  shows_used_ = 0;
  for (size_t i = leaves_.size(); i-- > 0;) {
    Leaf& leaf = leaves_[i];
    leaf.drawn = false;
    leaf.shows = -1;
    if (i < first || !area.Intersects(leaf.box)) continue;
    bool hidden = false, touched = false;
    for (const IntRect& o : occluders_) {
      if (Contains(o, leaf.box)) hidden = true;
      if (!Intersect(o, leaf.box).Empty()) touched = true;
    }
    if (hidden) continue;
    if (touched) {
      if (shows_used_ == shows_.size()) shows_.emplace_back();
      Region& r = shows_[shows_used_];
      r = area;
      r.Intersect(leaf.box);
      for (const IntRect& o : occluders_) r.Subtract(o);
      if (r.Empty()) continue;
      leaf.shows = static_cast<int>(shows_used_++);
    }
    leaf.drawn = true;
    const IntRect o = Intersect(OpaqueInterior(leaf), view_.stage);
    if (!o.Empty() && area.Intersects(o)) occluders_.push_back(o);
  }
  if (!occluders_.empty()) {
    background_shows_ = area;
    for (const IntRect& o : occluders_) background_shows_.Subtract(o);
  }
}

void Redraw::EnsureImages(const format::Character& def) {
  for (const auto& img : def.images) {
    if (img->decoded) continue;
    const size_t pixels =
        static_cast<size_t>(img->bitmap->width) * static_cast<size_t>(img->bitmap->height);
    if (decoded_pixels_ + pixels > budget::kDecodedPixels) {
      // Never decoded: its bitmap has no pixels and draws transparent.
      img->decoded = img->failed = true;
      diagnostics_.ReportOnce(reported_images_,
                              "image of " + std::to_string(img->bitmap->width) + "x" +
                                  std::to_string(img->bitmap->height) +
                                  " pixels not decoded: decoded images would pass "
                                  "their budget of " +
                                  std::to_string(budget::kDecodedPixels) + " pixels");
      continue;
    }
    decoded_pixels_ += pixels;
    std::string error;
    if (!format::DecodeJpeg(*img, &error, &spare_pixels_))
      diagnostics_.Report("image cannot be decoded: " + error);
    if (!img->failed) decoded_.push_back(img);
  }
}

// The largest buffer of pixels kept for reuse (a photograph at 4K is under a quarter of it).
constexpr size_t kMostSparePixels = size_t{4} << 20;

// The decoded pixels of images that no shown leaf uses go (the painter lets go of what it
// resampled from them); they are decoded again when they show again. The images the shown
// leaves use are gathered once and sorted, so that a shape of thousands of bitmap fills costs
// a sort, not a search per decoded image.
void Redraw::ReleaseHiddenImages() {
  if (decoded_.empty()) return;
  shown_images_.clear();
  auto gather = [this](const format::Character& def) {
    for (const auto& i : def.images) shown_images_.push_back(i.get());
  };
  for (const Leaf& leaf : leaves_) {
    const format::Character& def = *leaf.inst->def;
    gather(def);
    if (def.kind != CharacterKind::Button || !def.button) continue;
    for (const format::ButtonRecord& rec : def.button->records)
      if (const format::Character* d = movie_.Find(rec.character)) gather(*d);
  }
  std::sort(shown_images_.begin(), shown_images_.end());
  auto shown = [this](const format::JpegImage* img) {
    return std::binary_search(shown_images_.begin(), shown_images_.end(), img);
  };
  std::erase_if(decoded_, [&](const std::shared_ptr<format::JpegImage>& img) {
    if (shown(img.get())) return false;
    Bitmap& bmp = *img->bitmap;
    decoded_pixels_ -=
        std::min(decoded_pixels_, static_cast<size_t>(bmp.width) * static_cast<size_t>(bmp.height));
    if (bmp.pixels.capacity() <= kMostSparePixels &&
        bmp.pixels.capacity() > spare_pixels_.capacity())
      spare_pixels_.swap(bmp.pixels);
    std::vector<uint32_t>().swap(bmp.pixels);
    img->decoded = false;
    return true;
  });
}

void Redraw::DrawCharacter(Painter& painter, const format::Character& def, uint16_t ratio,
                           const Matrix& m, const ColorTransform& cx) {
  switch (def.kind) {
    case CharacterKind::Shape:
    case CharacterKind::Bitmap:  // drawn through the rectangle the reader made for it
      EnsureImages(def);
      painter.DrawShape(*def.shape, m, cx);
      break;
    case CharacterKind::Morph:
      EnsureImages(def);
      MorphAt(*def.morph, ratio, morph_scratch_);
      painter.DrawShape(morph_scratch_, m, cx);
      break;
    case CharacterKind::Text: {
      const Text& text = *def.text;
      const Matrix tm = Matrix::Concat(m, text.matrix);
      for (const TextRun& run : text.runs) {
        if (!run.font) continue;
        const double s = run.height / 1024.0;
        double x = run.x;
        for (const TextGlyph& g : run.glyphs) {
          if (painter.Work() >= draw_limit_) return;
          const Matrix gm = Matrix::Concat(tm, Matrix{s, 0, 0, s, x, run.y});
          painter.DrawShape(run.font->glyphs[g.index], gm, cx, &run.color);
          x += g.advance;
        }
      }
      break;
    }
    default:
      break;
  }
}

void Redraw::Draw(Painter& painter, const Instance& inst, const Matrix& m,
                  const ColorTransform& cx) {
  if (inst.kind != CharacterKind::Button) {
    DrawCharacter(painter, *inst.def, inst.ratio, m, cx);
    return;
  }
  uint8_t bit = format::kButtonUp;
  if (inst.button_state == ButtonState::OverUp) bit = format::kButtonOver;
  if (inst.button_state == ButtonState::OverDown) bit = format::kButtonDown;
  for (const format::ButtonRecord& rec : inst.def->button->records) {
    if (!(rec.states & bit)) continue;
    const format::Character* def = movie_.Find(rec.character);
    if (!def) continue;
    DrawCharacter(painter, *def, 0, Matrix::Concat(m, rec.matrix),
                  ColorTransform::Concat(cx, rec.cx));
  }
}

}  // namespace ws::player
