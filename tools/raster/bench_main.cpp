// raster_bench [WxH ...]: the redraw benchmark on the sample scene, ours and Cairo's (default
// 1920x1080 and 3840x2160).
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/raster/reference_bench.h"

// Checks each argument before measuring anything, so a bad size ends the run with status 2 and no
// partial figures.
int main(int argc, char** argv) {
  std::vector<std::pair<int, int>> sizes;
  for (int i = 1; i < argc; ++i) {
    int w = 0, h = 0;
    // The upper bound of 16384 a side also limits the pixel buffer the benchmarks allocate, at 4
    // bytes a pixel, to 1 GiB.
    if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
      std::cerr << "raster_bench: argument " << i << " \"" << argv[i]
                << "\" is not a size WxH (1..16384)\n";
      return 2;
    }
    sizes.emplace_back(w, h);
  }
  if (sizes.empty()) sizes = {{1920, 1080}, {3840, 2160}};
  for (auto [w, h] : sizes) {
    ws::player::RunRedrawBench(w, h, ws::player::DrawSampleScene, std::cout);
    ws::player::RunReferenceRedrawBench(w, h, ws::player::DrawSampleScene, std::cout);
  }
  return 0;
}
