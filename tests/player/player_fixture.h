// Shared helpers of the engine tests: a player that records its commands and reports, and a
// painter that records what it is asked to draw.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/player.h"
#include "testing/swf_bytes.h"

namespace ws::player::test {

struct Recorded {
  std::vector<std::pair<std::string, std::string>> commands;
  std::vector<std::string> diagnostics;
  std::unique_ptr<Player> player;

  std::vector<std::string> CommandNames() const {
    std::vector<std::string> out;
    for (const auto& c : commands) out.push_back(c.first);
    return out;
  }
};

inline std::unique_ptr<Recorded> Load(const Bytes& movie, Settings settings = {}) {
  auto r = std::make_unique<Recorded>();
  Recorded* raw = r.get();
  settings.on_diagnostic = [raw](const std::string& m) { raw->diagnostics.push_back(m); };
  r->player = Player::Create(movie, settings, [raw](const std::string& c, const std::string& a) {
    raw->commands.emplace_back(c, a);
  });
  return r;
}

class RecordingPainter : public Painter {
 public:
  struct Draw {
    const Shape* shape = nullptr;
    size_t edges = 0;
    Matrix m;
    ColorTransform cx;
    bool has_solid = false;
    RGBA solid;
    Edge first_edge;
  };
  std::vector<IntRect> begins;  // the rectangles of every clip
  std::vector<Draw> draws;
  int ends = 0;
  RGBA background;

  using Painter::Begin;
  void Begin(FrameBuffer&, const Region& clip, RGBA bg) override {
    clip.AppendRects(begins);
    background = bg;
  }
  void BeginOver(FrameBuffer&, const Region& clip) override { clip.AppendRects(begins); }
  void DrawShape(const Shape& shape, const Matrix& to_pixels, const ColorTransform& cx,
                 const RGBA* solid) override {
    Draw d;
    d.shape = &shape;
    d.edges = shape.edges.size();
    d.m = to_pixels;
    d.cx = cx;
    d.has_solid = solid != nullptr;
    if (solid) d.solid = *solid;
    if (!shape.edges.empty()) d.first_edge = shape.edges.front();
    draws.push_back(d);
  }
  void End() override { ++ends; }
  void Clear() {
    begins.clear();
    draws.clear();
    ends = 0;
  }
};

// A frame buffer of the view's size.
struct Canvas {
  std::vector<uint32_t> pixels;
  FrameBuffer fb;
  Canvas(int w, int h) : pixels(static_cast<size_t>(w) * static_cast<size_t>(h)) {
    fb = {pixels.data(), w, h, w};
  }
};

// How many pixels of two canvases of one size differ.
inline size_t PixelsDiffering(const Canvas& a, const Canvas& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

// Frame-1 script that reports the value its `expr` leaves on the stack as command "r".
inline Bytes ReportScript(const Script& expr) {
  Script s;
  s.Push("FSCommand:r").Append(expr).GetURL2();
  return s.Done();
}

}  // namespace ws::player::test
