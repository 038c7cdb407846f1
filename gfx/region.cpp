/*
 * Keeps a set of pixels as horizontal bands, top to bottom, each naming a stretch of one shared
 * span array whose spans run left to right without overlap. Queries walk the bands and use that
 * order to stop early. Edits write their result through AddRow into the scratch arrays, then swap
 * these with the live ones, so the old contents stay readable until the end and the old storage
 * serves the next edit. RegionBuilder gathers rectangles clipped to its bounds, and its Build
 * sweeps down them to fill a region the same way.
 */
#include "gfx/region.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "gfx/sort_runs.h"

namespace ws::gfx {

void Region::Set(const IntRect& r) {
  Clear();
  if (r.Empty()) return;
  spans_.push_back({r.x0, r.x1});
  bands_.push_back({r.y0, r.y1, 0, 1});
}

IntRect Region::Bounds() const {
  if (bands_.empty()) return {};
  IntRect b{spans_[bands_.front().first].x0, bands_.front().y0, 0, bands_.back().y1};
  // An empty x range at a real span's left edge; starting from 0 would wrongly pull column 0 into
  // the result.
  b.x1 = b.x0;
  for (const Band& band : bands_) {
    b.x0 = std::min(b.x0, spans_[band.first].x0);
    // Spans are ordered, so a band's first and last give its extent. This needs at least one span
    // in each band, which AddRow ensures.
    b.x1 = std::max(b.x1, spans_[band.first + band.count - 1].x1);
  }
  return b;
}

IntRect Region::BoundsWithin(const IntRect& r) const {
  // Starts inside out, so the first hit sets each side: with r over columns [0, 10), x begins as
  // (10, 0) and a span [3, 20) makes it (3, 10).
  IntRect b{r.x1, r.y1, r.x0, r.y0};
  for (const Band& band : bands_) {
    if (band.y1 <= r.y0) continue;
    if (band.y0 >= r.y1) break;
    bool any = false;
    for (const Span& s : SpansOf(band)) {
      if (s.x1 <= r.x0) continue;
      if (s.x0 >= r.x1) break;
      any = true;
      b.x0 = std::min(b.x0, std::max(s.x0, r.x0));
      b.x1 = std::max(b.x1, std::min(s.x1, r.x1));
    }
    // A band may share rows with r while r falls in a gap between its spans; such rows must not
    // stretch the result.
    if (!any) continue;
    b.y0 = std::min(b.y0, std::max(band.y0, r.y0));
    b.y1 = std::max(b.y1, std::min(band.y1, r.y1));
  }
  return b.Empty() ? IntRect{} : b;
}

int64_t Region::Area() const {
  int64_t area = 0;
  for (const Band& band : bands_) {
    // Summed in 64 bits, so that the product with the height is 64-bit too.
    int64_t width = 0;
    for (const Span& s : SpansOf(band)) width += s.x1 - s.x0;
    area += width * (band.y1 - band.y0);
  }
  return area;
}

// Adds to what `out` already holds. A band's rectangles share top and bottom, so the new ones come
// sorted by both.
void Region::AppendRects(std::vector<IntRect>& out) const {
  for (const Band& band : bands_)
    for (const Span& s : SpansOf(band)) out.push_back({s.x0, band.y0, s.x1, band.y1});
}

bool Region::Intersects(const IntRect& r) const {
  if (r.Empty()) return false;
  for (const Band& band : bands_) {
    if (band.y1 <= r.y0) continue;
    if (band.y0 >= r.y1) break;
    for (const Span& s : SpansOf(band))
      if (s.x1 > r.x0 && s.x0 < r.x1) return true;
  }
  return false;
}

// Appends rows [y0, y1) with `spans` to the scratch bands, joined to the band above when it
// ends at y0 with the same spans.
void Region::AddRow(int y0, int y1, std::span<const Span> spans) {
  // Callers pass stretches of no rows or no spans freely; dropping them here keeps empty bands out
  // of the region.
  if (spans.empty() || y1 <= y0) return;
  if (!scratch_bands_.empty()) {
    Band& last = scratch_bands_.back();
    if (last.y1 == y0 && last.count == spans.size() &&
        std::equal(spans.begin(), spans.end(), scratch_spans_.begin() + last.first)) {
      last.y1 = y1;
      return;
    }
  }
  scratch_bands_.push_back(
      {y0, y1, static_cast<uint32_t>(scratch_spans_.size()), static_cast<uint32_t>(spans.size())});
  // `spans` must not point into scratch_spans_, since a vector cannot insert a range of itself;
  // callers pass live spans or a separate row.
  scratch_spans_.insert(scratch_spans_.end(), spans.begin(), spans.end());
}

// Rebuilds the bands with rows [y0, y1) changed by op(spans_in, spans_out); rows outside keep
// their spans.
template <typename RowOp>
void Region::Rebuild(int y0, int y1, RowOp&& op) {
  scratch_bands_.clear();
  scratch_spans_.clear();
  std::vector<Span>& row = scratch_row_;
  for (const Band& band : bands_) {
    const std::span<const Span> spans = SpansOf(band);
    // The band's rows above, inside and below [y0, y1).
    const int a = std::clamp(y0, band.y0, band.y1), b = std::clamp(y1, band.y0, band.y1);
    // For a band [0, 10) and rows [3, 6), a = 3 and b = 6 give three pieces. A band wholly outside
    // has a == b and passes through whole in one of the two outer calls.
    AddRow(band.y0, a, spans);
    if (b > a) {
      row.clear();
      op(spans, row);
      AddRow(a, b, row);
    }
    AddRow(b, band.y1, spans);
  }
  bands_.swap(scratch_bands_);
  spans_.swap(scratch_spans_);
}

void Region::Subtract(const IntRect& r) {
  if (r.Empty() || !Intersects(r)) return;
  Rebuild(r.y0, r.y1, [&](std::span<const Span> in, std::vector<Span>& out) {
    for (const Span& s : in) {
      if (s.x1 <= r.x0 || s.x0 >= r.x1) {
        out.push_back(s);
        continue;
      }
      // Both tests can hold: [0, 10) less [3, 6) leaves [0, 3) and [6, 10). A covered span meets
      // neither and vanishes.
      if (s.x0 < r.x0) out.push_back({s.x0, r.x0});
      if (s.x1 > r.x1) out.push_back({r.x1, s.x1});
    }
  });
}

// Sweeps both band lists at once, handing op each stretch of rows over which neither side changes;
// a side with no rows there gives empty spans. Bands [0, 10) and [4, 6) give stretches 0 to 4, 4
// to 6 and 6 to 10.
template <typename RowOp>
void Region::Combine(const Region& other, RowOp&& op) {
  scratch_bands_.clear();
  scratch_spans_.clear();
  std::vector<Span>& row = scratch_row_;
  const std::span<const Band> mine = bands_, theirs = other.bands_;
  size_t i = 0, j = 0;
  int y =
      std::min(mine.empty() ? INT32_MAX : mine[0].y0, theirs.empty() ? INT32_MAX : theirs[0].y0);
  while (i < mine.size() || j < theirs.size()) {
    // The rows from y to the next place where either region's spans change.
    int next = INT32_MAX;
    std::span<const Span> a, b;
    if (i < mine.size()) {
      if (mine[i].y0 <= y) {
        a = SpansOf(mine[i]);
        next = mine[i].y1;
      } else {
        next = mine[i].y0;
      }
    }
    if (j < theirs.size()) {
      if (theirs[j].y0 <= y) {
        b = other.SpansOf(theirs[j]);
        next = std::min(next, theirs[j].y1);
      } else {
        next = std::min(next, theirs[j].y0);
      }
    }
    row.clear();
    op(a, b, row);
    AddRow(y, next, row);
    y = next;
    if (i < mine.size() && mine[i].y1 <= y) ++i;
    if (j < theirs.size() && theirs[j].y1 <= y) ++j;
    // Jumps a gap where neither region has rows; the max keeps y in place when a remaining band
    // already began above it.
    if (i < mine.size() && j < theirs.size()) {
      y = std::max(y, std::min(mine[i].y0, theirs[j].y0));
    } else if (i < mine.size()) {
      y = std::max(y, mine[i].y0);
    } else if (j < theirs.size()) {
      y = std::max(y, theirs[j].y0);
    }
  }
  bands_.swap(scratch_bands_);
  spans_.swap(scratch_spans_);
}

void Region::Subtract(const Region& other) {
  if (Empty() || other.Empty()) return;
  Combine(other, [](std::span<const Span> a, std::span<const Span> b, std::vector<Span>& out) {
    size_t k = 0;
    for (Span s : a) {
      while (k < b.size() && b[k].x1 <= s.x0) ++k;
      // A separate index, because one hole can also cut the next span. [0, 10) less [2, 4) and [6,
      // 12) gives [0, 2) and [4, 6), then s.x0 = 12 leaves no rest.
      for (size_t m = k; m < b.size() && b[m].x0 < s.x1; ++m) {
        if (b[m].x0 > s.x0) out.push_back({s.x0, b[m].x0});
        s.x0 = std::max(s.x0, b[m].x1);
      }
      if (s.x0 < s.x1) out.push_back(s);
    }
  });
}

void Region::Intersect(const Region& other) {
  if (Empty()) return;
  if (other.Empty()) {
    Clear();
    return;
  }
  Combine(other, [](std::span<const Span> a, std::span<const Span> b, std::vector<Span>& out) {
    size_t i = 0, k = 0;
    while (i < a.size() && k < b.size()) {
      const int x0 = std::max(a[i].x0, b[k].x0), x1 = std::min(a[i].x1, b[k].x1);
      if (x0 < x1) out.push_back({x0, x1});
      // Drops the span that ends first, as the other may still meet a later one: [0, 10) with [2,
      // 4) and [8, 12) gives [2, 4) and [8, 10).
      if (a[i].x1 < b[k].x1) {
        ++i;
      } else {
        ++k;
      }
    }
  });
}

void Region::Intersect(const IntRect& r) {
  scratch_bands_.clear();
  scratch_spans_.clear();
  std::vector<Span>& row = scratch_row_;
  for (const Band& band : bands_) {
    const int a = std::max(band.y0, r.y0), b = std::min(band.y1, r.y1);
    if (a >= b) continue;
    row.clear();
    for (const Span& s : SpansOf(band)) {
      const int x0 = std::max(s.x0, r.x0), x1 = std::min(s.x1, r.x1);
      if (x0 < x1) row.push_back({x0, x1});
    }
    // Bands that differed only outside r can now be equal, and are joined here.
    AddRow(a, b, row);
  }
  bands_.swap(scratch_bands_);
  spans_.swap(scratch_spans_);
}

void RegionBuilder::Reset(const IntRect& bounds) {
  // Empty bounds become all zeros, against which Add clips everything away.
  bounds_ = bounds.Empty() ? IntRect{} : bounds;
  rects_.clear();
}

void RegionBuilder::Add(const IntRect& r) {
  const IntRect c{std::max(r.x0, bounds_.x0), std::max(r.y0, bounds_.y0),
                  std::min(r.x1, bounds_.x1), std::min(r.y1, bounds_.y1)};
  if (c.Empty()) return;
  rects_.push_back(c);
}

void RegionBuilder::Build(Region& out) {
  out.scratch_bands_.clear();
  out.scratch_spans_.clear();
  if (!rects_.empty()) {
    // Down the rows: the rectangles that cross a row change only at a rectangle's top or
    // bottom, so the spans are worked out once for each stretch of rows between two of those
    // (a large rectangle costs a stretch, not a row).
    // Rectangles taken from a region come in order of their tops and bottoms already.
    SortRuns(rects_, sorted_rects_, run_starts_,
             [](const IntRect& a, const IntRect& b) { return a.y0 < b.y0; });
    bottoms_.clear();
    for (const IntRect& r : rects_) bottoms_.push_back(r.y1);
    SortRuns(bottoms_, sorted_bottoms_, run_starts_, std::less<int>());
    // The distinct tops and bottoms in order, merged from the two sorted lists: rows [0, 10) and
    // [4, 6) give 0, 4, 6, 10.
    stops_.clear();
    for (size_t i = 0, j = 0; i < rects_.size() || j < bottoms_.size();) {
      const int y = j == bottoms_.size() || (i < rects_.size() && rects_[i].y0 <= bottoms_[j])
                        ? rects_[i++].y0
                        : bottoms_[j++];
      if (stops_.empty() || stops_.back() != y) stops_.push_back(y);
    }
    crossing_.clear();
    size_t next = 0;
    for (size_t k = 0; k + 1 < stops_.size(); ++k) {
      const int y0 = stops_[k], y1 = stops_[k + 1];
      // After this and the additions below, each rectangle kept spans the whole stretch, as no top
      // or bottom lies inside it.
      std::erase_if(crossing_, [y0](const IntRect& r) { return r.y1 <= y0; });
      while (next < rects_.size() && rects_[next].y0 == y0) crossing_.push_back(rects_[next++]);
      if (crossing_.empty()) continue;
      spans_.clear();
      for (const IntRect& r : crossing_) spans_.push_back({r.x0, r.x1});
      std::sort(spans_.begin(), spans_.end(),
                [](const Region::Span& a, const Region::Span& b) { return a.x0 < b.x0; });
      // Merges in place, n being the spans kept so far. Touching spans join as well: [0, 4), [4,
      // 8), [9, 12) become [0, 8), [9, 12).
      size_t n = 0;
      for (const Region::Span& sp : spans_) {
        if (n > 0 && sp.x0 <= spans_[n - 1].x1) {
          spans_[n - 1].x1 = std::max(spans_[n - 1].x1, sp.x1);
        } else {
          spans_[n++] = sp;
        }
      }
      out.AddRow(y0, y1, std::span<const Region::Span>(spans_.data(), n));
    }
  }
  out.bands_.swap(out.scratch_bands_);
  out.spans_.swap(out.scratch_spans_);
  // Uses up the rectangles but keeps the bounds, so the next Add starts a new set.
  Reset(bounds_);
}

}  // namespace ws::gfx
