// A set of pixels: rows of sorted, disjoint x-intervals, with rows of the same intervals kept
// together as one band. The engine builds one for what a frame redraws (what changed, what an
// opaque object hides) and the painters draw within it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "gfx/frame_buffer.h"

namespace ws::gfx {

class Region {
 public:
  struct Span {
    int x0 = 0, x1 = 0;  // [x0, x1)
    friend bool operator==(const Span&, const Span&) = default;
  };
  struct Band {
    int y0 = 0, y1 = 0;             // rows [y0, y1)
    uint32_t first = 0, count = 0;  // its spans
    friend bool operator==(const Band&, const Band&) = default;
  };

  Region() = default;
  explicit Region(const IntRect& r) { Set(r); }

  void Clear() {
    bands_.clear();
    spans_.clear();
  }
  // The region becomes `r` (nothing when it is empty). Keeps its storage.
  void Set(const IntRect& r);

  bool Empty() const { return bands_.empty(); }
  IntRect Bounds() const;
  // The bounds of the part of the region within `r` (empty when none is).
  IntRect BoundsWithin(const IntRect& r) const;
  int64_t Area() const;
  std::span<const Band> bands() const { return bands_; }
  std::span<const Span> SpansOf(const Band& b) const {
    return std::span<const Span>(spans_).subspan(b.first, b.count);
  }
  // One rectangle per span of every band, top to bottom, left to right.
  void AppendRects(std::vector<IntRect>& out) const;
  bool Intersects(const IntRect& r) const;

  // This region less `r`; within `r`. Both keep the bands as few as the rows allow.
  void Subtract(const IntRect& r);
  void Intersect(const IntRect& r);
  // This region less `other`; within `other`.
  void Subtract(const Region& other);
  void Intersect(const Region& other);

  // Equal pixels (the storage kept for reuse does not count).
  friend bool operator==(const Region& a, const Region& b) {
    return a.bands_ == b.bands_ && a.spans_ == b.spans_;
  }

 private:
  friend class RegionBuilder;
  template <typename RowOp>
  void Rebuild(int y0, int y1, RowOp&& op);
  // Rebuilds every row from its spans here and in `other`: op(mine, theirs, out).
  template <typename RowOp>
  void Combine(const Region& other, RowOp&& op);
  void AddRow(int y0, int y1, std::span<const Span> spans);

  std::vector<Band> bands_;
  std::vector<Span> spans_;
  std::vector<Band> scratch_bands_;
  std::vector<Span> scratch_spans_;
  std::vector<Span> scratch_row_;
};

// Builds a Region as the union of rectangles.
class RegionBuilder {
 public:
  // Starts a new region; rectangles are clipped to `bounds`.
  void Reset(const IntRect& bounds);
  void Add(const IntRect& r);
  bool Empty() const { return rects_.empty(); }
  // The union of every rectangle added since Reset.
  void Build(Region& out);

 private:
  // Everything lies in a few arrays, reused from one region to the next: a region is built
  // after every wakeup, which finds none of them in a cache.
  IntRect bounds_;
  std::vector<IntRect> rects_;       // clipped to bounds_, none empty
  std::vector<int> bottoms_;         // Build: the rectangles' bottoms, in order
  std::vector<int> stops_;           // Build: the rows where a rectangle begins or ends
  std::vector<IntRect> crossing_;    // Build: the rectangles that cross the current rows
  std::vector<Region::Span> spans_;  // Build: their spans, merged
  // Build: room for sorting.
  std::vector<IntRect> sorted_rects_;
  std::vector<int> sorted_bottoms_;
  std::vector<size_t> run_starts_;
};

// Walks the rows of a region from the top: Row(y) for rising y gives that row's spans.
class RegionRows {
 public:
  explicit RegionRows(const Region& r) : region_(r) {}
  std::span<const Region::Span> Row(int y) {
    const auto bands = region_.bands();
    while (band_ < bands.size() && bands[band_].y1 <= y) ++band_;
    if (band_ >= bands.size() || bands[band_].y0 > y) return {};
    return region_.SpansOf(bands[band_]);
  }

 private:
  const Region& region_;
  size_t band_ = 0;
};

// Calls use(a, b) for every part [a, b) of [x0, x1) that lies in `spans` (sorted, disjoint).
template <typename Use>
inline void ForEachPart(int x0, int x1, std::span<const Region::Span> spans, Use&& use) {
  for (const Region::Span& s : spans) {
    if (s.x1 <= x0) continue;
    if (s.x0 >= x1) break;
    use(s.x0 > x0 ? s.x0 : x0, s.x1 < x1 ? s.x1 : x1);
  }
}

}  // namespace ws::gfx
