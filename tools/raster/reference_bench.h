// The redraw benchmark against the Cairo reference painter: the same full frame through Cairo
// and through ours, in one run, so that their ratio is measured side by side.
#pragma once

#include <ostream>

#include "tools/raster/bench.h"

namespace ws::player {

// Prints, one "KEY VALUE" per line (with a label: redraw_cairo_ms_LABEL_WxH...):
//   redraw_cairo_ms_WxH            the Cairo reference painter on the same draw calls
//   redraw_speedup_vs_cairo_WxH    redraw_cairo_ms / our redraw in the same run
void RunReferenceRedrawBench(int width, int height, const DrawFrame& draw_frame, std::ostream& out,
                             const RedrawBenchOptions& options = {});

}  // namespace ws::player
