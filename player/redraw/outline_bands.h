// Engine-internal header.
// The pixels an outline can touch, row by row: each row of pixels keeps the leftmost and
// rightmost point of any segment within it. Whatever the segments bound lies between them, so a
// turned hand damages a staircase along itself instead of its whole box. Rows of much the same
// extent go out as one rectangle.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "player/model/model.h"
#include "player/pixels.h"

namespace ws::player {

class OutlineBands {
 public:
  // Starts over for the rows [y0, y1); what lies outside them is not kept.
  void Reset(int y0, int y1) {
    y0_ = y0;
    const int n = std::max(y1 - y0, 0);
    lo_.assign(static_cast<size_t>(n), kNone);
    hi_.assign(static_cast<size_t>(n), -kNone);
  }

  void AddSegment(Point a, Point b) {
    if (a.y > b.y) std::swap(a, b);
    if (!(a.y < Bottom()) || !(b.y >= y0_) || lo_.empty()) return;  // NaN or off the rows
    // The rows, clamped before they become integers: a point may lie 1e300 pixels away.
    const double last = static_cast<double>(lo_.size() - 1);
    const int k0 = static_cast<int>(std::clamp(std::floor(a.y - y0_), 0.0, last));
    const int k1 = static_cast<int>(std::clamp(std::floor(b.y - y0_), 0.0, last));
    const double dy = b.y - a.y;
    for (int k = k0; k <= k1; ++k) {
      double xa = a.x, xb = b.x;
      if (dy > 0) {
        const double top = y0_ + k, bottom = top + 1;
        xa = a.x + (b.x - a.x) * std::clamp((top - a.y) / dy, 0.0, 1.0);
        xb = a.x + (b.x - a.x) * std::clamp((bottom - a.y) / dy, 0.0, 1.0);
      }
      const auto i = static_cast<size_t>(k);
      lo_[i] = std::min({lo_[i], xa, xb});
      hi_[i] = std::max({hi_[i], xa, xb});
    }
  }

  // Every row that something reached, within `box`: a pixel's coverage depends only on what
  // passes through it, so each row reaches one pixel past its extent, and strokes `stroke`
  // pixels further every way. Rows next to each other go out as one rectangle while it stays
  // within a quarter of their area.
  void Emit(double stroke, const IntRect& box, std::vector<IntRect>& out) const {
    const int reach = static_cast<int>(std::ceil(stroke));
    const double pad = 1.0 + stroke;
    const int n = static_cast<int>(lo_.size());
    IntRect run{};
    int64_t run_area = 0;
    for (int k = 0; k < n; ++k) {
      double lo = kNone, hi = -kNone;
      for (int j = std::max(0, k - reach); j <= std::min(n - 1, k + reach); ++j) {
        lo = std::min(lo, lo_[static_cast<size_t>(j)]);
        hi = std::max(hi, hi_[static_cast<size_t>(j)]);
      }
      const int y = y0_ + k;
      const IntRect row{std::max(box.x0, Clamp(std::floor(lo - pad))), std::max(box.y0, y),
                        std::min(box.x1, Clamp(std::ceil(hi + pad))), std::min(box.y1, y + 1)};
      if (lo > hi || row.Empty()) {
        Flush(run, out);
        continue;
      }
      const int64_t area = row.Width();
      if (!run.Empty() && run.y1 == y) {
        const IntRect both{std::min(run.x0, row.x0), run.y0, std::max(run.x1, row.x1), y + 1};
        const int64_t joined = static_cast<int64_t>(both.Width()) * both.Height();
        if (joined * 4 <= (run_area + area) * 5 + 64) {
          run = both;
          run_area += area;
          continue;
        }
        Flush(run, out);
      }
      run = row;
      run_area = area;
    }
    Flush(run, out);
  }

 private:
  static constexpr double kNone = 1e18;
  static void Flush(IntRect& run, std::vector<IntRect>& out) {
    if (!run.Empty()) out.push_back(run);
    run = {};
  }
  static int Clamp(double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); }
  double Bottom() const { return y0_ + static_cast<double>(lo_.size()); }

  int y0_ = 0;
  std::vector<double> lo_, hi_;
};

}  // namespace ws::player
