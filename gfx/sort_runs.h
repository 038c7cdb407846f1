// A stable sort for sequences that come as a few runs already in order, as a rasterizer's cells
// (each segment adds its cells left to right) and a region's rectangles (each region gives its
// own from the top down) do: finds the runs and merges them pairwise, keeping the order of
// equal items. Sorted input costs one pass. `scratch` and `starts` keep their capacity from
// one call to the next, so that a steady frame allocates nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace ws::gfx {

template <typename T, typename Less>
void SortRuns(std::vector<T>& items, std::vector<T>& scratch, std::vector<size_t>& starts,
              Less less) {
  const size_t n = items.size();
  starts.clear();
  starts.push_back(0);
  for (size_t i = 1; i < n; ++i)
    if (less(items[i], items[i - 1])) starts.push_back(i);
  if (starts.size() == 1) return;
  starts.push_back(n);
  scratch.resize(n);
  std::vector<T>* from = &items;
  std::vector<T>* to = &scratch;
  while (starts.size() > 2) {
    size_t kept = 0;
    for (size_t r = 0; r + 1 < starts.size(); r += 2) {
      const size_t a = starts[r], m = starts[r + 1];
      const size_t b = r + 2 < starts.size() ? starts[r + 2] : m;
      std::merge(from->begin() + a, from->begin() + m, from->begin() + m, from->begin() + b,
                 to->begin() + a, less);
      starts[kept++] = a;
    }
    starts[kept++] = n;
    starts.resize(kept);
    std::swap(from, to);
  }
  if (from != &items) std::copy(scratch.begin(), scratch.end(), items.begin());
}

}  // namespace ws::gfx
