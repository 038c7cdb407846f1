// The backdrop: the leaves at the bottom of the display that stay as they are, drawn once into
// a picture of their own and copied from it wherever a frame redraws them. On the clock's
// screens these are a photograph and the vignette over it: the photograph is a copy either way,
// but the vignette's blend over every pixel of it is most of what a full redraw costs.
//
// A leaf belongs to the backdrop (is a member) when it had not changed in the frame that drew
// the picture. Each frame then finds where the picture still shows what the leaves below its
// topmost member draw: everywhere in its box but where a member has changed since (its old
// box), and where another leaf among the members reaches (its box now). There, the frame
// copies the picture and draws only the leaves above; elsewhere it draws every leaf as usual.
// When the picture holds less than half its box, it is drawn anew from the leaves as they are.
// So it is when a member changes beneath another one (a second hand under the minute hand):
// wherever it moves, each frame would draw every leaf again, the photograph first. The new
// picture then ends below it, and those frames copy it and draw only what lies above.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "player/budgets.h"
#include "player/redraw/frame_work.h"
#include "player/redraw/redraw.h"

namespace ws::player {
namespace {

using timeline::Instance;

// The first x in [x, end) at which `row[x] == colour` is `equal`, or `end`; four pixels at a
// time where the processor can.
int NextWhere(const uint32_t* row, int x, int end, uint32_t colour, bool equal) {
#if defined(__SSE2__)
  const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
  for (; x + 4 <= end; x += 4) {
    const __m128i same =
        _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), c);
    auto found = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(same)));
    if (!equal) found = ~found & 0xFu;
    if (found != 0) return x + std::countr_zero(found);
  }
#endif
  while (x < end && (row[x] == colour) != equal) ++x;
  return x;
}

// A backdrop is drawn over a box of at least one part in this many of the view: smaller ones
// are cheap to draw as they are.
constexpr int64_t kBoxAtLeastOneIn = 64;
// Nor over more than one part in this many of the view: its picture costs memory.
constexpr int64_t kBoxAtMostOneIn = 4;
// The leaves among the members that change may cover at most this share of its box when it is
// drawn (one part in this many).
constexpr int64_t kChangingAtMostOneIn = 4;
// After drawing one (or trying to), this many frames pass before another is drawn because the
// one there holds too little: a movie whose leaves keep changing does not pay every frame.
constexpr int kRendersBetween = 8;

}  // namespace

void Redraw::UpdateBackdrop(Painter& painter, bool may_build) {
  Backdrop& b = backdrop_;
  b.holds.Clear();
  b.top = 0;
  if (!painter.WantsBackdrop()) {
    b.box = {};  // its members are not followed while another painter draws
    return;
  }
  const bool usable = !b.box.Empty() && b.painter == painter.Id() && b.view_w == view_.width &&
                      b.view_h == view_.height && CheckBackdrop();
  const bool buried = usable && ChangedBeneathOthers();
  ++b.renders;
  if (usable && b.holds.Area() * 2 >= b.box.Area() && !buried) return;
  if ((usable && b.renders < kRendersBetween) || !may_build) return;
  if (!BuildBackdrop(painter, buried)) return;
  b.renders = 0;
  (void)CheckBackdrop();
}

bool Redraw::CheckBackdrop() {
  Backdrop& b = backdrop_;
  for (Backdrop::Member& m : b.members) m.present = false;
  // Members are found in the order they were drawn in; one out of that order, or changed, no
  // longer stands where it was drawn.
  const auto go_stale = [&b](Backdrop::Member& m) {
    if (m.stale) return;
    m.stale = true;
    if (!m.box.Empty()) b.stale.push_back(m.box);
  };
  int64_t last = -1;
  size_t top = 0;
  for (size_t i = 0; i < leaves_.size(); ++i) {
    const Leaf& leaf = leaves_[i];
    const Instance& c = *leaf.inst;
    Backdrop::Member* found = b.MemberOf(c);
    if (!found || found->stale) continue;
    Backdrop::Member& m = *found;
    if (leaf.changed || static_cast<int64_t>(c.backdrop_member) <= last) {
      go_stale(m);
      continue;
    }
    m.present = true;
    last = c.backdrop_member;
    top = i + 1;
  }
  for (Backdrop::Member& m : b.members)
    if (!m.present) go_stale(m);
  if (top == 0) return false;
  b.top = top;
  b.holds.Set(b.box);
  for (const IntRect& r : b.stale) b.holds.Subtract(r);
  for (size_t i = 0; i < top && !b.holds.Empty(); ++i) {
    const Leaf& leaf = leaves_[i];
    const Backdrop::Member* m = b.MemberOf(*leaf.inst);
    if (!m || !m->present) b.holds.Subtract(leaf.box);
  }
  if (b.holds.Empty()) b.top = 0;
  return true;
}

// Others that still stand above it hold little of the box when they are hands, not a veil over
// all of it that frames would then blend anew wherever they draw.
bool Redraw::ChangedBeneathOthers() const {
  const Backdrop& b = backdrop_;
  int64_t above = 0;
  bool any_above = false;
  for (size_t k = b.members.size(); k-- > 0;) {
    const Backdrop::Member& m = b.members[k];
    if (m.present) {
      above += m.box.Area();
      any_above = true;
    } else if (m.stale && any_above) {
      return above * kChangingAtMostOneIn <= b.box.Area();
    }
  }
  return false;
}

bool Redraw::BuildBackdrop(Painter& painter, bool below_changes) {
  Backdrop& b = backdrop_;
  const IntRect view = Intersect(view_.stage, {0, 0, view_.width, view_.height});
  const IntRect box = BackdropBox(view);
  if (box.Empty()) return false;
  b.renders = 0;
  const size_t top = BackdropTop(box, below_changes);
  if (top == 0) return false;

  b.previous_generation = b.generation;
  b.previous_background_coloured.Clear();
  if (!b.box.Empty()) {
    b.previous_background_coloured = b.background_coloured;
    for (const IntRect& r : b.stale) b.previous_background_coloured.Subtract(r);
  }
  ++b.generation;
  b.members.clear();
  b.stale.clear();
  b.box = box;
  b.painter = painter.Id();
  b.view_w = view_.width;
  b.view_h = view_.height;
  if (!DrawBackdrop(painter, top, view.Area())) {
    b.box = {};  // not all of it was drawn
    b.background_coloured.Clear();
    return false;
  }
  FindBackgroundColoured();
  return true;
}

IntRect Redraw::BackdropBox(const IntRect& view) const {
  // Over the box of the lowest leaf of a size worth it; it must have stayed as it was.
  const int64_t view_area = view.Area();
  for (const Leaf& leaf : leaves_) {
    const IntRect r = Intersect(leaf.box, view);
    const int64_t area = r.Area();
    if (area * kBoxAtLeastOneIn < view_area || area * kBoxAtMostOneIn > view_area) continue;
    return leaf.changed ? IntRect{} : r;
  }
  return {};
}

size_t Redraw::BackdropTop(const IntRect& box, bool below_changes) const {
  // Members: the leaves that stayed as they were, from the bottom up, until the leaves that
  // changed among them would cover too much of the box. When a member changed beneath another,
  // they end below the first leaf in the box that changed, now or as a member since.
  const Backdrop& b = backdrop_;
  const int64_t area = box.Area();
  int64_t changing = 0;
  size_t top = 0;
  for (size_t i = 0; i < leaves_.size(); ++i) {
    const Leaf& leaf = leaves_[i];
    const int64_t covers = Intersect(leaf.box, box).Area();
    const Backdrop::Member* was = below_changes ? b.MemberOf(*leaf.inst) : nullptr;
    const bool went_stale = was && was->stale;
    if (!leaf.changed && !went_stale) {
      if (covers > 0) top = i + 1;
      continue;
    }
    if (below_changes && covers > 0) break;
    changing += covers;
    if (changing * kChangingAtMostOneIn > area) break;
  }
  return top;
}

bool Redraw::DrawBackdrop(Painter& painter, size_t top, int64_t view_area) {
  Backdrop& b = backdrop_;
  const IntRect box = b.box;
  b.pixels.resize(static_cast<size_t>(box.Area()));
  FrameBuffer picture{b.pixels.data(), box.Width(), box.Height(), box.Width(), box.x0, box.y0};
  // Its own budget, as large as a frame's.
  const FrameWork work(painter, view_area);
  painter.SetLasting(true);
  // Members are the leaves below `top` that stayed as they were and reach into the box.
  const auto member = [&box](const Leaf& leaf) {
    return !leaf.changed && !Intersect(leaf.box, box).Empty();
  };
  // The background shows only where the lowest member does not hide it.
  size_t lowest = 0;
  while (lowest < top && !member(leaves_[lowest])) ++lowest;
  const IntRect hidden = lowest < top ? Intersect(OpaqueInterior(leaves_[lowest]), box) : IntRect{};
  b.background.Set(box);
  if (!hidden.Empty()) b.background.Subtract(hidden);
  painter.ShowOnly(&b.background);
  painter.Begin(picture, box, Background());
  painter.ShowOnly(nullptr);
  for (size_t i = 0; i < top; ++i) {
    const Leaf& leaf = leaves_[i];
    if (!member(leaf)) continue;
    Draw(painter, *leaf.inst, leaf.m, leaf.cx);
    leaf.inst->backdrop_generation = b.generation;
    leaf.inst->backdrop_member = static_cast<uint32_t>(b.members.size());
    b.members.push_back({Intersect(leaf.box, box)});
  }
  painter.End();
  painter.SetLasting(false);
  return !work.ran_out() && !work.shapes_cut();
}

void Redraw::FindBackgroundColoured() {
  // Runs of this many pixels at least: single pixels of the colour in a photograph would make
  // a region of many pieces for little.
  constexpr int kLeastRun = 8;
  Backdrop& b = backdrop_;
  b.background_coloured.Clear();
  const RGBA bg = Background();
  if (bg.a != 255) return;
  const uint32_t colour = 0xFF000000u | (uint32_t{bg.r} << 16) | (uint32_t{bg.g} << 8) | bg.b;
  background_coloured_builder_.Reset(b.box);
  const int w = b.box.Width();
  for (int y = 0; y < b.box.Height(); ++y) {
    const uint32_t* row = b.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    int x = NextWhere(row, 0, w, colour, true);
    while (x < w) {
      const int end = NextWhere(row, x + 1, w, colour, false);
      if (end - x >= kLeastRun)
        background_coloured_builder_.Add(
            {b.box.x0 + x, b.box.y0 + y, b.box.x0 + end, b.box.y0 + y + 1});
      x = NextWhere(row, end, w, colour, true);
    }
  }
  background_coloured_builder_.Build(b.background_coloured);
}

void Redraw::CopyBackdrop(FrameBuffer& target, const Region& where) const {
  const Backdrop& b = backdrop_;
  const IntRect bounds = Intersect(gfx::Bounds(target), b.box);
  const auto stride = static_cast<size_t>(b.box.Width());
  for (const Region::Band& band : where.bands()) {
    const int y0 = std::max(band.y0, bounds.y0), y1 = std::min(band.y1, bounds.y1);
    for (int y = y0; y < y1; ++y) {
      ForEachPart(bounds.x0, bounds.x1, where.SpansOf(band), [&](int x0, int x1) {
        const uint32_t* from = b.pixels.data() + static_cast<size_t>(y - b.box.y0) * stride +
                               static_cast<size_t>(x0 - b.box.x0);
        uint32_t* to = target.pixels +
                       static_cast<size_t>(y - target.y0) * static_cast<size_t>(target.stride) +
                       static_cast<size_t>(x0 - target.x0);
        std::memcpy(to, from, static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
      });
    }
  }
}

}  // namespace ws::player
