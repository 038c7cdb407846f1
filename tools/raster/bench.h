// The redraw benchmark: one full frame drawn through our painter, against a memset of the same
// buffer. The same frame through the Cairo reference painter is reference_bench.h's, apart, so
// that what runs our figures links no Cairo.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "player/raster/painter.h"

namespace ws::player {

// Draws one whole frame into the buffer through the painter (Begin ... End included).
using DrawFrame = std::function<void(Painter& painter, FrameBuffer& target)>;

struct RedrawBenchOptions {
  int runs = 9;       // timed runs per measurement; the median is reported
  int warmup = 2;     // untimed runs first
  std::string label;  // when set, every key carries "_label" before its size
};

// Processor time of the calling thread, in milliseconds: on a shared machine it counts only
// the work done, not the time spent waiting for a core.
double ThreadMs();
// The median of `options.runs` timed runs of `run`, after `options.warmup` untimed ones.
double MedianMs(const RedrawBenchOptions& options, const std::function<void()>& run);
// "WxH", or "LABEL_WxH" with a label.
std::string SizeKey(int width, int height, const RedrawBenchOptions& options);

// Times are the median processor time of the calling thread, in milliseconds.
// Prints, one "KEY VALUE" per line, for a w x h frame (with a label: redraw_ms_LABEL_WxH...):
//   redraw_ms_WxH                  our painter, full redraw, steady state
//   redraw_first_frame_ms_WxH      the same frame from a fresh painter (no resampled images
//                                  kept yet)
//   memset_ms_WxH                  a memset of the same buffer: the floor
//   redraw_vs_memset_WxH           redraw_ms / memset_ms
void RunRedrawBench(int width, int height, const DrawFrame& draw_frame, std::ostream& out,
                    const RedrawBenchOptions& options = {});

// A stand-in frame for the benchmark and tests: a white stage filled the way the clock movie
// fills it (photo-sized bitmap rectangles, a radial vignette, gradient and outlined hands, a
// glyph), scaled to cover the buffer.
void DrawSampleScene(Painter& painter, FrameBuffer& target);

}  // namespace ws::player
