// The painter: what the engine asks of a drawing back end.
//
// Two painters implement it: ours (the sparse scanline rasterizer) and a reference painter on
// Cairo that only tests and the benchmark use.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "player/model/model.h"
#include "player/pixels.h"

namespace ws::player {

enum class Quality : uint8_t { Low, High };  // High: anti-aliased edges, smoothed bitmaps

// How a picture shown larger than it is stored is resampled, once per scale (High quality).
enum class UpscaleFilter : uint8_t {
  Bilinear,    // as drawing samples: soft when a picture is enlarged much
  CatmullRom,  // bicubic, its overshoot held to the two nearest source pixels: no halos
};

class Painter {
 public:
  virtual ~Painter() = default;

  // Starts a frame. Until End, drawing touches only pixels inside `clip` (clamped to the
  // target), which is first filled with `background`. `clip` stays valid until End.
  virtual void Begin(FrameBuffer& target, const Region& clip, RGBA background) = 0;
  // The same, drawing over what the clip holds instead of filling it first.
  virtual void BeginOver(FrameBuffer& target, const Region& clip) = 0;
  // The same for one rectangle.
  void Begin(FrameBuffer& target, IntRect clip, RGBA background) {
    one_rect_.Set(clip);
    Begin(target, one_rect_, background);
  }

  // A hint for the shapes that come next, until the next call or End: only the pixels of
  // `shows`, a part of the clip, need them; the rest of the clip is covered by opaque drawing
  // before End. Null: the whole clip. A painter may ignore it and draw the whole clip.
  virtual void ShowOnly(const Region* /*shows*/) {}

  // Draws a shape. `to_pixels` maps shape space (twips) to target pixels; `cx` applies to
  // every paint of the shape, bitmaps included. With `solid` set, every fill of the shape is
  // painted in that colour instead (glyphs take the text's colour this way).
  virtual void DrawShape(const Shape& shape, const Matrix& to_pixels, const ColorTransform& cx,
                         const RGBA* solid = nullptr) = 0;

  virtual void End() = 0;

  // How pictures shown larger than they are stored are resampled, for painters that keep
  // resampled pictures; others ignore it.
  virtual void SetUpscaleFilter(UpscaleFilter /*filter*/) {}
  // Until the next call: what is drawn is kept and shown again and again, so pictures are
  // prepared at once as the painter keeps them for a placement that comes back (not drawn
  // the quicker way a placement seen once is).
  virtual void SetLasting(bool /*lasting*/) {}

  // Whether the engine keeps a backdrop drawn by this painter: a picture of the leaves that
  // stay as they are, drawn into a frame buffer of its own (with an origin away from the view's
  // corner), copied into frames instead of drawing those leaves again.
  virtual bool WantsBackdrop() const { return false; }
  // Whether `colour`, painted over pixels of that very colour, leaves them exactly as they were
  // at any coverage of its edges: opaque, or (with `translucent`) at any opacity, gradients
  // between such opacities included. Then shapes painted only in the background's colour over
  // plain background change nothing, and frames need not redraw them there.
  virtual bool KeepsColourUnderItself(const RGBA& /*colour*/, bool /*translucent*/) const {
    return false;
  }
  // Tells painters apart for as long as the process runs (no two get the same).
  uint64_t Id() const { return id_; }

  // Drawing work. A painter that counts it reports, in units of about one pixel painted (a
  // segment of an outline or a cell of coverage counts a few), the work it has done since it
  // was made, and does no more once the count reaches the limit, until the limit is moved
  // (shapes are then drawn in part or not at all). The engine holds each frame to its budget
  // this way. Others report 0 and ignore the limit.
  virtual uint64_t Work() const { return 0; }
  virtual void SetWorkLimit(uint64_t /*limit*/) {}
  // Shapes left undrawn, or drawn in part, for a limit of the painter's own (the coverage one
  // shape may hold at once), since the painter was made.
  virtual uint64_t ShapesCut() const { return 0; }

 protected:
  Painter() : id_(NextId()) {}

 private:
  static uint64_t NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
  }

  Region one_rect_;
  uint64_t id_;
};

// Our own painter (enlarged pictures resampled with UpscaleFilter::CatmullRom).
std::unique_ptr<Painter> MakePainter(Quality quality);

}  // namespace ws::player
