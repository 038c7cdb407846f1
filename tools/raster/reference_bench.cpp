/*
 * Times one drawing callback through our painter and then through Cairo, on the same buffer and
 * with the same options. Both painters live through all their runs, so each is measured in its
 * steady state.
 */
#include "tools/raster/reference_bench.h"

#include <string>
#include <vector>

#include "tools/raster/cairo_painter.h"

namespace ws::player {

void RunReferenceRedrawBench(int width, int height, const DrawFrame& draw_frame, std::ostream& out,
                             const RedrawBenchOptions& options) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  FrameBuffer fb{pixels.data(), width, height, width};
  auto ours = MakePainter(Quality::High);
  const double ours_ms = MedianMs(options, [&] { draw_frame(*ours, fb); });
  auto cairo = MakeCairoPainter(Quality::High);
  const double cairo_ms = MedianMs(options, [&] { draw_frame(*cairo, fb); });
  const std::string size = SizeKey(width, height, options);
  out << "redraw_cairo_ms_" << size << " " << cairo_ms << "\n";
  // Above 1 our painter is the faster: 12 ms for Cairo against 4 ms for ours prints 3.
  out << "redraw_speedup_vs_cairo_" << size << " " << cairo_ms / ours_ms << "\n";
}

}  // namespace ws::player
