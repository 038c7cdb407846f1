// Drawing: every render collects the drawable leaves of the display tree with their matrix,
// colour transform and pixel box, notes the boxes of what moved, changed or left since the
// last render, merges those into at most four rectangles and redraws only them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "player/player_impl.h"

namespace ws::player {
namespace {

using format::CharacterKind;
using timeline::ButtonState;
using timeline::Instance;

// Written as a negated comparison so that NaN also takes the first branch; converting it to int
// would be undefined. The limits leave room for a width of 200000000 to fit an int.
int ClampToInt(double v) {
  if (!(v > -1e8)) return -100000000;
  if (v > 1e8) return 100000000;
  return static_cast<int>(v);
}

// Reads the corners of an empty rectangle like any others and would stretch to them, so MergeRects
// drops empty ones first.
IntRect Union(const IntRect& a, const IntRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

IntRect Intersect(const IntRect& a, const IntRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

long Area(const IntRect& r) {
  return r.Empty() ? 0 : static_cast<long>(r.Width()) * r.Height();
}

// Sharing an edge or a corner is enough: boxes spanning x 0 to 10 and 10 to 20 touch if their rows
// meet.
bool Touch(const IntRect& a, const IntRect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Pixel box of `b` under `m`, grown by `pad` pixels for anti-aliasing and strokes.
IntRect BoxOf(const Rect& b, const Matrix& m, double pad) {
  // All four corners are needed, since under rotation or skew any of them can be the outermost.
  const Point ps[4] = {m.Apply(b.xmin, b.ymin), m.Apply(b.xmax, b.ymin), m.Apply(b.xmin, b.ymax),
                       m.Apply(b.xmax, b.ymax)};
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

// Merges rectangles: overlapping or touching ones always, then the cheapest pairs until at
// most `max_count` remain.
void MergeRects(std::vector<IntRect>& r, size_t max_count) {
  r.erase(std::remove_if(r.begin(), r.end(), [](const IntRect& x) { return x.Empty(); }), r.end());
  // The pair searches below grow steeply with the count, so a long list becomes one box around
  // everything.
  if (r.size() > 64) {
    IntRect all = r[0];
    for (const IntRect& x : r) all = Union(all, x);
    r.assign(1, all);
    return;
  }
  bool changed = true;
  while (changed) {
    changed = false;
    // Starts over after each merge, because the grown rectangle may now touch one that was already
    // passed.
    for (size_t i = 0; i < r.size() && !changed; ++i) {
      for (size_t j = i + 1; j < r.size(); ++j) {
        if (Touch(r[i], r[j])) {
          r[i] = Union(r[i], r[j]);
          r.erase(r.begin() + static_cast<long>(j));
          changed = true;
          break;
        }
      }
    }
  }
  while (r.size() > max_count) {
    size_t bi = 0, bj = 1;
    long best = -1;
    for (size_t i = 0; i < r.size(); ++i) {
      for (size_t j = i + 1; j < r.size(); ++j) {
        // The cost is the area repainted needlessly. Two 10x10 boxes with a gap of 10 between them
        // have a 30x10 union: 300 - 100 - 100 = 100.
        const long cost = Area(Union(r[i], r[j])) - Area(r[i]) - Area(r[j]);
        if (best < 0 || cost < best) {
          best = cost;
          bi = i;
          bj = j;
        }
      }
    }
    r[bi] = Union(r[bi], r[bj]);
    r.erase(r.begin() + static_cast<long>(bj));
  }
}

double StrokePad(const format::Character& def, const Matrix& m) {
  double w = 0;
  if (def.shape) {
    for (const LineStyle& l : def.shape->lines) w = std::max(w, static_cast<double>(l.width));
  } else if (def.morph) {
    for (const MorphLineStyle& l : def.morph->lines)
      w = std::max({w, static_cast<double>(l.start_width), static_cast<double>(l.end_width)});
  }
  const double scale = std::sqrt(std::fabs(m.Determinant()));
  return 2.0 + w * scale / 2.0;
}

}  // namespace

void PlayerImpl::Render(FrameBuffer& target, Painter& painter, std::vector<IntRect>& dirty) {
  BeginReports();
  dirty.clear();
  changed_ = false;
  leaves_.clear();
  rects_.clear();
  ColorTransform none;
  // Runs even before a full redraw: it fills leaves_, which the painting below needs, and records
  // what each instance looks like for the next render to compare with.
  Collect(stage_.root(), view_, none, true);
  // Removed instances are no longer in the tree for Collect to find, so their last boxes come from
  // the stage, and are cleared to be repainted just once.
  auto& removed = stage_.removed_rects();
  rects_.insert(rects_.end(), removed.begin(), removed.end());
  removed.clear();
  const IntRect view{0, 0, std::min(view_w_, target.width), std::min(view_h_, target.height)};
  if (full_redraw_) {
    rects_.assign(1, view);
    full_redraw_ = false;
  }
  // Clipped before merging, so that area outside the view does not sway the merge costs and boxes
  // wholly outside become empty and are dropped.
  for (IntRect& r : rects_) r = Intersect(r, view);
  MergeRects(rects_, 4);
  const RGBA bg = Background();
  // The frame's painting work, held to its budget.
  const uint64_t start = painter.Work();
  const uint64_t cut_before = painter.ShapesCut();
  const uint64_t budget = budget::kFrameWorkBase + budget::kFrameWorkPerPixel *
                                                       static_cast<uint64_t>(view_w_) *
                                                       static_cast<uint64_t>(view_h_);
  draw_limit_ = start + budget;
  painter.SetWorkLimit(draw_limit_);
  for (const IntRect& r : rects_) {
    // Around the stage the player shows the background alone: what lies off the stage is not
    // the movie's to show.
    const IntRect on_stage = Intersect(r, stage_px_);
    // The bands above, below, left and right of the stage part. With r from 0,0 to 100,100 and a
    // stage part from 20,0 to 80,100, the first two are empty and the others cover x 0 to 20 and
    // 80 to 100.
    const IntRect around[] = {{r.x0, r.y0, r.x1, std::min(r.y1, on_stage.y0)},
                              {r.x0, std::max(r.y0, on_stage.y1), r.x1, r.y1},
                              {r.x0, on_stage.y0, std::min(r.x1, on_stage.x0), on_stage.y1},
                              {std::max(r.x0, on_stage.x1), on_stage.y0, r.x1, on_stage.y1}};
    if (on_stage.Empty()) {
      painter.Begin(target, r, bg);
      painter.End();
      continue;
    }
    for (const IntRect& band : around) {
      if (band.Empty()) continue;
      painter.Begin(target, band, bg);
      painter.End();
    }
    painter.Begin(target, on_stage, bg);
    for (const Leaf& leaf : leaves_) {
      // Leaves go from back to front, so running out of budget loses the topmost ones. The loop is
      // left by break because End must still close the Begin above.
      if (painter.Work() >= draw_limit_) break;
      if (Intersect(leaf.box, on_stage).Empty()) continue;
      Draw(painter, *leaf.inst, leaf.m, leaf.cx);
    }
    painter.End();
  }
  const uint64_t used = painter.Work() - start;
  peak_frame_work_ = std::max(peak_frame_work_, used);
  if (used >= budget) {
    ReportOnce(reported_drawing_, "drawing cut off: a frame passed its budget of " +
                                      std::to_string(budget) + " units of painting work");
  }
  if (painter.ShapesCut() != cut_before) {
    ReportOnce(reported_shapes_, "drawing cut off: a shape needed more than " +
                                     std::to_string(budget::kShapeCells) +
                                     " cells of coverage at once, its budget");
  }
  // Both limits are lifted together: DrawCharacter checks draw_limit_ itself, and an old value
  // would stop text drawn outside a render.
  draw_limit_ = UINT64_MAX;
  painter.SetWorkLimit(UINT64_MAX);
  dirty = rects_;
  EndReports();
}

// Walks the tree in painting order, handing matrix, colour transform and visibility down. Each
// leaf is compared with what it recorded last time; a difference adds its old and new boxes to
// rects_.
void PlayerImpl::Collect(Instance& clip, const Matrix& m, const ColorTransform& cx, bool shown) {
  for (auto& child : clip.children) {
    Instance& c = *child;
    const Matrix cm = Matrix::Concat(m, c.matrix);
    const ColorTransform ccx = ColorTransform::Concat(cx, c.cx);
    const bool cs = shown && c.visible && c.clip_depth == 0;  // masks are not drawn
    if (c.IsClip()) {
      // Hidden clips are walked too: their children may have been drawn last time, and only by
      // reaching them are those boxes repainted.
      Collect(c, cm, ccx, cs);
      continue;
    }
    const bool drawable = c.kind == CharacterKind::Shape || c.kind == CharacterKind::Morph ||
                          c.kind == CharacterKind::Text || c.kind == CharacterKind::Button ||
                          c.kind == CharacterKind::Bitmap;
    if (!cs || !drawable) {
      // Drawn last time but not now: the old box is given up once, then forgotten.
      if (c.has_drawn) rects_.push_back(c.drawn);
      c.has_drawn = false;
      continue;
    }
    Leaf leaf{&c, cm, ccx, BoxOf(c.def->bounds, cm, StrokePad(*c.def, cm))};
    // The matrix compared already includes the view and all parents, so moving a clip marks every
    // leaf inside it as changed.
    const bool same = c.has_drawn && c.drawn_matrix == cm && c.drawn_cx == ccx &&
                      c.drawn_ratio == c.ratio && c.drawn_def == c.def &&
                      c.drawn_state == c.button_state;
    if (!same) {
      if (c.has_drawn) rects_.push_back(c.drawn);
      rects_.push_back(leaf.box);
    }
    c.has_drawn = true;
    c.drawn = leaf.box;
    c.drawn_matrix = cm;
    c.drawn_cx = ccx;
    c.drawn_ratio = c.ratio;
    c.drawn_def = c.def;
    c.drawn_state = c.button_state;
    leaves_.push_back(leaf);
  }
}

void PlayerImpl::EnsureImages(const format::Character& def) {
  for (const auto& img : def.images) {
    // Also set for images that failed, so a bad one is not tried and reported again at every draw.
    if (img->decoded) continue;
    const size_t pixels =
        static_cast<size_t>(img->bitmap->width) * static_cast<size_t>(img->bitmap->height);
    if (decoded_pixels_ + pixels > budget::kDecodedPixels) {
      // Never decoded: its bitmap has no pixels and draws transparent.
      img->decoded = img->failed = true;
      ReportOnce(reported_images_, "image of " + std::to_string(img->bitmap->width) + "x" +
                                       std::to_string(img->bitmap->height) +
                                       " pixels not decoded: decoded images would pass "
                                       "their budget of " +
                                       std::to_string(budget::kDecodedPixels) + " pixels");
      continue;
    }
    // Counted before decoding, since DecodeJpeg allocates the pixels even when decoding then
    // fails.
    decoded_pixels_ += pixels;
    std::string error;
    if (!format::DecodeJpeg(*img, &error)) Diagnose("image cannot be decoded: " + error);
  }
}

void PlayerImpl::DrawCharacter(Painter& painter, const format::Character& def, uint16_t ratio,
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
        // Glyph outlines are scaled by height over 1024, so a height of 512 halves them. Advances
        // are added unscaled, being in the text's own units already.
        const double s = run.height / 1024.0;
        double x = run.x;
        for (const TextGlyph& g : run.glyphs) {
          // Checked at every glyph, because a long text is a single leaf and could pass the budget
          // by itself between Render's checks.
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

void PlayerImpl::Draw(Painter& painter, const Instance& inst, const Matrix& m,
                      const ColorTransform& cx) {
  if (inst.kind != CharacterKind::Button) {
    DrawCharacter(painter, *inst.def, inst.ratio, m, cx);
    return;
  }
  // Idle and OutDown both show the up state: a button dragged off while pressed looks released
  // until the pointer returns.
  uint8_t bit = format::kButtonUp;
  if (inst.button_state == ButtonState::OverUp) bit = format::kButtonOver;
  if (inst.button_state == ButtonState::OverDown) bit = format::kButtonDown;
  for (const format::ButtonRecord& rec : inst.def->button->records) {
    if (!(rec.states & bit)) continue;
    const format::Character* def = movie_->Find(rec.character);
    if (!def) continue;
    // Records have no ratio of their own, so a morph inside a button is drawn in its starting
    // form.
    DrawCharacter(painter, *def, 0, Matrix::Concat(m, rec.matrix),
                  ColorTransform::Concat(cx, rec.cx));
  }
}

}  // namespace ws::player
