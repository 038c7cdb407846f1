// ws_bench_reference: the figures of watchsaver-tool bench that need what the installed tool
// leaves out, the Cairo reference painter and the build-time picture painter. The tool runs it
// from beside itself in a build tree; it is never installed.
//   ws_bench_reference redraw WxH watch|reveal [--quick]
//                              Cairo's full redraw of the saver's frame, and ours in the same
//                              run: redraw_cairo_ms_[reveal_]WxH, redraw_speedup_vs_cairo_...
//   ws_bench_reference photos  photo_psnr_bilinear_3840x2160, photo_psnr_3840x2160
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/headless_saver.h"
#include "tools/photo_bench.h"
#include "tools/raster/reference_bench.h"
#include "tools/tool_common.h"

namespace ws::tool {
namespace {

int Run(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "photos") {
    PrintPhotoPsnr(std::cout);
    return 0;
  }
  if ((args.size() == 3 || args.size() == 4) && args[0] == "redraw" &&
      (args[2] == "watch" || args[2] == "reveal") && (args.size() == 3 || args[3] == "--quick")) {
    int w = 0, h = 0;
    if (std::sscanf(args[1].c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > 16384 ||
        h > 16384)
      throw ToolError("\"" + args[1] + "\" is not a size WxH (1..16384)");
    player::RedrawBenchOptions options;
    if (args.size() == 4) options.runs = 3, options.warmup = 1;
    const bool reveal = args[2] == "reveal";
    if (reveal) options.label = "reveal";
    auto saver = SaverAt(w, h, reveal ? kMidReveal : kWatchVisible);
    std::vector<gfx::IntRect> dirty;
    player::RunReferenceRedrawBench(w, h, FullRedraw(*saver, w, h, dirty), std::cout, options);
    return 0;
  }
  throw ToolError("usage: ws_bench_reference redraw WxH watch|reveal [--quick] | photos");
}

}  // namespace
}  // namespace ws::tool

int main(int argc, char** argv) {
  try {
    return ws::tool::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "ws_bench_reference: " << e.what() << "\n";
    return 2;
  }
}
