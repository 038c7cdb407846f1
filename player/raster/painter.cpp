// Our painter: edges -> coverage -> paint -> composite.
#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "player/budgets.h"
#include "player/raster/composite.h"
#include "player/raster/coverage.h"
#include "player/raster/geometry.h"
#include "player/raster/image_cache.h"
#include "player/raster/paint.h"
#include "player/raster/painter.h"
#include "player/raster/pixel.h"

namespace ws::player::raster {
namespace {

// A device coordinate as a pixel edge, held well inside an int (the raster keeps far less of it);
// a NaN is taken as the lowest.
int PixelEdge(double v) {
  return static_cast<int>(std::clamp(std::isnan(v) ? -1e8 : v, -1e8, 1e8));
}

class RasterPainter final : public Painter {
 public:
  explicit RasterPainter(Quality quality) : quality_(quality) {}

  using Painter::Begin;
  void Begin(FrameBuffer& target, const Region& clip, RGBA background) override {
    if (!Start(target, clip)) return;
    const uint32_t bg = Premultiply(background);
    const Region& fill = Drawn();
    for (const Region::Band& band : fill.bands()) {
      const int y0 = std::max(band.y0, clip_.y0), y1 = std::min(band.y1, clip_.y1);
      for (int y = y0; y < y1; ++y) {
        ForEachPart(clip_.x0, clip_.x1, fill.SpansOf(band),
                    [&](int a, int e) { FillPixels(At(a, y), e - a, bg); });
      }
    }
  }

  void BeginOver(FrameBuffer& target, const Region& clip) override { (void)Start(target, clip); }

  void ShowOnly(const Region* shows) override { shows_ = shows; }

  void DrawShape(const Shape& shape, const Matrix& to_pixels, const ColorTransform& cx,
                 const RGBA* solid) override {
    if (clip_.Empty() || !UsableMatrix(to_pixels) || Work() >= limit_) return;
    // Where this shape may land: the part of the clip it is needed in, and of that only what
    // its outline and lines can reach (a hand that stands still where another one moved is
    // rasterized over the rows where the two meet, not over all the other's rows).
    const Region& drawn = Drawn();
    if (drawn.Empty()) return;
    const IntRect b = drawn.BoundsWithin(ShapeReach(shape, to_pixels));
    box_ = Intersect(b, clip_);
    if (box_.Empty()) return;
    cut_this_shape_ = false;
    DrawFills(shape, to_pixels, cx, solid);
    DrawLines(shape, to_pixels, cx);
  }

  void End() override {
    clip_ = {};
    clip_region_ = nullptr;
    shows_ = nullptr;
  }

  void SetLasting(bool lasting) override { images_.set_lasting(lasting); }
  bool WantsBackdrop() const override { return true; }
  // A colour c over d at coverage a is c*a/255 + d*(255-a)/255, each term rounded on its own;
  // for c == d the two fractions add up to one, never both a half, so the sum is d. At an
  // opacity below one the premultiplied colour is rounded once more, which leaves the sum
  // exact only for channels of 0 or 255 (premultiplied, they are 0 or the opacity itself).
  bool KeepsColourUnderItself(const RGBA& colour, bool translucent) const override {
    const auto whole = [](uint8_t v) { return v == 0 || v == 255; };
    return !translucent || (whole(colour.r) && whole(colour.g) && whole(colour.b));
  }

  void SetUpscaleFilter(UpscaleFilter filter) override {
    if (filter == images_.upscale()) return;
    images_ = ScaledImageCache{};  // what was resampled the other way goes
    images_.set_upscale(filter);
  }

  // A segment handed to coverage counts 4, a cell of coverage 4, a pixel painted 1.
  uint64_t Work() const override {
    return work_ + 4 * rast_.lines_added() + 4 * rast_.cells_added();
  }
  void SetWorkLimit(uint64_t limit) override { limit_ = limit; }
  uint64_t ShapesCut() const override { return shapes_cut_; }

 private:
  // The work limit reached, or the shape holding more cells than one shape may (then the
  // shape is counted as cut).
  bool Spent() {
    if (rast_.cells_since_reset() > budget::kShapeCells) {
      if (!cut_this_shape_) ++shapes_cut_;
      cut_this_shape_ = true;
      return true;
    }
    return Work() >= limit_;
  }
  // Where a frame's drawing may go: the clip within the target. False when nowhere.
  bool Start(FrameBuffer& target, const Region& clip) {
    target_ = target;
    clip_region_ = &clip;
    clip_ = Intersect(clip.Bounds(), gfx::Bounds(target));
    if (target.pixels == nullptr || target.stride < target.width || clip_.Empty()) {
      clip_ = {};
      return false;
    }
    // Scratch rows are indexed by the view's columns.
    const auto columns = static_cast<size_t>(clip_.x1);
    if (mask_.size() < columns) {
      mask_.resize(columns);
      union_.assign(columns, 0);
      src_.resize(columns);
      acc_.assign(columns * 4, 0);
    }
    images_.ForgetReleased();
    images_.NewFrame();
    return true;
  }
  // View pixel (x, y) in the target.
  uint32_t* At(int x, int y) const {
    return target_.pixels + static_cast<size_t>(y - target_.y0) * target_.stride +
           static_cast<size_t>(x - target_.x0);
  }
  bool Antialias() const { return quality_ == Quality::High; }
  // Where the next drawing lands: the hinted part of the clip, or all of it.
  const Region& Drawn() const { return shows_ != nullptr ? *shows_ : *clip_region_; }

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
      p.Setup(style, to_pixels_, cx, solid, quality_ == Quality::High, &images_, &extent_);
      work_ += p.kind() == Paint::Kind::Linear || p.kind() == Paint::Kind::Radial ? 256 : 1;
      if (p.kind() == Paint::Kind::Solid) {
        const int shared = SolidSlot(p.color(), static_cast<int>(slots_used_));
        if (shared != static_cast<int>(slots_used_)) {
          slot_of_fill_[f] = shared;
          continue;
        }
      }
      slot_of_fill_[f] = static_cast<int>(slots_used_++);
    }
    for (const size_t at : colour_used_) colour_table_[at] = 0;
    colour_used_.clear();
  }

  // The slot of a solid colour already given one, else `fresh`, which it is given: an open
  // table from colour to slot, as large as twice the shape's fills, emptied after each shape.
  int SolidSlot(uint32_t colour, int fresh) {
    const size_t want = std::bit_ceil(std::max<size_t>(16, 2 * (slot_of_fill_.size() + 1)));
    if (colour_table_.size() < want) colour_table_.assign(want, 0);
    const size_t mask = colour_table_.size() - 1;
    for (size_t at = (colour * 0x9E3779B1u) & mask;; at = (at + 1) & mask) {
      const uint64_t entry = colour_table_[at];
      if (entry == 0) {
        colour_table_[at] = (uint64_t{colour} << 32) | (static_cast<uint32_t>(fresh) + 1);
        colour_used_.push_back(at);
        return fresh;
      }
      if (static_cast<uint32_t>(entry >> 32) == colour)
        return static_cast<int>(static_cast<uint32_t>(entry) - 1);
    }
  }

  int SlotOf(const Shape& shape, uint16_t fill) const {
    return fill == 0 || fill > shape.fills.size() ? -1 : slot_of_fill_[fill];
  }

  void DrawFills(const Shape& shape, const Matrix& m, const ColorTransform& cx, const RGBA* solid) {
    to_pixels_ = m;
    // Every pixel the shape can touch, antialiased edges included.
    BoundsBuilder bounds;
    bounds.Add(shape.bounds, m);
    extent_ = {PixelEdge(std::floor(bounds.x0) - 1), PixelEdge(std::floor(bounds.y0) - 1),
               PixelEdge(std::ceil(bounds.x1) + 1), PixelEdge(std::ceil(bounds.y1) + 1)};
    AssignSlots(shape, cx, solid);
    if (slots_used_ == 0) return;
    rast_.Reset(box_);
    for (const Edge& e : shape.edges) {
      if (Spent()) return;  // an outline cut short would paint streaks: nothing of it
      const int s0 = SlotOf(shape, e.fill0), s1 = SlotOf(shape, e.fill1);
      if (s0 == s1) continue;  // the same paint on both sides: no boundary
      FlattenEdge(e, m, box_, pts_);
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
    // The edges of each line style, in their order, found in one pass over the edges: edges
    // of style l are line_edges_[line_first_[l] .. line_first_[l + 1]).
    const size_t nlines = shape.lines.size();
    line_first_.assign(nlines + 2, 0);
    for (const Edge& e : shape.edges)
      if (e.line != 0 && e.line <= nlines) ++line_first_[e.line + 1];
    for (size_t l = 2; l <= nlines + 1; ++l) line_first_[l] += line_first_[l - 1];
    line_edges_.resize(line_first_[nlines + 1]);
    line_next_.assign(line_first_.begin(), line_first_.end());
    for (size_t i = 0; i < shape.edges.size(); ++i) {
      const uint16_t l = shape.edges[i].line;
      if (l != 0 && l <= nlines) line_edges_[line_next_[l]++] = static_cast<uint32_t>(i);
    }
    for (size_t l = 1; l <= nlines; ++l) {
      if (line_first_[l] == line_first_[l + 1]) continue;
      const LineStyle& style = shape.lines[l - 1];
      const double width = StrokeWidth(style.width, m);
      rast_.Reset(box_);
      // A curve is followed closely wherever its stroke can reach into the box: outside, its
      // chord would stand for it.
      const int reach = static_cast<int>(std::min(std::ceil(width / 2) + 1, 1e6));
      const IntRect near{box_.x0 - reach, box_.y0 - reach, box_.x1 + reach, box_.y1 + reach};
      int32_t next_style = 0;
      // Where the edge before ended: an edge that goes on from there shares its disc.
      bool ended = false;
      PointD end{};
      for (size_t k = line_first_[l]; k < line_first_[l + 1]; ++k) {
        const Edge& e = shape.edges[line_edges_[k]];
        if (Spent()) return;
        FlattenEdge(e, m, near, pts_);
        const bool goes_on = ended && pts_.front().x == end.x && pts_.front().y == end.y;
        StrokePolyline(rast_, &next_style, pts_, width, goes_on);
        end = pts_.back();
        ended = true;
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
      SweepCells(cells.subspan(i, j - i), box_.x1, Antialias(), spans_, mask_.data());
      use(slot);
      i = j;
    }
  }

  enum class CellOrder { ByStyle, ByX };
  using Parts = std::span<const Region::Span>;  // a row's part of the region being drawn
  using Cells = std::span<const Cell>;

  // Calls fn(y, parts, cells) for every row that has cells and lies in the region being drawn,
  // the row's cells in the order asked for, until the frame's painting budget is spent.
  template <typename Fn>
  void ForEachDrawnRow(CellOrder order, Fn&& fn) {
    RegionRows rows(Drawn());
    for (int y = rast_.RowBegin(); y < rast_.RowEnd() && !Spent(); ++y) {
      const Parts parts = rows.Row(y);
      if (parts.empty()) continue;
      const Cells cells = order == CellOrder::ByX ? rast_.SortedRowByX(y) : rast_.SortedRow(y);
      if (!cells.empty()) fn(y, parts, cells);
    }
  }

  // Overlapping pieces of one line style: each pixel takes the largest coverage of any piece.
  void RenderUnion(uint32_t color) {
    uint8_t* cov = union_.data();
    const auto draw_row = [&](int y, Parts parts, Cells cells) {
      int xmin = box_.x1, xmax = box_.x0;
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
        ForEachPart(xmin, xmax, parts, [&](int a, int e) {
          CompositeRow(At(a, y), nullptr, color, e - a, kMaskCoverage, cov + a);
        });
        std::fill(cov + xmin, cov + xmax, uint8_t{0});
      }
    };
    ForEachDrawnRow(CellOrder::ByStyle, draw_row);
  }

  // One paint: coverage spans composite straight onto the target.
  void RenderSingle(const Paint& paint) {
    if (paint.kind() == Paint::Kind::None) return;
    const bool solid = paint.kind() == Paint::Kind::Solid;
    const auto draw_row = [&](int y, Parts parts, Cells cells) {
      SweepCells(cells, box_.x1, Antialias(), spans_, mask_.data());
      for (const Span& s : spans_) {
        ForEachPart(s.x0, s.x1, parts, [&](int x0, int x1) {
          const int n = x1 - x0;
          work_ += static_cast<uint64_t>(n);
          const uint8_t* mask = mask_.data() + x0;
          if (solid) {
            CompositeRow(At(x0, y), nullptr, paint.color(), n, s.cov, mask);
          } else if (s.cov == 255 && paint.opaque()) {
            paint.Fetch(x0, y, n, At(x0, y));  // covers the target wholly
          } else {
            paint.Fetch(x0, y, n, src_.data());
            CompositeRow(At(x0, y), src_.data(), 0, n, s.cov, mask);
          }
        });
      }
    };
    ForEachDrawnRow(CellOrder::ByStyle, draw_row);
  }

  // Several paints: each pixel sums the coverage-weighted paints of all slots first. One sweep
  // along the row keeps every slot's running coverage and, for the solid paints, the sum of
  // their colours at that coverage; a pixel with cells changes that sum only by the slots it
  // has cells of. So a row costs its cells and its pixels, however many solid fills reach
  // across it. Paints that vary along the row (gradients, bitmaps) are fetched for the pixels
  // where their coverage is not zero.
  void RenderAccumulated() {
    const size_t nslots = slots_used_;
    slot_cover_.assign(nslots, 0.0);
    slot_alpha_.assign(nslots, 0);
    slot_active_at_.assign(nslots, -1);
    slot_column_.assign(nslots, -1);
    slot_column_alpha_.assign(nslots, 0);
    column_id_ = 0;
    const auto draw_row = [&](int y, Parts parts, Cells cells) {
      RowSweep sweep{.xmin = box_.x1, .xmax = box_.x0};
      active_.clear();
      touched_.clear();
      for (size_t i = 0; i < cells.size();) i = SweepColumn(cells, i, y, sweep);
      for (const int32_t s : touched_) {
        slot_cover_[s] = 0;
        slot_alpha_[s] = 0;
        slot_active_at_[s] = -1;
      }
      if (sweep.xmax > sweep.xmin) {
        work_ += static_cast<uint64_t>(sweep.xmax - sweep.xmin);
        ForEachPart(sweep.xmin, sweep.xmax, parts, [&](int a, int e) {
          CompositeAccumulated(At(a, y), acc_.data() + 4 * static_cast<size_t>(a), e - a);
        });
        std::fill(acc_.data() + 4 * static_cast<size_t>(sweep.xmin),
                  acc_.data() + 4 * static_cast<size_t>(sweep.xmax), 0u);
      }
    };
    ForEachDrawnRow(CellOrder::ByX, draw_row);
  }

  // One row's sweep: the solid slots' colours summed at their running coverage (the slots
  // whose running coverage is not zero otherwise are in active_), and the columns painted.
  struct RowSweep {
    int64_t run[4] = {0, 0, 0, 0};
    int xmin, xmax;
    void Mark(int x0, int x1) {
      xmin = std::min(xmin, x0);
      xmax = std::max(xmax, x1);
    }
  };

  // Sweeps the pixel column of cells[i] and the run of pixels without cells after it; returns
  // the index of the next column's first cell.
  size_t SweepColumn(std::span<const Cell> cells, size_t i, int y, RowSweep& sweep) {
    const int x = cells[i].x;
    ++column_id_;
    // Pixel x: the slots with cells here at their coverage in it, the others at their run's.
    int64_t px[4] = {sweep.run[0], sweep.run[1], sweep.run[2], sweep.run[3]};
    i = GatherColumn(cells, i, px);
    if (AccumulatePixel(x, y, px)) sweep.Mark(x, x + 1);
    AdvanceRuns(sweep.run);
    const int next = i < cells.size() ? cells[i].x : box_.x1;
    if (next - x - 1 > 0 && AccumulateRun(x + 1, next, y, sweep.run)) sweep.Mark(x + 1, next);
    return i;
  }

  // Collects the slots with cells in the column of cells[i] into column_, each at its
  // coverage in that pixel, and moves the solid ones' colours in `px` to that coverage.
  size_t GatherColumn(std::span<const Cell> cells, size_t i, int64_t* px) {
    const int x = cells[i].x;
    const bool aa = Antialias();
    column_.clear();
    while (i < cells.size() && cells[i].x == x) {
      const int32_t s = cells[i].style;
      double area = 0, cover = 0;
      for (; i < cells.size() && cells[i].x == x && cells[i].style == s; ++i) {
        area += cells[i].area;
        cover += cells[i].cover;
      }
      const int a = CoverageToAlpha(slot_cover_[s] + area, aa);
      column_.push_back({s, a, cover});
      slot_column_[s] = column_id_;
      slot_column_alpha_[s] = a;
      if (paints_[s].kind() == Paint::Kind::Solid)
        AddColour(px, paints_[s].color(), a - slot_alpha_[s]);
    }
    return i;
  }

  // Adds pixel x's paints to the accumulator; true if any reached it.
  bool AccumulatePixel(int x, int y, const int64_t* px) {
    uint32_t* acc = acc_.data() + 4 * static_cast<size_t>(x);
    bool any = px[0] != 0;
    if (any) Store(acc, px);
    for (const int32_t s : active_) {
      const int a = slot_column_[s] == column_id_ ? slot_column_alpha_[s] : slot_alpha_[s];
      any = AccumulatePaint(s, x, y, 1, a, acc) || any;
    }
    for (const ColumnSlot& c : column_) {
      if (slot_alpha_[c.slot] == 0 && paints_[c.slot].kind() != Paint::Kind::Solid)
        any = AccumulatePaint(c.slot, x, y, 1, c.alpha, acc) || any;
    }
    return any;
  }

  // Moves the running coverage of the column's slots past the column: the solid colours' sum
  // in `run`, the other slots in or out of active_.
  void AdvanceRuns(int64_t* run) {
    const bool aa = Antialias();
    for (const ColumnSlot& c : column_) {
      const int32_t s = c.slot;
      if (slot_cover_[s] == 0 && slot_alpha_[s] == 0) touched_.push_back(s);
      slot_cover_[s] += c.cover;
      const int a = CoverageToAlpha(slot_cover_[s], aa);
      if (paints_[s].kind() == Paint::Kind::Solid) {
        AddColour(run, paints_[s].color(), a - slot_alpha_[s]);
      } else if (a > 0 && slot_alpha_[s] == 0) {
        slot_active_at_[s] = static_cast<int32_t>(active_.size());
        active_.push_back(s);
      } else if (a == 0 && slot_alpha_[s] > 0) {
        const int32_t last = active_.back();
        active_[static_cast<size_t>(slot_active_at_[s])] = last;
        slot_active_at_[last] = slot_active_at_[s];
        active_.pop_back();
        slot_active_at_[s] = -1;
      }
      slot_alpha_[s] = a;
    }
  }

  // Adds the running paints to the pixels [x0, x1), which have no cells; true if any reached.
  bool AccumulateRun(int x0, int x1, int y, const int64_t* run) {
    const int n = x1 - x0;
    uint32_t* acc = acc_.data() + 4 * static_cast<size_t>(x0);
    bool any = run[0] != 0;
    if (any) {
      for (int k = 0; k < n; ++k) Store(acc + 4 * k, run);
      work_ += static_cast<uint64_t>(n);
    }
    for (const int32_t s : active_) any = AccumulatePaint(s, x0, y, n, slot_alpha_[s], acc) || any;
    return any;
  }

  // Adds `alpha` (negative: takes away) times a premultiplied colour to a running sum.
  static void AddColour(int64_t* sum, uint32_t c, int alpha) {
    sum[0] += static_cast<int64_t>(c >> 24) * alpha;
    sum[1] += static_cast<int64_t>((c >> 16) & 255) * alpha;
    sum[2] += static_cast<int64_t>((c >> 8) & 255) * alpha;
    sum[3] += static_cast<int64_t>(c & 255) * alpha;
  }
  static void Store(uint32_t* acc, const int64_t* sum) {
    for (int k = 0; k < 4; ++k) acc[k] = static_cast<uint32_t>(sum[k]);
  }
  // Adds the paint of slot `s` over n pixels from (x, y) at coverage `alpha` to `acc`; true
  // when it added anything.
  bool AccumulatePaint(int32_t s, int x, int y, int n, int alpha, uint32_t* acc) {
    const Paint& paint = paints_[s];
    if (alpha <= 0 || paint.kind() == Paint::Kind::None) return false;
    paint.Fetch(x, y, n, src_.data());
    AccumulateRow(acc, src_.data(), 0, n, alpha, nullptr);
    work_ += static_cast<uint64_t>(n);
    return true;
  }

  Quality quality_;
  uint64_t work_ = 0;  // pixels painted and paints set up; segments and cells come from rast_
  uint64_t limit_ = UINT64_MAX;
  uint64_t shapes_cut_ = 0;
  bool cut_this_shape_ = false;
  FrameBuffer target_;
  IntRect clip_;                         // the clip's bounds within the target
  const Region* clip_region_ = nullptr;  // the clip
  const Region* shows_ = nullptr;        // the hint: where the next shapes are needed
  IntRect box_;                          // the shape being drawn: where it may land
  IntRect extent_;                       // the shape being drawn: all it can cover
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
  // Slots of the solid colours, while slots are assigned: entries (colour << 32 | slot + 1),
  // 0 for none, and which entries are taken.
  std::vector<uint64_t> colour_table_;
  std::vector<size_t> colour_used_;
  // Line styles' edges: line_edges_ grouped by style, line_first_ where each group starts.
  std::vector<uint32_t> line_edges_;
  std::vector<size_t> line_first_, line_next_;
  // The accumulating sweep: per slot its running coverage and alpha, its place in active_
  // (-1: not there), and the last column with cells of it and its alpha there.
  struct ColumnSlot {
    int32_t slot;
    int alpha;
    double cover;
  };
  std::vector<double> slot_cover_;
  std::vector<int> slot_alpha_;
  std::vector<int32_t> slot_active_at_;
  std::vector<int64_t> slot_column_;  // the column in which a slot last had cells
  int64_t column_id_ = 0;
  std::vector<int> slot_column_alpha_;
  std::vector<int32_t> active_, touched_;
  std::vector<ColumnSlot> column_;
};

}  // namespace
}  // namespace ws::player::raster

namespace ws::player {

std::unique_ptr<Painter> MakePainter(Quality quality) {
  return std::make_unique<raster::RasterPainter>(quality);
}

}  // namespace ws::player
