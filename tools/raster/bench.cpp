/*
 * Measures the drawing of a full frame and prints the figures as key and value lines.
 * RunRedrawBench owns one pixel buffer and passes closures over it to MedianMs, which runs each
 * closure untimed first and then timed by the thread's own clock. The memset figure is the divisor
 * of the last ratio.
 */
#include "tools/raster/bench.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace ws::player {

// Processor time of the calling thread, in milliseconds: on a shared machine it counts only
// the work done, not the time spent waiting for a core.
double ThreadMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double MedianMs(const RedrawBenchOptions& options, const std::function<void()>& run) {
  for (int i = 0; i < options.warmup; ++i) run();
  std::vector<double> times;
  // At least one timed run happens even when runs is zero or negative, so the median below has an
  // element to read.
  for (int i = 0; i < std::max(1, options.runs); ++i) {
    const double t0 = ThreadMs();
    run();
    times.push_back(ThreadMs() - t0);
  }
  std::sort(times.begin(), times.end());
  // With 9 runs this is element 4, the true middle; with an even count it is the upper of the two
  // middle values.
  return times[times.size() / 2];
}

std::string SizeKey(int width, int height, const RedrawBenchOptions& options) {
  return (options.label.empty() ? "" : options.label + "_") + std::to_string(width) + "x" +
         std::to_string(height);
}

void RunRedrawBench(int width, int height, const DrawFrame& draw_frame, std::ostream& out,
                    const RedrawBenchOptions& options) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  FrameBuffer fb{pixels.data(), width, height, width};
  const std::string size = SizeKey(width, height, options);

  // One painter serves the warm-up and the timed runs, so what it keeps between frames is already
  // there when timing starts.
  auto ours = MakePainter(Quality::High);
  const double ours_ms = MedianMs(options, [&] { draw_frame(*ours, fb); });
  // A painter's first frame, before anything it keeps between frames exists.
  const double cold_ms = MedianMs(options, [&] {
    auto fresh = MakePainter(Quality::High);
    draw_frame(*fresh, fb);
  });
  // Reading a pixel back into a volatile keeps the compiler from dropping the memset as a dead
  // store.
  volatile uint32_t sink = 0;
  int fill = 0;
  const double memset_ms = MedianMs(options, [&] {
    std::memset(pixels.data(), ++fill & 0xFF, pixels.size() * sizeof(uint32_t));
    sink = sink + pixels[pixels.size() / 2];
  });

  out << "redraw_ms_" << size << " " << ours_ms << "\n";
  out << "redraw_first_frame_ms_" << size << " " << cold_ms << "\n";
  out << "memset_ms_" << size << " " << memset_ms << "\n";
  out << "redraw_vs_memset_" << size << " " << ours_ms / memset_ms << "\n";
}

}  // namespace ws::player
