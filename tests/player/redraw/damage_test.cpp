// What a frame redraws: the damaged region, what an opaque rectangle hides, and images let go
// of while they are not shown. Every partial redraw must equal a full one pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "testing/jpeg_bytes.h"
#include "tests/player/player_fixture.h"

namespace ws::player::test {
namespace {

constexpr int kW = 200, kH = 150;  // the stage and the view, in pixels

Mx Turn(double degrees, int32_t tx, int32_t ty) {
  const double r = degrees * 3.14159265358979323846 / 180.0;
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), tx, ty};
}

// A thin bar (a hand) turning about its end at the centre, and two squares moving apart along
// one row: what changes lies in several small rectangles, far less than their bounding box.
Bytes Spread() {
  MovieBytes m(5, kW * 20, kH * 20);
  m.Tag(Tag::DefineShape, RectShape(1, -40, -1200, 80, 1200, 20, 20, 20))
      .Tag(Tag::DefineShape, RectShape(2, 0, 0, 300, 300, 0, 0, 255))
      .Tag(Tag::DefineShape, RectShape(3, 0, 0, 4000, 3000, 255, 255, 255));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 3}));
  const int32_t x[5] = {1000, 800, 600, 300, 100};
  for (int f = 0; f < 5; ++f) {
    const Mx hand = Turn(f * 6.0 + 10.0, 2000, 1500);
    const Mx left{1, 0, 0, 1, x[f], 400}, right{1, 0, 0, 1, 3700 - x[f], 400};
    const bool first = f == 0;
    m.Tag(Tag::PlaceObject2,
          PlaceObject2({.depth = 2, .character = first ? 1 : -1, .move = !first, .matrix = &hand}));
    m.Tag(Tag::PlaceObject2,
          PlaceObject2({.depth = 3, .character = first ? 2 : -1, .move = !first, .matrix = &left}));
    m.Tag(
        Tag::PlaceObject2,
        PlaceObject2({.depth = 4, .character = first ? 2 : -1, .move = !first, .matrix = &right}));
    if (first) m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done());
    m.ShowFrame();
  }
  return m.End().Build();
}

// A thin bar (4 x 120 px) turning about its end by 6 degrees a frame, near the diagonal.
Bytes Turning() {
  MovieBytes m(4, kW * 20, kH * 20);
  m.Tag(Tag::DefineShape, RectShape(1, -40, -2400, 80, 2400, 20, 20, 20))
      .Tag(Tag::DefineShape, RectShape(2, 0, 0, 4000, 3000, 255, 255, 255));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2}));
  for (int f = 0; f < 4; ++f) {
    const Mx hand = Turn(f * 6.0 + 33.0, 2000, 2800);
    const bool first = f == 0;
    m.Tag(Tag::PlaceObject2,
          PlaceObject2({.depth = 2, .character = first ? 1 : -1, .move = !first, .matrix = &hand}));
    if (first) m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done());
    m.ShowFrame();
  }
  return m.End().Build();
}

// A stroked line (no fill) 150 px long, `width` twips wide (0: the thinnest the painter
// draws), turning by a degree a frame near the level, where a row holds a long run of it.
Bytes TurningLine(uint16_t width) {
  BitWriter t;
  t.U16(1);
  WriteRect(t, 0, 3000, -width, width);
  t.Byte(0);  // no fills
  t.Byte(1);  // one line style
  t.U16(width);
  for (int i = 0; i < 3; ++i) t.Byte(20);
  ShapeRecords rec(0, 1);
  rec.Style(0, 0, -1, -1, 1).Line(3000, 0);
  t.Append(rec.End());
  MovieBytes m(4, kW * 20, kH * 20);
  m.Tag(Tag::DefineShape, t.bytes())
      .Tag(Tag::DefineShape, RectShape(2, 0, 0, 4000, 3000, 255, 255, 255));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2}));
  for (int f = 0; f < 4; ++f) {
    const Mx line = Turn(f * 1.0 + 1.3, 500, 1513);
    const bool first = f == 0;
    m.Tag(Tag::PlaceObject2,
          PlaceObject2({.depth = 2, .character = first ? 1 : -1, .move = !first, .matrix = &line}));
    if (first) m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done());
    m.ShowFrame();
  }
  return m.End().Build();
}

// A green square (depth 1) moving under an opaque light grey cover (depth 2, 100 x 100 px at
// (50, 25)), a red square above both (depth 3) moving across its edge; in frame 3 the cover
// goes.
Bytes Covered() {
  MovieBytes m(4, kW * 20, kH * 20);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 400, 400, 0, 160, 0))
      .Tag(Tag::DefineShape, RectShape(2, 0, 0, 2000, 2000, 240, 240, 240))
      .Tag(Tag::DefineShape, RectShape(3, 0, 0, 300, 300, 255, 0, 0));
  const Mx cover{1, 0, 0, 1, 1000, 500};
  const Mx under[4] = {{1, 0, 0, 1, 1500, 1000},
                       {1, 0, 0, 1, 2200, 1700},      // still wholly under the cover
                       {0.8, 0, 0, 0.8, 2700, 1000},  // half out
                       {1, 0, 0, 1, 1500, 1000}};
  const Mx above[4] = {{1, 0, 0, 1, 200, 200},
                       {1, 0, 0, 1, 200, 200},
                       {1, 0, 0, 1, 900, 700},
                       {1, 0, 0, 1, 1300, 900}};
  for (int f = 0; f < 4; ++f) {
    const bool first = f == 0;
    m.Tag(Tag::PlaceObject2,
          PlaceObject2(
              {.depth = 1, .character = first ? 1 : -1, .move = !first, .matrix = &under[f]}));
    if (first)
      m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 2, .matrix = &cover}));
    if (f == 3) m.Tag(Tag::RemoveObject2, RemoveObject2(2));
    m.Tag(Tag::PlaceObject2,
          PlaceObject2(
              {.depth = 3, .character = first ? 3 : -1, .move = !first, .matrix = &above[f]}));
    if (first) m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done());
    m.ShowFrame();
  }
  return m.End().Build();
}

// A red square of 100 x 100 px morphing towards a triangle, its fourth corner moving along
// the diagonal: ratio 0, then a tenth, two tenths and the whole way.
Bytes Morphing() {
  MovieBytes m(4, kW * 20, kH * 20);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 4000, 3000, 255, 255, 255))
      .Tag(Tag::DefineMorphShape, SquareToTriangle(2));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 1}));
  const Mx big{5, 0, 0, 5, 1000, 500};
  const int ratios[4] = {0, 6554, 13107, 65535};
  for (int f = 0; f < 4; ++f) {
    const bool first = f == 0;
    m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2,
                                           .character = first ? 2 : -1,
                                           .move = !first,
                                           .matrix = first ? &big : nullptr,
                                           .ratio = ratios[f]}));
    if (first) m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done());
    m.ShowFrame();
  }
  return m.End().Build();
}

// A morph replaced in place by others that continue it, as the watch's cover bars are: the
// square-to-triangle morph nearly at its triangle (frame 0), replaced by a triangle-to-sliver
// morph starting from that triangle (1), which moves on (2), is replaced by the sliver as a
// plain shape (3), and goes (4).
Bytes Replaced() {
  ShapeRecords start(1, 0);
  start.Style(0, 0, -1, 1, -1).Line(400, 0).Line(0, 400).Line(-400, -400);
  ShapeRecords end(0, 0);
  end.Style(200, 10, -1, -1, -1).Line(200, -10).Line(0, 60).Line(-200, -50);
  BitWriter sliver;
  sliver.U16(4);
  WriteRect(sliver, 200, 400, 0, 60);
  for (int v : {1, 0x00, 255, 0, 0, 0}) sliver.Byte(static_cast<uint8_t>(v));  // red, no lines
  ShapeRecords outline(1, 0);
  outline.Style(200, 10, -1, 1, -1).Line(200, -10).Line(0, 60).Line(-200, -50);
  sliver.Append(outline.End());

  MovieBytes m(5, kW * 20, kH * 20);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 4000, 3000, 255, 255, 255))
      .Tag(Tag::DefineMorphShape, SquareToTriangle(2))
      .Tag(Tag::DefineMorphShape,
           RedMorph(3, {0, 400, 0, 400}, {200, 400, 0, 60}, start.End(), end.End()))
      .Tag(Tag::DefineShape, sliver.bytes());
  const Mx big{5, 0, 0, 5, 1000, 500};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 1}));
  m.Tag(Tag::PlaceObject2,
        PlaceObject2({.depth = 2, .character = 2, .matrix = &big, .ratio = 62915}))
      .Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done())
      .ShowFrame();
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 3, .move = true, .ratio = 0}))
      .ShowFrame();
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .move = true, .ratio = 32768})).ShowFrame();
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 4, .move = true})).ShowFrame();
  m.Tag(Tag::RemoveObject2, RemoveObject2(2)).ShowFrame();
  return m.End().Build();
}

// On the bare white stage: a red square on the left (frame 0); it goes while a blue square
// comes on the right beneath a white square that hides it (1); the white square goes (2); a
// second blue square comes on the left above a white square (3).
Bytes Plain() {
  MovieBytes m(4, kW * 20, kH * 20);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 800, 800, 255, 0, 0))
      .Tag(Tag::DefineShape, RectShape(2, 0, 0, 600, 600, 0, 0, 255))
      .Tag(Tag::DefineShape, RectShape(3, 0, 0, 1000, 1000, 255, 255, 255));
  const Mx left{1, 0, 0, 1, 400, 400}, right{1, 0, 0, 1, 2600, 1400};
  const Mx under{1, 0, 0, 1, 2800, 1600}, on_left{1, 0, 0, 1, 600, 600};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 1, .matrix = &left}))
      .Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done())
      .ShowFrame();
  m.Tag(Tag::RemoveObject2, RemoveObject2(1))
      .Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 2, .matrix = &under}))
      .Tag(Tag::PlaceObject2, PlaceObject2({.depth = 3, .character = 3, .matrix = &right}))
      .ShowFrame();
  m.Tag(Tag::RemoveObject2, RemoveObject2(3)).ShowFrame();
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 4, .character = 3, .matrix = &left}))
      .Tag(Tag::PlaceObject2, PlaceObject2({.depth = 5, .character = 2, .matrix = &on_left}))
      .ShowFrame();
  return m.End().Build();
}

// On the bare white stage: a blue square (depth 1); a tilted white bar (2) that moves down over
// bare stage (frame 1), then onto the blue square (2); a white vignette, clear in its middle
// (3), that moves over bare stage in every frame and over the bar in frame 1.
Bytes WhiteOnWhite() {
  MovieBytes m(3, kW * 20, kH * 20);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 600, 600, 0, 0, 255))
      .Tag(Tag::DefineShape, RectShape(2, 0, 0, 2000, 300, 255, 255, 255))
      .Tag(Tag::DefineShape3, VignetteShape(3, 800, 800));
  const Mx square{1, 0, 0, 1, 2600, 1800};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 1, .matrix = &square}));
  const int32_t bar_x[3] = {200, 200, 1500}, bar_y[3] = {200, 700, 1500};
  for (int f = 0; f < 3; ++f) {
    const bool first = f == 0;
    const Mx bar = Turn(10.0, bar_x[f], bar_y[f]);
    const Mx vignette{1, 0, 0, 1, 1600 + 300 * f, 300};
    m.Tag(Tag::PlaceObject2,
          PlaceObject2({.depth = 2, .character = first ? 2 : -1, .move = !first, .matrix = &bar}));
    m.Tag(Tag::PlaceObject2,
          PlaceObject2(
              {.depth = 3, .character = first ? 3 : -1, .move = !first, .matrix = &vignette}));
    if (first) m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done());
    m.ShowFrame();
  }
  return m.End().Build();
}

// A clip ("clip") holding a blue square that each of its three frames moves right: shown
// (frame 0), hidden by a script (1), sent to its second frame while hidden (2), shown again
// (3).
Bytes HiddenMove() {
  using enum ActionCode;
  Bytes sprite = U16Bytes(2);
  const Bytes count = U16Bytes(3);
  sprite.insert(sprite.end(), count.begin(), count.end());
  for (int f = 0; f < 3; ++f) {
    const Mx at{1, 0, 0, 1, 200 + 1000 * f, 200};
    MovieBytes::AppendTag(
        sprite, Tag::PlaceObject2,
        PlaceObject2({.depth = 1, .character = f == 0 ? 1 : -1, .move = f != 0, .matrix = &at}));
    if (f == 0) MovieBytes::AppendTag(sprite, Tag::DoAction, Script().Op(Stop).Done());
    MovieBytes::AppendTag(sprite, Tag::ShowFrame, {});
  }
  MovieBytes::AppendTag(sprite, Tag::End, {});
  const auto visible = [](const char* v) {
    return Script().Push("clip").Push("7").Push(v).Op(SetProperty).Done();
  };
  MovieBytes m(4, kW * 20, kH * 20);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 600, 600, 0, 0, 255)).Tag(Tag::DefineSprite, sprite);
  const Mx at{1, 0, 0, 1, 400, 600};
  m.Tag(Tag::PlaceObject2,
        PlaceObject2({.depth = 1, .character = 2, .matrix = &at, .name = "clip"}))
      .Tag(Tag::DoAction, Script().Op(Stop).Done())
      .ShowFrame();
  m.Tag(Tag::DoAction, visible("0")).ShowFrame();
  m.Tag(Tag::DoAction, Script().SetTarget("clip").With(GotoFrame, U16Bytes(1)).SetTarget("").Done())
      .ShowFrame();
  m.Tag(Tag::DoAction, visible("1")).ShowFrame();
  return m.End().Build();
}

constexpr int kImageW = 40, kImageH = 30;

// A picture (bitmap character 5, placed at depth 2) shown in frame 0, gone in frame 1, back
// elsewhere in frame 2; a shape whose fill is the same picture (6) shows in frame 3 alone.
Bytes Pictures() {
  const JpegPair jpeg = EncodeJpeg(kImageW, kImageH, 200, 90, 30);
  Bytes bits = U16Bytes(5);
  bits.insert(bits.end(), jpeg.image.begin(), jpeg.image.end());
  const Bytes shape = PictureRectShape(6, 5, 1600, 1200, 40);
  MovieBytes m(4, kW * 20, kH * 20);
  m.Tag(Tag::JPEGTables, jpeg.tables, true)
      .Tag(Tag::DefineBits, bits, true)
      .Tag(Tag::DefineShape, shape)
      .Tag(Tag::DefineShape, RectShape(7, 0, 0, 600, 600, 0, 0, 255));
  const Mx at{1, 0, 0, 1, 400, 400}, elsewhere{1.5, 0, 0, 1.5, 1800, 1000};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 7}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 5, .matrix = &at}));
  m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done()).ShowFrame();
  m.Tag(Tag::RemoveObject2, RemoveObject2(2)).ShowFrame();
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 5, .matrix = &elsewhere}))
      .ShowFrame();
  m.Tag(Tag::RemoveObject2, RemoveObject2(2));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 3, .character = 6, .matrix = &at}))
      .ShowFrame()
      .End();
  return m.Build();
}

int64_t Area(const std::vector<IntRect>& rects) {
  int64_t a = 0;
  for (const IntRect& r : rects) a += static_cast<int64_t>(r.Width()) * r.Height();
  return a;
}

IntRect BoundsOf(const std::vector<IntRect>& rects) {
  IntRect b;
  for (const IntRect& r : rects) b = Union(b, r);
  return b;
}

// One frame of a case's walk through its movie. Every case walks its movie's frames forward
// from its first (index 0, shown at the start) to its last, goes back to the first, and on
// again: each step, the frames before it, and the way back are redrawn in part and must match
// a whole redraw.
struct Step {
  int frame;  // the frame index, as the case's movie above places its frames
  // What else must hold after the partial redraw of this frame (may be empty).
  std::function<void(Player&, const std::vector<IntRect>& dirty)> check;
};

struct Case {
  const char* name;
  Bytes movie;
  std::vector<Step> steps;
};

TEST(Damage, PartialRedrawsMatchAFullRedraw) {
  const auto spread_small = [](Player&, const std::vector<IntRect>& dirty) {
    // Three things far apart that move: separate pieces, not one box round all of them.
    ASSERT_GE(dirty.size(), 3u);
    const IntRect b = BoundsOf(dirty);
    EXPECT_LT(Area(dirty) * 2, static_cast<int64_t>(b.Width()) * b.Height());
  };
  const auto along_the_bar = [](Player&, const std::vector<IntRect>& dirty) {
    // The bar's rows before and after, a staircase along it, not its two boxes.
    const IntRect b = BoundsOf(dirty);
    EXPECT_GE(b.Height(), 80);
    EXPECT_LT(Area(dirty) * 3, static_cast<int64_t>(b.Width()) * b.Height());
  };
  const auto swept_only = [](Player&, const std::vector<IntRect>& dirty) {
    // Two edges move a tenth of the way: two thin strips along them, not the morph's box.
    const IntRect b = BoundsOf(dirty);
    EXPECT_GE(b.Width(), 100);
    EXPECT_LT(Area(dirty) * 3, static_cast<int64_t>(b.Width()) * b.Height());
  };
  const auto shared_edges_stay = [](Player&, const std::vector<IntRect>& dirty) {
    // The two outlines share the top and right edges, and the new one's diagonal runs where
    // the old one's bent one nearly did: a thin strip along the diagonal, in a 100 x 100 box.
    EXPECT_LT(Area(dirty) * 4, 100 * 100);
  };
  const auto each_edge_its_path = [](Player&, const std::vector<IntRect>& dirty) {
    // All three edges move, halfway to the sliver: the diagonal sweeps half the triangle, the
    // others thin strips. Row by row from the leftmost to the rightmost edge would be all of
    // it.
    EXPECT_LT(Area(dirty) * 2, 100 * 100);
  };
  const auto within_the_outline = [](Player&, const std::vector<IntRect>& dirty) {
    // What the sliver covered, row by row, not its box (50 x 15 pixels and two round it).
    EXPECT_LT(Area(dirty) * 3, 54 * 19 * 2);
  };
  const auto only_the_red_square = [](Player&, const std::vector<IntRect>& dirty) {
    // What showed the white stage and now shows the white square's inside needs no drawing:
    // only where the red square was (40 x 40 pixels and two round it) and the two round the
    // white square (50 x 50).
    EXPECT_LE(Area(dirty), 44 * 44 + 54 * 54 - 50 * 50);
  };
  const auto nothing = [](Player&, const std::vector<IntRect>& dirty) {
    // White over white, opaque or not, at every coverage of its edges, is white still.
    EXPECT_EQ(Area(dirty), 0);
  };
  const auto something = [](Player&, const std::vector<IntRect>& dirty) {
    EXPECT_GT(Area(dirty), 0);
  };
  const auto onto_the_square = [](Player&, const std::vector<IntRect>& dirty) {
    // Where the bar now covers the blue square, the pixels change.
    EXPECT_GT(Area(dirty), 0);
  };
  const auto decoded = [](size_t pixels) {
    return [pixels](Player& p, const std::vector<IntRect>&) {
      EXPECT_EQ(p.Usage().decoded_pixels, pixels);
    };
  };
  const size_t image = static_cast<size_t>(kImageW) * kImageH;
  const Case cases[] = {
      {"spread", Spread(), {{1, spread_small}, {2, spread_small}, {4, {}}, {0, {}}, {3, {}}}},
      {"covered", Covered(), {{1, {}}, {2, {}}, {3, {}}, {0, {}}, {2, {}}, {1, {}}}},
      {"turning", Turning(), {{1, along_the_bar}, {2, along_the_bar}, {3, {}}, {0, {}}}},
      {"hairline", TurningLine(0), {{1, {}}, {2, {}}, {3, {}}, {0, {}}, {3, {}}}},
      {"thick line", TurningLine(200), {{1, {}}, {2, {}}, {3, {}}, {0, {}}, {3, {}}}},
      {"morphing", Morphing(), {{1, swept_only}, {2, swept_only}, {3, {}}, {0, {}}, {2, {}}}},
      {"replaced",
       Replaced(),
       {{1, shared_edges_stay},
        {2, each_edge_its_path},
        {3, {}},
        {4, within_the_outline},
        {0, {}},
        {1, {}}}},
      {"plain", Plain(), {{1, only_the_red_square}, {2, {}}, {3, {}}, {0, {}}, {1, {}}}},
      {"white on white",
       WhiteOnWhite(),
       {{1, nothing}, {2, onto_the_square}, {0, {}}, {1, nothing}}},
      {"hidden",
       HiddenMove(),
       {{1, something}, {2, nothing}, {3, something}, {0, {}}, {1, something}}},
      {"pictures",
       Pictures(),
       {{1, decoded(0)},
        {2, decoded(image)},
        {3, decoded(image)},
        {1, decoded(0)},
        {0, decoded(image)},
        {3, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Load(c.movie);
    Player& p = *r->player;
    p.SetViewSize(kW, kH);
    auto painter = MakePainter(Quality::High);
    Canvas incremental(kW, kH), full(kW, kH);
    std::vector<IntRect> dirty;
    p.Render(incremental.fb, *painter, dirty);
    full.pixels = incremental.pixels;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.frame);
      p.GotoFrame("", step.frame);
      p.Render(incremental.fb, *painter, dirty);
      if (step.check) step.check(p, dirty);
      p.ForceRedraw();
      p.Render(full.fb, *painter, dirty);
      EXPECT_EQ(PixelsDiffering(incremental, full), 0u);
      incremental.pixels = full.pixels;  // both continue from the same picture
    }
    EXPECT_TRUE(r->diagnostics.empty());
  }
}

// A shape wholly under the opaque cover is not drawn, even where the frame redraws it; one
// partly out of it, and everything above the cover, is.
TEST(Damage, WhatAnOpaqueRectangleHidesIsNotDrawn) {
  auto r = Load(Covered());
  Player& p = *r->player;
  p.SetViewSize(kW, kH);
  Canvas canvas(kW, kH);
  RecordingPainter painter;
  std::vector<IntRect> dirty;
  p.Render(canvas.fb, painter, dirty);
  // The first frame: the green square under the cover is hidden, the red one and the cover
  // are drawn, top last.
  ASSERT_EQ(painter.draws.size(), 2u);
  EXPECT_EQ(painter.draws[0].m.tx, 50);
  EXPECT_EQ(painter.draws[1].m.tx, 10);
  struct Want {
    int frame;
    std::vector<double> drawn;  // the x of each shape drawn, bottom up
  };
  for (const Want& w : {Want{1, {50}}, Want{2, {135, 50, 45}}, Want{1, {50, 10}}}) {
    SCOPED_TRACE(w.frame);
    painter.Clear();
    p.GotoFrame("", w.frame);
    p.Render(canvas.fb, painter, dirty);
    EXPECT_FALSE(dirty.empty());
    std::vector<double> drawn;
    for (const auto& d : painter.draws) drawn.push_back(d.m.tx);
    EXPECT_EQ(drawn, w.drawn);
  }
}

// A host that shows the background's colour over the whole view and then only what a redraw
// over the background puts in `dirty`: the screen it shows must be the full redraw's, then and
// in every frame drawn incrementally after it, though the image drawn into held nothing else
// (here, a colour no frame has). A mostly white frame puts only what is not white.
TEST(Damage, ARedrawOverTheBackgroundShowsTheFullRedraw) {
  constexpr uint32_t kWhite = 0xFFFFFFFFu, kJunk = 0xFF13579Bu;
  struct Run {
    const char* name;
    Bytes movie;
    int view_w, view_h;
    ScaleMode scale;          // shown whole in a wider view, the stage has bare sides
    std::vector<int> frames;  // played in order; each first redrawn over white
    int64_t most_first_area;  // the most the first redraw over white may put
  };
  const Run runs[] = {
      // A red square of 40 x 40 pixels and two round it for its edges.
      {"plain", Plain(), kW, kH, ScaleMode::NoBorder, {0, 1, 2, 3, 1, 0}, 44 * 44},
      {"plain, wider view", Plain(), kW + 60, kH, ScaleMode::ShowAll, {0, 1, 2, 3}, 44 * 44},
      {"white on white", WhiteOnWhite(), kW, kH, ScaleMode::NoBorder, {0, 1, 2, 0}, kW * kH},
      {"replaced", Replaced(), kW, kH, ScaleMode::NoBorder, {0, 1, 2, 3, 4, 0}, kW * kH},
      {"pictures", Pictures(), kW, kH, ScaleMode::NoBorder, {0, 1, 2, 3, 1}, kW * kH},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    const int w = run.view_w, h = run.view_h;
    Settings settings;
    settings.scale = run.scale;
    auto shown = Load(run.movie, settings), reference = Load(run.movie, settings);
    shown->player->SetViewSize(w, h);
    reference->player->SetViewSize(w, h);
    auto painter = MakePainter(Quality::High), reference_painter = MakePainter(Quality::High);
    Canvas image(w, h), screen(w, h), full(w, h);
    std::vector<IntRect> dirty;
    const auto put = [&] {
      for (const IntRect& r : dirty)
        for (int y = r.y0; y < r.y1; ++y)
          for (int x = r.x0; x < r.x1; ++x)
            screen.pixels[static_cast<size_t>(y) * w + x] =
                image.pixels[static_cast<size_t>(y) * w + x];
    };
    for (size_t redraw_at = 0; redraw_at < run.frames.size(); ++redraw_at) {
      SCOPED_TRACE(redraw_at);
      for (size_t i = 0; i < run.frames.size(); ++i) {
        SCOPED_TRACE(run.frames[i]);
        shown->player->GotoFrame("", run.frames[i]);
        reference->player->GotoFrame("", run.frames[i]);
        if (i == redraw_at) {
          std::fill(image.pixels.begin(), image.pixels.end(), kJunk);
          std::fill(screen.pixels.begin(), screen.pixels.end(), kWhite);
          shown->player->RedrawOverBackground();
          shown->player->Render(image.fb, *painter, dirty);
          if (redraw_at == 0) {
            EXPECT_LE(Area(dirty), run.most_first_area);
          }
        } else {
          shown->player->Render(image.fb, *painter, dirty);
        }
        put();
        reference->player->ForceRedraw();
        reference->player->Render(full.fb, *reference_painter, dirty);
        ASSERT_EQ(PixelsDiffering(screen, full), 0u);
      }
    }
    EXPECT_TRUE(shown->diagnostics.empty());
  }
}

}  // namespace
}  // namespace ws::player::test
