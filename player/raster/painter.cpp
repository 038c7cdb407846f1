// Our painter: edges -> coverage -> paint -> composite.
#include <algorithm>
#include <cmath>
#include <vector>

#include "player/raster/composite.h"
#include "player/raster/coverage.h"
#include "player/raster/geometry.h"
#include "player/raster/image_cache.h"
#include "player/raster/paint.h"
#include "player/raster/painter.h"
#include "player/raster/pixel.h"

namespace ws::player::raster {
namespace {

class RasterPainter final : public Painter {
 public:
  explicit RasterPainter(Quality quality) : quality_(quality) {}

  void Begin(FrameBuffer& target, IntRect clip, RGBA background) override {
    target_ = target;
    clip_ = {std::max(clip.x0, 0), std::max(clip.y0, 0), std::min(clip.x1, target.width),
             std::min(clip.y1, target.height)};
    if (target.pixels == nullptr || target.stride < target.width || clip_.Empty()) {
      clip_ = {};
      return;
    }
    if (mask_.size() < static_cast<size_t>(target.width)) {
      mask_.resize(target.width);
      union_.assign(target.width, 0);
      src_.resize(target.width);
      acc_.assign(static_cast<size_t>(target.width) * 4, 0);
    }
    const uint32_t bg = Premultiply(background);
    for (int y = clip_.y0; y < clip_.y1; ++y) FillPixels(Row(y) + clip_.x0, clip_.Width(), bg);
  }

  void DrawShape(const Shape& shape, const Matrix& to_pixels, const ColorTransform& cx,
                 const RGBA* solid) override {
    if (clip_.Empty() || !UsableMatrix(to_pixels) || Spent()) return;
    DrawFills(shape, to_pixels, cx, solid);
    DrawLines(shape, to_pixels, cx);
  }

  void End() override { clip_ = {}; }

  void SetUpscaleFilter(UpscaleFilter filter) override {
    if (filter == images_.upscale()) return;
    images_ = ScaledImageCache{};  // what was resampled the other way goes
    images_.set_upscale(filter);
  }

  // A segment handed to coverage counts 4, a cell of coverage 2, a pixel painted 1.
  uint64_t Work() const override {
    return work_ + 4 * rast_.lines_added() + 2 * rast_.cells_added();
  }
  void SetWorkLimit(uint64_t limit) override { limit_ = limit; }

 private:
  bool Spent() const { return Work() >= limit_; }
  uint32_t* Row(int y) const { return target_.pixels + static_cast<size_t>(y) * target_.stride; }
  bool Antialias() const { return quality_ == Quality::High; }

  // Fills that paint the same solid colour share one slot, so the edges between them cancel
  // out; every other used fill gets its own slot.
  void AssignSlots(const Shape& shape, const ColorTransform& cx, const RGBA* solid) {
    const size_t nfills = shape.fills.size();
    slot_of_fill_.assign(nfills + 1, -1);
    std::vector<uint8_t>& used = used_fill_;
    used.assign(nfills + 1, 0);
    for (const Edge& e : shape.edges) {
      if (e.fill0 != 0 && e.fill0 <= nfills) used[e.fill0] = 1;
      if (e.fill1 != 0 && e.fill1 <= nfills) used[e.fill1] = 1;
    }
    slots_used_ = 0;
    for (size_t f = 1; f <= nfills; ++f) {
      if (!used[f]) continue;
      const FillStyle& style = shape.fills[f - 1];
      if (slots_used_ >= paints_.size()) paints_.emplace_back();
      Paint& p = paints_[slots_used_];
      p.Setup(style, to_pixels_, cx, solid, quality_ == Quality::High, &images_);
      work_ += p.kind() == Paint::Kind::Linear || p.kind() == Paint::Kind::Radial ? 256 : 1;
      if (p.kind() == Paint::Kind::Solid) {
        int shared = -1;
        for (size_t s = 0; s < slots_used_; ++s)
          if (paints_[s].kind() == Paint::Kind::Solid && paints_[s].color() == p.color())
            shared = static_cast<int>(s);
        if (shared >= 0) {
          slot_of_fill_[f] = shared;
          continue;
        }
      }
      slot_of_fill_[f] = static_cast<int>(slots_used_++);
    }
  }

  int SlotOf(const Shape& shape, uint16_t fill) const {
    return fill == 0 || fill > shape.fills.size() ? -1 : slot_of_fill_[fill];
  }

  void DrawFills(const Shape& shape, const Matrix& m, const ColorTransform& cx, const RGBA* solid) {
    to_pixels_ = m;
    AssignSlots(shape, cx, solid);
    if (slots_used_ == 0) return;
    rast_.Reset(clip_);
    for (const Edge& e : shape.edges) {
      if (Spent()) return;  // an outline cut short would paint streaks: nothing of it
      const int s0 = SlotOf(shape, e.fill0), s1 = SlotOf(shape, e.fill1);
      if (s0 == s1) continue;  // the same paint on both sides: no boundary
      FlattenEdge(e, m, clip_, pts_);
      for (size_t i = 0; i + 1 < pts_.size(); ++i) {
        const PointD a = pts_[i], b = pts_[i + 1];
        if (s1 >= 0) rast_.AddLine(s1, a.x, a.y, b.x, b.y);
        if (s0 >= 0) rast_.AddLine(s0, b.x, b.y, a.x, a.y);
      }
    }
    if (slots_used_ == 1) {
      RenderSingle(paints_[0]);
    } else {
      RenderAccumulated();
    }
  }

  void DrawLines(const Shape& shape, const Matrix& m, const ColorTransform& cx) {
    if (shape.lines.empty()) return;
    // The line width follows the matrix's mean scale, never thinner than one pixel.
    const double scale = std::sqrt(std::fabs(m.Determinant()));
    for (size_t l = 1; l <= shape.lines.size(); ++l) {
      const LineStyle& style = shape.lines[l - 1];
      bool any = false;
      for (const Edge& e : shape.edges) any = any || e.line == l;
      if (!any) continue;
      const double width = std::max(1.0, style.width * scale);
      rast_.Reset(clip_);
      int32_t next_style = 0;
      for (const Edge& e : shape.edges) {
        if (e.line != l) continue;
        if (Spent()) return;
        FlattenEdge(e, m, clip_, pts_);
        StrokePolyline(rast_, &next_style, pts_, width);
      }
      Paint p;
      p.SetupSolid(style.color, cx);
      RenderUnion(p.color());
    }
  }

  // Sweeps a row's cells one style slot at a time: after each, spans_ and mask_ hold that
  // slot's coverage and `use(slot)` runs.
  template <typename Use>
  void SweepStyles(std::span<const Cell> cells, Use&& use) {
    size_t i = 0;
    while (i < cells.size()) {
      const int32_t slot = cells[i].style;
      size_t j = i;
      while (j < cells.size() && cells[j].style == slot) ++j;
      SweepCells(cells.subspan(i, j - i), clip_.x1, Antialias(), spans_, mask_.data());
      use(slot);
      i = j;
    }
  }

  // Overlapping pieces of one line style: each pixel takes the largest coverage of any piece.
  void RenderUnion(uint32_t color) {
    uint8_t* cov = union_.data();
    for (int y = rast_.RowBegin(); y < rast_.RowEnd(); ++y) {
      if (Spent()) return;
      std::span<const Cell> cells = rast_.SortedRow(y);
      if (cells.empty()) continue;
      int xmin = clip_.x1, xmax = clip_.x0;
      SweepStyles(cells, [&](int32_t) {
        for (const Span& s : spans_) {
          work_ += static_cast<uint64_t>(s.x1 - s.x0);
          if (s.cov == kMaskCoverage) {
            for (int x = s.x0; x < s.x1; ++x) cov[x] = std::max(cov[x], mask_[x]);
          } else {
            const auto c = static_cast<uint8_t>(s.cov);
            for (int x = s.x0; x < s.x1; ++x) cov[x] = std::max(cov[x], c);
          }
          xmin = std::min(xmin, s.x0);
          xmax = std::max(xmax, s.x1);
        }
      });
      if (xmax > xmin) {
        CompositeRow(Row(y) + xmin, nullptr, color, xmax - xmin, kMaskCoverage, cov + xmin);
        std::fill(cov + xmin, cov + xmax, uint8_t{0});
      }
    }
  }

  // One paint: coverage spans composite straight onto the target.
  void RenderSingle(const Paint& paint) {
    if (paint.kind() == Paint::Kind::None) return;
    const bool solid = paint.kind() == Paint::Kind::Solid;
    for (int y = rast_.RowBegin(); y < rast_.RowEnd(); ++y) {
      if (Spent()) return;
      std::span<const Cell> cells = rast_.SortedRow(y);
      if (cells.empty()) continue;
      SweepCells(cells, clip_.x1, Antialias(), spans_, mask_.data());
      uint32_t* row = Row(y);
      for (const Span& s : spans_) {
        const int n = s.x1 - s.x0;
        work_ += static_cast<uint64_t>(n);
        const uint8_t* mask = mask_.data() + s.x0;
        if (solid) {
          CompositeRow(row + s.x0, nullptr, paint.color(), n, s.cov, mask);
        } else if (s.cov == 255 && paint.opaque()) {
          paint.Fetch(s.x0, y, n, row + s.x0);  // covers the target wholly
        } else {
          paint.Fetch(s.x0, y, n, src_.data());
          CompositeRow(row + s.x0, src_.data(), 0, n, s.cov, mask);
        }
      }
    }
  }

  // Several paints: each pixel sums the coverage-weighted paints of all slots first.
  void RenderAccumulated() {
    for (int y = rast_.RowBegin(); y < rast_.RowEnd(); ++y) {
      if (Spent()) return;
      std::span<const Cell> cells = rast_.SortedRow(y);
      if (cells.empty()) continue;
      int xmin = clip_.x1, xmax = clip_.x0;
      SweepStyles(cells, [&](int32_t slot) {
        const Paint& paint = paints_[slot];
        const bool solid = paint.kind() == Paint::Kind::Solid;
        if (paint.kind() == Paint::Kind::None) return;
        for (const Span& s : spans_) {
          const int n = s.x1 - s.x0;
          work_ += static_cast<uint64_t>(n);
          const uint32_t* src = nullptr;
          if (!solid) {
            paint.Fetch(s.x0, y, n, src_.data());
            src = src_.data();
          }
          AccumulateRow(acc_.data() + 4 * static_cast<size_t>(s.x0), src, paint.color(), n, s.cov,
                        mask_.data() + s.x0);
          xmin = std::min(xmin, s.x0);
          xmax = std::max(xmax, s.x1);
        }
      });
      if (xmax > xmin)
        CompositeAccumulated(Row(y) + xmin, acc_.data() + 4 * static_cast<size_t>(xmin),
                             xmax - xmin);
    }
  }

  Quality quality_;
  uint64_t work_ = 0;  // pixels painted and paints set up; segments and cells come from rast_
  uint64_t limit_ = UINT64_MAX;
  FrameBuffer target_;
  IntRect clip_;
  Matrix to_pixels_;
  Rasterizer rast_;
  ScaledImageCache images_;
  std::vector<Paint> paints_;
  size_t slots_used_ = 0;
  std::vector<int> slot_of_fill_;
  std::vector<uint8_t> used_fill_;
  std::vector<PointD> pts_;
  std::vector<Span> spans_;
  std::vector<uint8_t> mask_;
  std::vector<uint8_t> union_;  // per-pixel coverage of a line style's row, zero between rows
  std::vector<uint32_t> src_;
  std::vector<uint32_t> acc_;
};

}  // namespace
}  // namespace ws::player::raster

namespace ws::player {

std::unique_ptr<Painter> MakePainter(Quality quality) {
  return std::make_unique<raster::RasterPainter>(quality);
}

}  // namespace ws::player
