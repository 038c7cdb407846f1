// The backdrop: what stays as it is at the bottom of the display is drawn once and copied from
// then on. Every frame drawn with it must equal the same frame drawn whole, leaf by leaf, by
// the same painter without one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "testing/jpeg_bytes.h"
#include "tests/player/player_fixture.h"

namespace ws::player::test {
namespace {

constexpr int kW = 200, kH = 150;  // the stage and the view, in pixels

// Our painter, but the engine keeps no backdrop for it: every frame is drawn leaf by leaf.
class WithoutBackdrop final : public Painter {
 public:
  WithoutBackdrop() : inner_(MakePainter(Quality::High)) {}
  using Painter::Begin;
  void Begin(FrameBuffer& target, const Region& clip, RGBA background) override {
    inner_->Begin(target, clip, background);
  }
  void BeginOver(FrameBuffer& target, const Region& clip) override {
    inner_->BeginOver(target, clip);
  }
  void ShowOnly(const Region* shows) override { inner_->ShowOnly(shows); }
  void DrawShape(const Shape& shape, const Matrix& m, const ColorTransform& cx,
                 const RGBA* solid) override {
    inner_->DrawShape(shape, m, cx, solid);
  }
  void End() override { inner_->End(); }
  uint64_t Work() const override { return inner_->Work(); }
  void SetWorkLimit(uint64_t limit) override { inner_->SetWorkLimit(limit); }
  uint64_t ShapesCut() const override { return inner_->ShapesCut(); }

 private:
  std::unique_ptr<Painter> inner_;
};

Mx Turn(double degrees, int32_t tx, int32_t ty) {
  const double r = degrees * 3.14159265358979323846 / 180.0;
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), tx, ty};
}

// A photograph-like picture: bitmap 1 (40 x 40 pixels) and shape 2 showing it enlarged twice
// (80 x 80 pixels).
void AddPicture(MovieBytes& m) {
  const JpegPair jpeg = EncodeJpegOf(40, 40, [](int x, int y, uint8_t* out) {
    out[0] = static_cast<uint8_t>(((x / 3 + y / 5) % 2) * 200 + 20);
    out[1] = static_cast<uint8_t>(x * 6);
    out[2] = static_cast<uint8_t>(y * 6);
  });
  Bytes bits = U16Bytes(1);
  bits.insert(bits.end(), jpeg.image.begin(), jpeg.image.end());
  m.Tag(Tag::JPEGTables, jpeg.tables, true)
      .Tag(Tag::DefineBits, bits, true)
      .Tag(Tag::DefineShape, PictureRectShape(2, 1, 1600, 1600, 40));
}

// A photograph-like picture (40 x 40 pixels, enlarged twice) at depth 1, a second hand turning
// above it each frame (depth 2), a minute hand that moves in frame 3 (depth 3), a date that
// goes in frame 4 (depth 4), a vignette over all of them (depth 5), and above everything a
// white bar going down (depth 6). In frame 5 the picture moves by a few pixels.
Bytes Watch() {
  MovieBytes m(6, kW * 20, kH * 20);
  AddPicture(m);
  m.Tag(Tag::DefineShape, RectShape(3, -20, -500, 40, 500, 200, 20, 20))
      .Tag(Tag::DefineShape, RectShape(4, -40, -400, 80, 400, 30, 30, 30))
      .Tag(Tag::DefineShape3, VignetteShape(5, 1600, 1600))
      .Tag(Tag::DefineShape, RectShape(6, 0, 0, 2400, 200, 255, 255, 255))
      .Tag(Tag::DefineShape, RectShape(7, 1500, 1150, 250, 150, 40, 120, 200));
  const Mx photo{1, 0, 0, 1, 1000, 700}, moved{1, 0, 0, 1, 1100, 760};
  for (int f = 0; f < 6; ++f) {
    const bool first = f == 0;
    const Mx second = Turn(f * 36.0 + 5.0, 1800, 1500);
    const Mx minute = Turn(f >= 3 ? 100.0 : 70.0, 1800, 1500);
    const Mx bar{1, 0, 0, 1, 700, 600 + 300 * f};
    if (first)
      m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .matrix = &photo}));
    if (f == 5)
      m.Tag(Tag::PlaceObject2,
            PlaceObject2({.depth = 1, .character = -1, .move = true, .matrix = &moved}));
    m.Tag(
        Tag::PlaceObject2,
        PlaceObject2({.depth = 2, .character = first ? 3 : -1, .move = !first, .matrix = &second}));
    if (first) m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 4, .character = 7}));
    if (f == 4) m.Tag(Tag::RemoveObject2, RemoveObject2(4));
    if (first || f == 3)
      m.Tag(Tag::PlaceObject2,
            PlaceObject2(
                {.depth = 3, .character = first ? 4 : -1, .move = !first, .matrix = &minute}));
    if (first)
      m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 5, .character = 5, .matrix = &photo}));
    m.Tag(Tag::PlaceObject2,
          PlaceObject2({.depth = 6, .character = first ? 6 : -1, .move = !first, .matrix = &bar}));
    if (first) m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done());
    m.ShowFrame();
  }
  return m.End().Build();
}

// DefineShape3 body: a w x h twips rectangle at the origin in white half clear.
Bytes Veil(uint16_t id, int32_t w, int32_t h) {
  BitWriter t;
  t.U16(id);
  WriteRect(t, 0, w, 0, h);
  t.Byte(1);
  t.Byte(0x00);  // solid
  for (const int v : {255, 255, 255, 128}) t.Byte(static_cast<uint8_t>(v));
  t.Byte(0);  // no lines
  ShapeRecords rec(1, 0);
  rec.Style(0, 0, -1, 1, -1).Line(w, 0).Line(0, h).Line(-w, 0).Line(0, -h);
  t.Append(rec.End());
  return t.bytes();
}

// The picture (depth 1) with a white dial over part of it (depth 2) that moves in frame 3, a
// dark dot on the dial that moves every frame (depth 3), a veil of half-clear white over the
// dial (depth 4), and in frames 1 and 3 a white cover over all of them (depth 5). Where the
// backdrop is white and the cover was, nothing changes; where the dot now is under the veil,
// or the dial was, it does.
Bytes Dial() {
  MovieBytes m(5, kW * 20, kH * 20);
  AddPicture(m);
  m.Tag(Tag::DefineShape, RectShape(3, 0, 0, 1000, 1000, 255, 255, 255))
      .Tag(Tag::DefineShape, RectShape(4, 0, 0, 100, 100, 10, 10, 60))
      .Tag(Tag::DefineShape, RectShape(5, 0, 0, 2000, 2000, 255, 255, 255))
      .Tag(Tag::DefineShape3, Veil(6, 1400, 1400));
  const Mx photo{1, 0, 0, 1, 1000, 700}, cover{1, 0, 0, 1, 900, 600}, veil{1, 0, 0, 1, 1000, 700};
  for (int f = 0; f < 5; ++f) {
    const bool first = f == 0;
    const Mx dial{1, 0, 0, 1, f >= 3 ? 1500 : 1100, 800};
    const Mx dot{1, 0, 0, 1, 1200 + 150 * f, 900 + 100 * f};
    if (first) {
      m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .matrix = &photo}));
      m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 3, .matrix = &dial}));
      m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 4, .character = 6, .matrix = &veil}));
    } else if (f == 3) {
      m.Tag(Tag::PlaceObject2,
            PlaceObject2({.depth = 2, .character = -1, .move = true, .matrix = &dial}));
    }
    m.Tag(Tag::PlaceObject2,
          PlaceObject2({.depth = 3, .character = first ? 4 : -1, .move = !first, .matrix = &dot}));
    if (f == 1 || f == 3)
      m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 5, .character = 5, .matrix = &cover}));
    if (f == 2 || f == 4) m.Tag(Tag::RemoveObject2, RemoveObject2(5));
    if (first) m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done());
    m.ShowFrame();
  }
  return m.End().Build();
}

// The picture (depth 1, when `picture`) with a second hand over it that turns every frame (depth
// 2) beneath a minute hand that stays (depth 3).
Bytes Hands(bool picture) {
  MovieBytes m(10, kW * 20, kH * 20);
  AddPicture(m);
  m.Tag(Tag::DefineShape, RectShape(3, -20, -500, 40, 500, 200, 20, 20))
      .Tag(Tag::DefineShape, RectShape(4, -40, -400, 80, 400, 30, 30, 30));
  const Mx photo{1, 0, 0, 1, 1000, 700}, minute = Turn(70.0, 1800, 1500);
  for (int f = 0; f < 10; ++f) {
    const bool first = f == 0;
    const Mx second = Turn(f * 36.0 + 5.0, 1800, 1500);
    if (first && picture)
      m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .matrix = &photo}));
    m.Tag(
        Tag::PlaceObject2,
        PlaceObject2({.depth = 2, .character = first ? 3 : -1, .move = !first, .matrix = &second}));
    if (first) {
      m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 3, .character = 4, .matrix = &minute}));
      m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done());
    }
    m.ShowFrame();
  }
  return m.End().Build();
}

// Plays `frames` of `movie` twice over: drawn with a backdrop, only what changed each frame,
// and drawn whole, leaf by leaf, without one. The two must agree pixel for pixel.
void ExpectSameAsLeafByLeaf(
    const Bytes& movie, std::span<const int> frames,
    const std::function<void(Recorded&, Painter&, Recorded&, Painter&)>& after = {}) {
  auto with = Load(movie), without = Load(movie);
  with->player->SetViewSize(kW, kH);
  without->player->SetViewSize(kW, kH);
  auto painter = MakePainter(Quality::High);
  WithoutBackdrop reference;
  Canvas incremental(kW, kH), whole(kW, kH);
  std::vector<IntRect> dirty;
  // An enlarged picture is drawn the quick way the first time it is seen, and from then on as
  // the painter keeps it: both start from the second frame.
  for (int i = 0; i < 2; ++i) {
    with->player->ForceRedraw();
    with->player->Render(incremental.fb, *painter, dirty);
    without->player->ForceRedraw();
    without->player->Render(whole.fb, reference, dirty);
  }
  ASSERT_EQ(PixelsDiffering(incremental, whole), 0u);
  for (const int f : frames) {
    SCOPED_TRACE(f);
    with->player->GotoFrame("", f);
    without->player->GotoFrame("", f);
    with->player->Render(incremental.fb, *painter, dirty);
    without->player->ForceRedraw();
    without->player->Render(whole.fb, reference, dirty);
    ASSERT_EQ(PixelsDiffering(incremental, whole), 0u);
  }
  EXPECT_TRUE(with->diagnostics.empty());
  if (after) after(*with, *painter, *without, reference);
}

TEST(Backdrop, FramesDrawnWithItEqualFramesDrawnLeafByLeaf) {
  // The second hand turns, the minute hand moves once, the date goes, the picture moves, the
  // display is built again going back; then the same frames again, long enough for a new
  // backdrop.
  const int watch[] = {1, 2, 3, 4, 2, 4, 5, 5, 1, 0, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3};
  ExpectSameAsLeafByLeaf(
      Watch(), watch, [](Recorded& with, Painter& painter, Recorded& without, Painter& reference) {
        // And it is used: a whole frame drawn again from it paints the picture and the vignette
        // no more, only what lies over them and where the hands are.
        Canvas canvas(kW, kH);
        std::vector<IntRect> dirty;
        const auto redraw_work = [&](Recorded& r, Painter& p) {
          r.player->ForceRedraw();
          const uint64_t before = p.Work();
          r.player->Render(canvas.fb, p, dirty);
          return p.Work() - before;
        };
        (void)redraw_work(with, painter);
        const uint64_t backdrop_work = redraw_work(with, painter);
        EXPECT_LT(backdrop_work * 2, redraw_work(without, reference));
      });
  // Covered and uncovered: what the backdrop shows white under the white cover is not drawn
  // again, but the dot's new place and the dial's old one are.
  const int dial[] = {1, 2, 3, 4, 1, 2, 1, 2, 3, 4, 3, 4};
  ExpectSameAsLeafByLeaf(Dial(), dial);
}

TEST(Backdrop, AHandTurningBeneathAnotherIsDrawnOverIt) {
  // The backdrop first holds both hands. Once the second hand has turned under the minute hand
  // that stays, it is drawn again below the second hand, and a frame in which that turns paints
  // the hands only, as much as the same frame without a picture at all, not the picture again.
  // Frame f shows the second hand at f * 36 + 5 degrees and the minute hand at 70: frame 2
  // (77 degrees) has the second hand under the minute hand, frame 6 (221) far from it. A whole
  // turn, then round to the minute hand and past it again.
  constexpr int kUnderTheMinuteHand = 2, kFarFromIt = 6;
  const int frames[] = {1, kUnderTheMinuteHand, 3, 4, 5, kFarFromIt, 7, 8, 9,
                        1, kUnderTheMinuteHand, 3, 4, 5};
  ExpectSameAsLeafByLeaf(
      Hands(true), frames, [&](Recorded& with, Painter& painter, Recorded&, Painter&) {
        auto bare = Load(Hands(false));
        bare->player->SetViewSize(kW, kH);
        auto bare_painter = MakePainter(Quality::High);
        Canvas canvas(kW, kH), bare_canvas(kW, kH);
        std::vector<IntRect> dirty;
        for (int i = 0; i < 2; ++i) {
          bare->player->ForceRedraw();
          bare->player->Render(bare_canvas.fb, *bare_painter, dirty);
        }
        for (const int f : frames) {
          bare->player->GotoFrame("", f);
          bare->player->Render(bare_canvas.fb, *bare_painter, dirty);
        }
        const auto turn_work = [&](Recorded& r, Painter& p, Canvas& c) {
          r.player->GotoFrame("", kFarFromIt);
          const uint64_t before = p.Work();
          r.player->Render(c.fb, p, dirty);
          EXPECT_FALSE(dirty.empty());
          return p.Work() - before;
        };
        // `with` drew into its own canvas above; only the work is compared here.
        const uint64_t over = turn_work(with, painter, canvas);
        const uint64_t hands_alone = turn_work(*bare, *bare_painter, bare_canvas);
        EXPECT_LE(over, hands_alone + hands_alone / 8);
      });
}

}  // namespace
}  // namespace ws::player::test
