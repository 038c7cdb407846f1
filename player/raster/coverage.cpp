/*
 * Directed segments become per-row cells here, and sorted cells become spans of coverage. Reset
 * sets the box, then each AddLine clips its segment to that box, cuts it by rows and then by pixel
 * columns, and appends cells in the order they are met. A row is therefore unsorted until
 * SortedRow or SortedRowByX sorts it in place. SweepCells then walks one style's cells from left
 * to right and turns running sums into alpha through CoverageToAlpha.
 */
#include "player/raster/coverage.h"

#include <algorithm>
#include <cmath>

#include "gfx/sort_runs.h"

namespace ws::player::raster {

void Rasterizer::Reset(const IntRect& box) {
  // Only the rows touched since the last Reset are cleared. They are indexed by the old box's y0,
  // so this must come before box_ changes.
  for (int y = row_begin_; y < row_end_; ++y) rows_[y - box_.y0].clear();
  box_ = box;
  cells_at_reset_ = cells_added_;
  if (box_.Empty()) box_ = {};
  if (rows_.size() < static_cast<size_t>(box_.Height())) rows_.resize(box_.Height());
  // The range starts inverted, so Empty() holds and the min and max in AddInside narrow it to the
  // rows really used.
  row_begin_ = box_.y1;
  row_end_ = box_.y0;
}

void Rasterizer::AddLine(int32_t style, double x0, double y0, double x1, double y1) {
  ++lines_added_;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  if (y0 == y1 || box_.Empty()) return;
  const double top = box_.y0, bottom = box_.y1, left = box_.x0, right = box_.x1;
  if ((y0 <= top && y1 <= top) || (y0 >= bottom && y1 >= bottom)) return;
  // Only the right side allows an early exit: a segment left of the box still changes the coverage
  // of the pixels to its right.
  if (x0 >= right && x1 >= right) return;

  // Clip to the rows of the box; what lies above or below covers nothing inside it.
  const double inv_dy = 1.0 / (y1 - y0);
  auto x_at_y = [&](double y) { return x0 + (x1 - x0) * ((y - y0) * inv_dy); };
  double ax = x0, ay = y0, bx = x1, by = y1;
  if (ay < top) {
    ax = x_at_y(top);
    ay = top;
  }
  if (ay > bottom) {
    ax = x_at_y(bottom);
    ay = bottom;
  }
  if (by < top) {
    bx = x_at_y(top);
    by = top;
  }
  if (by > bottom) {
    bx = x_at_y(bottom);
    by = bottom;
  }
  if (ay == by) return;

  // Split where the segment crosses the box's left and right sides. A piece on the left
  // still covers every pixel to its right, so it moves onto the left side; a piece on the
  // right covers nothing inside the box.
  double ts[4] = {0, 0, 0, 1};
  int nt = 1;
  if (ax != bx) {
    const double inv_dx = 1.0 / (bx - ax);
    for (double side : {left, right}) {
      const double t = (side - ax) * inv_dx;
      if (t > 0 && t < 1) ts[nt++] = t;
    }
  }
  // A segment running leftwards meets the right side first. From x 12 to -4 in a box 0 to 8, the
  // left gives t 0.75 and the right 0.25, so they are swapped to keep the pieces in order.
  if (nt == 3 && ts[2] < ts[1]) std::swap(ts[1], ts[2]);
  ts[nt++] = 1;
  for (int i = 0; i + 1 < nt; ++i) {
    const double ta = ts[i], tb = ts[i + 1];
    if (tb <= ta) continue;
    const double pya = ay + (by - ay) * ta, pyb = ay + (by - ay) * tb;
    double pxa = ax + (bx - ax) * ta, pxb = ax + (bx - ax) * tb;
    const double mid = (pxa + pxb) * 0.5;
    if (mid >= right) continue;
    if (mid <= left) {
      pxa = pxb = left;
    } else {
      pxa = std::clamp(pxa, left, right);
      pxb = std::clamp(pxb, left, right);
    }
    AddInside(style, pxa, pya, pxb, pyb);
  }
}

// Expects a piece already clipped to the box, which keeps the casts to int in range.
void Rasterizer::AddInside(int32_t style, double x0, double y0, double x1, double y1) {
  if (y0 == y1) return;
  const double sign = y1 > y0 ? 1.0 : -1.0;
  double ylo = y0, yhi = y1, xlo = x0, xhi = x1;
  if (y1 < y0) {
    std::swap(ylo, yhi);
    std::swap(xlo, xhi);
  }
  const double dxdy = (xhi - xlo) / (yhi - ylo);
  int row = static_cast<int>(std::floor(ylo));
  // A segment ending exactly on a row boundary does not enter the next row: yhi 5.0 gives last row
  // 4, yhi 5.2 gives 5.
  const int last = std::min(static_cast<int>(std::ceil(yhi)) - 1, box_.y1 - 1);
  row = std::max(row, box_.y0);
  if (row > last) return;
  row_begin_ = std::min(row_begin_, row);
  row_end_ = std::max(row_end_, last + 1);
  for (; row <= last; ++row) {
    const double ya = std::max(ylo, static_cast<double>(row));
    const double yb = std::min(yhi, static_cast<double>(row) + 1.0);
    if (yb <= ya) continue;
    const double xa = xlo + (ya - ylo) * dxdy;
    const double xb = xlo + (yb - ylo) * dxdy;
    AddRowPiece(style, row, xa, xb, sign * (yb - ya));
  }
}

void Rasterizer::AddRowPiece(int32_t style, int row, double xa, double xb, double dy) {
  // Interpolation can round slightly past the box, so x is clamped again before it becomes a
  // column.
  const double lo =
      std::clamp(std::min(xa, xb), static_cast<double>(box_.x0), static_cast<double>(box_.x1));
  const double hi =
      std::clamp(std::max(xa, xb), static_cast<double>(box_.x0), static_cast<double>(box_.x1));
  int cx = static_cast<int>(std::floor(lo));
  if (cx >= box_.x1) return;
  std::vector<Cell>& cells = rows_[row - box_.y0];
  const double width = hi - lo;
  if (width <= 1e-12 || static_cast<int>(std::floor(hi)) == cx) {
    const double fx = (lo + hi) * 0.5 - cx;
    AddCell(cells, style, cx, static_cast<float>(dy), static_cast<float>(dy * (1.0 - fx)));
    return;
  }
  // The segment is straight, so its height spreads over the cells in proportion to the
  // width it crosses in each: the first and last cells take their part of it, every cell
  // between them a whole pixel's worth, crossed at its middle.
  const double dy_per_x = dy / width;
  const auto partial = [&](int x) {
    const double pa = std::max(lo, static_cast<double>(x));
    const double pb = std::min(hi, static_cast<double>(x) + 1.0);
    if (pb <= pa) return;
    const double part = dy_per_x * (pb - pa);
    const double fx = (pa + pb) * 0.5 - x;
    AddCell(cells, style, x, static_cast<float>(part), static_cast<float>(part * (1.0 - fx)));
  };
  partial(cx++);
  // Cells wholly inside [lo, hi) and the box.
  const int whole_end = std::min(box_.x1, static_cast<int>(std::ceil(hi)) - 1);
  if (cx < whole_end) {
    const auto cover = static_cast<float>(dy_per_x), area = static_cast<float>(dy_per_x * 0.5);
    cells_added_ += static_cast<uint64_t>(whole_end - cx);
    for (; cx < whole_end; ++cx) cells.push_back({cx, style, cover, area});
  }
  for (; cx < box_.x1 && cx < hi; ++cx) partial(cx);
}

void Rasterizer::AddCell(std::vector<Cell>& cells, int32_t style, int x, float cover, float area) {
  ++cells_added_;
  // Merges only with the cell added last. Other repeats of an x stay in the row, and SweepCells
  // adds them together.
  if (!cells.empty() && cells.back().x == x && cells.back().style == style) {
    cells.back().cover += cover;
    cells.back().area += area;
  } else {
    cells.push_back({x, style, cover, area});
  }
}

// The span views the row itself, so it holds only until that row is sorted again, added to or
// reset.
std::span<const Cell> Rasterizer::SortedRow(int y) {
  std::vector<Cell>& cells = rows_[y - box_.y0];
  gfx::SortRuns(cells, scratch_, run_starts_, [](const Cell& a, const Cell& b) {
    return a.style != b.style ? a.style < b.style : a.x < b.x;
  });
  return cells;
}

std::span<const Cell> Rasterizer::SortedRowByX(int y) {
  std::vector<Cell>& cells = rows_[y - box_.y0];
  gfx::SortRuns(cells, scratch_, run_starts_, [](const Cell& a, const Cell& b) {
    return a.x != b.x ? a.x < b.x : a.style < b.style;
  });
  return cells;
}

int CoverageToAlpha(double v, bool antialias) {
  // The sign only tells direction: windings of 2 and -1 both give 255, while opposite ones that
  // cancel give 0.
  v = std::fabs(v);
  if (!antialias) return v >= 0.5 ? 255 : 0;
  if (v >= 1.0) return 255;
  return static_cast<int>(v * 255.0 + 0.5);
}

void SweepCells(std::span<const Cell> cells, int x_end, bool antialias, std::vector<Span>& spans,
                uint8_t* mask) {
  spans.clear();
  double acc = 0;
  size_t i = 0;
  const size_t n = cells.size();
  while (i < n) {
    const int x = cells[i].x;
    double area = 0, cover = 0;
    while (i < n && cells[i].x == x) {
      area += cells[i].area;
      cover += cells[i].cover;
      ++i;
    }
    // The area affects this pixel alone, the cover all pixels after it. An edge down at x 2.25 and
    // one up at x 5 give pixel 2 alpha 191, pixels 3 and 4 a run of 255, and pixel 5 nothing.
    const int a = CoverageToAlpha(acc + area, antialias);
    if (a > 0) {
      if (!spans.empty() && spans.back().cov == kMaskCoverage && spans.back().x1 == x) {
        spans.back().x1 = x + 1;
      } else {
        spans.push_back({x, x + 1, kMaskCoverage});
      }
      // Pixels outside the kMaskCoverage spans keep whatever the mask held before, so it may be
      // read only within those spans.
      mask[x] = static_cast<uint8_t>(a);
    }
    acc += cover;
    // After the last cell the run goes on to x_end, which fills shapes whose right edge AddLine
    // dropped beyond the box.
    const int next = i < n ? cells[i].x : x_end;
    if (next > x + 1) {
      const int run = CoverageToAlpha(acc, antialias);
      if (run > 0) spans.push_back({x + 1, next, run});
    }
  }
}

}  // namespace ws::player::raster
