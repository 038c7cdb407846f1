// The whole saver on the simulated platform at a fixed local time, as the benchmarks run it:
// watchsaver-tool bench and the developer's reference figures (bench_reference.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.h"
#include "saver/saver_program.h"
#include "tools/raster/bench.h"

namespace ws::tool {

using platform::sim::kMicrosPerSecond;
using platform::sim::Micros;

inline constexpr Micros kCycle = 105'560'000;       // one cycle of the four watches
inline constexpr Micros kWatchVisible = 1'000'000;  // Veloria uncovered, its hands set
inline constexpr Micros kMidReveal = 200'000;       // Veloria's reveal, bars at their triangles
inline const platform::sim::CivilTime kStart{2026, 3, 5, 13, 7, 42, 0};

inline std::string SizeKey(int w, int h) {
  return std::to_string(w) + "x" + std::to_string(h);
}

struct HeadlessSaver {
  platform::sim::SimPlatform platform;
  saver::SaverProgram program;

  static platform::sim::SimOptions Options(int w, int h, bool present, bool keep_screen) {
    platform::sim::SimOptions o;
    o.screen_width = w;
    o.screen_height = h;
    o.start = kStart;
    o.present = present;
    o.keep_screen = keep_screen;
    return o;
  }
  HeadlessSaver(int w, int h, bool present, bool keep_screen = true)
      : platform(Options(w, h, present, keep_screen)), program(platform, saver::EmbeddedForm()) {}

  void RunUntil(Micros t) {
    platform.SetUntil(t);
    platform.RunEventLoop();
  }
};

// The saver's engine as it stands at `t`, its view set to w x h.
inline std::unique_ptr<HeadlessSaver> SaverAt(int w, int h, Micros t) {
  auto s = std::make_unique<HeadlessSaver>(w, h, false);
  s->program.Start();
  s->RunUntil(t);
  return s;
}

// A whole redraw of the saver's frame as it stands, its view set to w x h: what the redraw
// benchmarks time. `dirty` receives the rectangles each redraw reports.
inline player::DrawFrame FullRedraw(HeadlessSaver& saver, int w, int h,
                                    std::vector<gfx::IntRect>& dirty) {
  player::Player& engine = saver.program.player().engine();
  engine.SetViewSize(w, h);
  return [&engine, &dirty](player::Painter& painter, gfx::FrameBuffer& target) {
    engine.ForceRedraw();
    engine.Render(target, painter, dirty);
  };
}

}  // namespace ws::tool
