// Engine-internal header.
// Coverage: the exact-area scanline accumulation rasterizer.
//
// Line segments in device pixels go in, each tagged with a style slot; per row, every pixel
// cell a segment crosses collects a `cover` (the signed height of the segment within the
// cell) and an `area` (the signed part of the cell to the right of the segment). Walking a
// row's cells left to right with a running sum of the covers gives each pixel's exact
// coverage, and long runs of constant coverage between cells come out as single spans.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "player/pixels.h"

namespace ws::player::raster {

struct Cell {
  int32_t x = 0;
  int32_t style = 0;
  float cover = 0;
  float area = 0;
};

// A run of pixels [x0, x1) of one row. cov is the coverage 1..255 shared by the whole run,
// or kMaskCoverage when each pixel's coverage is in the row mask at its own x.
struct Span {
  int32_t x0 = 0, x1 = 0;
  int32_t cov = 0;
};
inline constexpr int32_t kMaskCoverage = -1;

class Rasterizer {
 public:
  // Forgets all cells and sets the pixel box that coverage is kept for.
  void Reset(const IntRect& box);

  // A directed segment in device pixels; its direction gives the sign of its coverage.
  // Non-finite coordinates are ignored; any finite coordinates are safe.
  void AddLine(int32_t style, double x0, double y0, double x1, double y1);

  bool Empty() const { return row_begin_ >= row_end_; }
  int RowBegin() const { return row_begin_; }
  int RowEnd() const { return row_end_; }
  const IntRect& Box() const { return box_; }

  // The cells of row y, sorted by style slot and then by x.
  std::span<const Cell> SortedRow(int y);
  // The cells of row y, sorted by x and then by style slot.
  std::span<const Cell> SortedRowByX(int y);

  // Segments and cells added since the rasterizer was made: what its work is counted by.
  uint64_t lines_added() const { return lines_added_; }
  uint64_t cells_added() const { return cells_added_; }
  // Cells added since the last Reset (at least as many as it holds).
  uint64_t cells_since_reset() const { return cells_added_ - cells_at_reset_; }

 private:
  void AddInside(int32_t style, double x0, double y0, double x1, double y1);
  void AddRowPiece(int32_t style, int row, double xa, double xb, double dy);
  void AddCell(std::vector<Cell>& cells, int32_t style, int x, float cover, float area);

  IntRect box_;
  std::vector<std::vector<Cell>> rows_;  // indexed by y - box_.y0; keeps capacity
  std::vector<Cell> scratch_;            // where sorting merges a row's runs
  std::vector<size_t> run_starts_;
  int row_begin_ = 0, row_end_ = 0;  // absolute rows that hold cells
  uint64_t lines_added_ = 0, cells_added_ = 0, cells_at_reset_ = 0;
};

// A pixel's coverage 0..255 from its accumulated signed area (non-zero rule); with antialias
// off, 255 from one half up and 0 below.
int CoverageToAlpha(double v, bool antialias);

// Turns cells of one style (sorted by x) into spans, running to x_end. Coverage uses the
// non-zero rule. Per-pixel coverage is written to mask[x]. With antialias off, a pixel is
// either covered (coverage at least one half) or not.
void SweepCells(std::span<const Cell> cells, int x_end, bool antialias, std::vector<Span>& spans,
                uint8_t* mask);

}  // namespace ws::player::raster
