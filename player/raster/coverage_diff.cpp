/*
 * Finds the pixels that two versions of a shape cover differently and appends them as rectangles
 * one row high. Append rasterizes both sides into the same box, first the fills together and then
 * each line style by itself, and CompareRows compares the coverage bytes that RowCoverage lays out
 * for a row. Fill slots stand for colours and come from one table shared by both sides, so a
 * changed fill colour shows up as changed coverage. Line colours are tested only by Comparable.
 */
#include "player/raster/coverage_diff.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ws::player::raster {
namespace {

uint32_t ColorKey(RGBA c) {
  return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
         static_cast<uint32_t>(c.b) << 8 | c.a;
}

}  // namespace

bool CoverageDiff::Comparable(const Shape& before, const Shape& after) {
  for (const Shape* s : {&before, &after})
    for (const FillStyle& f : s->fills)
      if (f.kind != FillKind::Solid) return false;
  // Lines are paired by index, so their number and colours have to match. Fills may differ in
  // number and order, because their slots go by colour, and a changed line width shows as
  // coverage.
  if (before.lines.size() != after.lines.size()) return false;
  for (size_t i = 0; i < before.lines.size(); ++i)
    if (!(before.lines[i].color == after.lines[i].color)) return false;
  return true;
}

void CoverageDiff::AddFills(Side& side, const Shape* shape, const Matrix& m) {
  if (shape == nullptr || !UsableMatrix(m)) return;
  // The painter's rule: fills of one colour share a slot, and an edge with the same slot on
  // both sides bounds nothing.
  auto slot_of = [&](uint16_t fill) -> int {
    // Fill numbers start at 1; 0 or a number past the list means no fill on that side.
    if (fill == 0 || fill > shape->fills.size()) return -1;
    const uint32_t key = ColorKey(shape->fills[fill - 1].color);
    const auto it = std::find(colors_.begin(), colors_.end(), key);
    if (it != colors_.end()) return static_cast<int>(it - colors_.begin());
    colors_.push_back(key);
    return static_cast<int>(colors_.size() - 1);
  };
  for (const Edge& e : shape->edges) {
    const int s0 = slot_of(e.fill0), s1 = slot_of(e.fill1);
    if (s0 == s1) continue;
    FlattenEdge(e, m, box_, pts_);
    for (size_t i = 0; i + 1 < pts_.size(); ++i) {
      const PointD p = pts_[i], q = pts_[i + 1];
      // The fills on the two sides of an edge take it in opposite directions, so that each outline
      // keeps a consistent sign.
      if (s1 >= 0) side.rast.AddLine(s1, p.x, p.y, q.x, q.y);
      if (s0 >= 0) side.rast.AddLine(s0, q.x, q.y, p.x, p.y);
    }
  }
}

// line counts from 1 and must not exceed the shape's lines. A matrix that scales both axes by 2
// has determinant 4, so a width of 3 becomes 6 pixels.
void CoverageDiff::AddLine(Side& side, const Shape* shape, const Matrix& m, size_t line) {
  if (shape == nullptr || !UsableMatrix(m)) return;
  // As the painter strokes: the width follows the mean scale, never below a pixel.
  const double width =
      std::max(1.0, shape->lines[line - 1].width * std::sqrt(std::fabs(m.Determinant())));
  int32_t next_style = 0;
  for (const Edge& e : shape->edges) {
    if (e.line != line) continue;
    FlattenEdge(e, m, box_, pts_);
    StrokePolyline(side.rast, &next_style, pts_, width);
  }
}

// Expects the side's coverage bytes to be zero on entry, and widens lo and hi to the columns it
// writes.
void CoverageDiff::RowCoverage(Side& side, int y, bool by_slot, int& lo, int& hi) {
  const std::span<const Cell> cells = side.rast.SortedRow(y);
  const size_t w = static_cast<size_t>(box_.Width());
  size_t i = 0;
  while (i < cells.size()) {
    const int32_t style = cells[i].style;
    size_t j = i;
    while (j < cells.size() && cells[j].style == style) ++j;
    SweepCells(cells.subspan(i, j - i), box_.x1, antialias_, spans_, mask_.data());
    // Fills: a slot each. Line pieces: the largest coverage of any piece, in slot 0.
    uint8_t* cov = side.cov.data() + (by_slot ? static_cast<size_t>(style) * w : 0);
    for (const Span& s : spans_) {
      uint8_t* at = cov + (s.x0 - box_.x0);
      const size_t n = static_cast<size_t>(s.x1 - s.x0);
      if (by_slot && s.cov == kMaskCoverage) {
        std::memcpy(at, mask_.data() + s.x0, n);
      } else if (by_slot) {
        std::memset(at, s.cov, n);
      } else {
        for (int x = s.x0; x < s.x1; ++x) {
          const uint8_t c = s.cov == kMaskCoverage ? mask_[x] : static_cast<uint8_t>(s.cov);
          at[x - s.x0] = std::max(at[x - s.x0], c);
        }
      }
      lo = std::min(lo, s.x0);
      hi = std::max(hi, s.x1);
    }
    i = j;
  }
}

void CoverageDiff::CompareRows(int slots, bool by_slot, std::vector<IntRect>& out) {
  // A side without cells has its begin at y1 and its end at y0, so it does not affect this union.
  const int rows_begin = std::min(a_.rast.RowBegin(), b_.rast.RowBegin());
  const int rows_end = std::max(a_.rast.RowEnd(), b_.rast.RowEnd());
  const size_t w = static_cast<size_t>(box_.Width());
  const size_t planes = by_slot ? static_cast<size_t>(std::max(slots, 1)) : 1;
  // The buffers are left all zero after each row, so they can be reused with another width or
  // plane count.
  for (Side* s : {&a_, &b_})
    if (s->cov.size() < planes * w) s->cov.assign(planes * w, 0);
  for (int y = rows_begin; y < rows_end; ++y) {
    int lo = box_.x1, hi = box_.x0;
    if (y >= a_.rast.RowBegin() && y < a_.rast.RowEnd()) RowCoverage(a_, y, by_slot, lo, hi);
    if (y >= b_.rast.RowBegin() && y < b_.rast.RowEnd()) RowCoverage(b_, y, by_slot, lo, hi);
    if (hi <= lo) continue;
    // Eight columns at a time where every plane agrees.
    auto same8 = [&](int x) {
      for (size_t p = 0; p < planes; ++p) {
        const size_t at = p * w + static_cast<size_t>(x - box_.x0);
        if (std::memcmp(a_.cov.data() + at, b_.cov.data() + at, 8) != 0) return false;
      }
      return true;
    };
    int run = -1;  // start of the differing run
    // x goes on to hi itself, where differ stays false, so that a run reaching the last column is
    // closed too. Differences in columns 12 to 14 end at x = 15 and give [12, 15).
    for (int x = lo; x <= hi; ++x) {
      if (run < 0) {
        while (x + 8 <= hi && same8(x)) x += 8;
      }
      bool differ = false;
      if (x < hi) {
        for (size_t p = 0; p < planes && !differ; ++p) {
          const size_t at = p * w + static_cast<size_t>(x - box_.x0);
          differ = a_.cov[at] != b_.cov[at];
        }
      }
      if (differ && run < 0) run = x;
      if (!differ && run >= 0) {
        out.push_back({run, y, x, y + 1});
        run = -1;
      }
    }
    // Restores the zeros that RowCoverage counts on; nothing outside [lo, hi) was written.
    for (Side* s : {&a_, &b_})
      for (size_t p = 0; p < planes; ++p)
        std::fill_n(s->cov.begin() + static_cast<ptrdiff_t>(p * w + (lo - box_.x0)), hi - lo,
                    uint8_t{0});
  }
}

void CoverageDiff::Append(const Shape* before, const Matrix& mb, const Shape* after,
                          const Matrix& ma, const IntRect& box, bool antialias,
                          std::vector<IntRect>& out) {
  if (box.Empty()) return;
  box_ = box;
  antialias_ = antialias;
  // The mask is indexed by absolute x, not from the left side of the box.
  if (mask_.size() < static_cast<size_t>(box.x1) + 1) mask_.resize(static_cast<size_t>(box.x1) + 1);
  colors_.clear();
  a_.rast.Reset(box_);
  b_.rast.Reset(box_);
  AddFills(a_, before, mb);
  AddFills(b_, after, ma);
  CompareRows(static_cast<int>(colors_.size()), true, out);
  const size_t lines = std::max(before ? before->lines.size() : 0, after ? after->lines.size() : 0);
  // Line pieces share a single plane, so two styles in one pass could hide each other's changes. A
  // style that only one shape has leaves the other side empty, and its whole stroke within the box
  // is reported.
  for (size_t l = 1; l <= lines; ++l) {
    a_.rast.Reset(box_);
    b_.rast.Reset(box_);
    if (before && l <= before->lines.size()) AddLine(a_, before, mb, l);
    if (after && l <= after->lines.size()) AddLine(b_, after, ma, l);
    CompareRows(1, false, out);
  }
}

}  // namespace ws::player::raster
