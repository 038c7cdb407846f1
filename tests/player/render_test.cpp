// Drawing: what Render asks of the painter, and which rectangles it redraws.
#include <gtest/gtest.h>

#include "testing/jpeg_bytes.h"
#include "tests/player/player_fixture.h"

namespace ws::player::test {
namespace {

// True only when one rectangle by itself contains r; two that cover it jointly do not count, and
// an empty list gives false. A passing EXPECT_FALSE therefore still allows part of r to have been
// redrawn.
bool Covers(const std::vector<IntRect>& rects, const IntRect& r) {
  for (const IntRect& x : rects)
    if (x.x0 <= r.x0 && x.y0 <= r.y0 && x.x1 >= r.x1 && x.y1 >= r.y1) return true;
  return false;
}

// Two shapes: "a" (2000 x 1000 twips at (200, 400)) still, "b" (400 x 400) moving from
// (8000, 6000) to (10000, 6000) in frame 2 and removed in frame 3; frame 4 hides nothing.
Bytes TwoShapes() {
  MovieBytes m(4);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 2000, 1000))
      .Tag(Tag::DefineShape, RectShape(2, 0, 0, 400, 400, 0, 0, 255));
  Mx at_a{1, 0, 0, 1, 200, 400};
  Mx at_b{1, 0, 0, 1, 8000, 6000};
  Mx to_b{1, 0, 0, 1, 10000, 6000};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 1, .matrix = &at_a}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 2, .matrix = &at_b}));
  m.ShowFrame();
  // A move without a character keeps what stands at depth 2 and changes only its matrix, so the
  // same blue square goes from x 8000 to x 10000.
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .move = true, .matrix = &to_b})).ShowFrame();
  m.Tag(Tag::RemoveObject2, RemoveObject2(2)).ShowFrame();
  // Frame 4 has no tags of its own, so its display list equals frame 3's. OnlyWhatChangedIsRedrawn
  // relies on that for its empty redraw.
  m.ShowFrame().End();
  return m.Build();
}

TEST(Render, FirstRenderDrawsEverythingThroughTheViewTransform) {
  auto r = Load(TwoShapes());
  Player& p = *r->player;
  p.SetViewSize(1280, 960);  // scale 2: a twip is a tenth of a pixel
  Canvas canvas(1280, 960);
  RecordingPainter painter;
  std::vector<IntRect> dirty;
  p.Render(canvas.fb, painter, dirty);
  // Nothing has been drawn yet, so the whole view comes back as a single rectangle, and the
  // painter must be given the same list in one begin and end pair.
  EXPECT_EQ(dirty, (std::vector<IntRect>{{0, 0, 1280, 960}}));
  EXPECT_EQ(painter.begins, dirty);
  EXPECT_EQ(painter.ends, 1);
  ASSERT_EQ(painter.draws.size(), 2u);
  // Draws come in depth order, so index 0 is "a": 200 x 0.1 = 20 and 400 x 0.1 = 40. Index 1 is
  // "b", at 8000 x 0.1 = 800.
  const Matrix& m = painter.draws[0].m;
  EXPECT_DOUBLE_EQ(m.a, 0.1);
  EXPECT_DOUBLE_EQ(m.d, 0.1);
  EXPECT_DOUBLE_EQ(m.tx, 20);
  EXPECT_DOUBLE_EQ(m.ty, 40);
  EXPECT_EQ(painter.draws[0].edges, 4u);
  EXPECT_DOUBLE_EQ(painter.draws[1].m.tx, 800);
}

// One player, one painter and one dirty list serve all the steps, so each step depends on the
// picture the previous Render left. The painter is cleared before each step so that its records
// belong to that Render alone.
TEST(Render, OnlyWhatChangedIsRedrawn) {
  auto r = Load(TwoShapes());
  Player& p = *r->player;
  p.SetViewSize(640, 480);
  Canvas canvas(640, 480);
  RecordingPainter painter;
  std::vector<IntRect> dirty;
  p.Render(canvas.fb, painter, dirty);

  painter.Clear();
  // The list still holds the full-view rectangle from the first call, so this also checks that
  // Render replaces the contents of dirty and does not append to them.
  p.Render(canvas.fb, painter, dirty);
  EXPECT_TRUE(dirty.empty());
  EXPECT_TRUE(painter.begins.empty());
  EXPECT_TRUE(painter.draws.empty());

  painter.Clear();
  // Frame indexes count from 0 here, so index 1 is frame 2. At this view size a pixel is 20 twips:
  // 8000 / 20 = 400, 6000 / 20 = 300, and the 400-twip side is 20 pixels.
  p.GotoFrame("", 1);  // b moves from x 400 px to 500 px
  p.Render(canvas.fb, painter, dirty);
  ASSERT_FALSE(dirty.empty());
  // Only an upper bound is checked, so the old and new places may be reported apart or merged.
  EXPECT_LE(dirty.size(), 4u);
  EXPECT_TRUE(Covers(dirty, {400, 300, 420, 320}));  // where b was
  EXPECT_TRUE(Covers(dirty, {500, 300, 520, 320}));  // where b is
  // The pixels of "a": 200 / 20 = 10 and 400 / 20 = 20 for the corner, then 100 wide and 50 high.
  EXPECT_FALSE(Covers(dirty, {10, 20, 110, 70}));    // a did not change
  for (const auto& d : painter.draws) EXPECT_EQ(d.edges, 4u);
  ASSERT_EQ(painter.draws.size(), 1u);  // only b meets the redrawn area
  EXPECT_DOUBLE_EQ(painter.draws[0].m.tx, 500);

  painter.Clear();
  p.GotoFrame("", 2);  // b removed
  p.Render(canvas.fb, painter, dirty);
  // The place "b" left must be reported even though no shape is drawn there; otherwise its old
  // pixels would stay on the canvas.
  EXPECT_TRUE(Covers(dirty, {500, 300, 520, 320}));
  EXPECT_TRUE(painter.draws.empty());

  painter.Clear();
  p.GotoFrame("", 3);  // nothing changes
  p.Render(canvas.fb, painter, dirty);
  EXPECT_TRUE(dirty.empty());

  painter.Clear();
  // Without this call the next Render would again find nothing to do, as the step above shows. The
  // single draw is "a", since "b" is gone by frame 4.
  p.ForceRedraw();
  p.Render(canvas.fb, painter, dirty);
  EXPECT_EQ(dirty, (std::vector<IntRect>{{0, 0, 640, 480}}));
  EXPECT_EQ(painter.draws.size(), 1u);

  painter.Clear();
  // A new view size must cause a full redraw by itself, with no ForceRedraw. The canvas is
  // replaced as well, so that the buffer matches the view.
  p.SetViewSize(320, 240);
  Canvas small(320, 240);
  p.Render(small.fb, painter, dirty);
  EXPECT_EQ(dirty, (std::vector<IntRect>{{0, 0, 320, 240}}));
}

// A clip "c" (colour transform: red x 0.5) holding shape 1 with its own transform (+20 green);
// frame 2 hides the clip.
Bytes ColouredClip() {
  // A sprite's body is its id, its frame count and then its own tags up to End, so the two numbers
  // must be written before any tag is appended.
  Bytes sprite = U16Bytes(2);
  const Bytes count = U16Bytes(1);
  sprite.insert(sprite.end(), count.begin(), count.end());
  // Multipliers are in 256ths, so 256 leaves a channel unchanged and the 128 used for the outer
  // transform halves it. The last four values are added to the channels.
  Cx inner{256, 256, 256, 256, 0, 20, 0, 0};
  Mx shift{1, 0, 0, 1, 100, 0};
  MovieBytes::AppendTag(sprite, Tag::PlaceObject2,
                        PlaceObject2({.depth = 1, .character = 1, .matrix = &shift, .cx = &inner}));
  MovieBytes::AppendTag(sprite, Tag::ShowFrame, {});
  MovieBytes::AppendTag(sprite, Tag::End, {});
  MovieBytes m(2);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 200, 200)).Tag(Tag::DefineSprite, sprite);
  Cx outer{128, 256, 256, 256, 0, 0, 0, 0};
  Mx scale{2, 0, 0, 2, 1000, 1000};
  m.Tag(Tag::PlaceObject2,
        PlaceObject2({.depth = 1, .character = 2, .matrix = &scale, .cx = &outer, .name = "c"}));
  m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done()).ShowFrame();
  // The pushes are target, property and value, in that order. Property 7 is visibility, so the
  // value 0 hides the clip while it stays on the display list.
  m.Tag(Tag::DoAction, Script().Push("c").Push("7").Push("0").Op(ActionCode::SetProperty).Done())
      .ShowFrame()
      .End();
  return m.Build();
}

TEST(Render, TransformsComposeDownTheTreeAndHiddenClipsAreCleared) {
  auto r = Load(ColouredClip());
  Player& p = *r->player;
  p.SetViewSize(640, 480);
  Canvas canvas(640, 480);
  RecordingPainter painter;
  std::vector<IntRect> dirty;
  p.Render(canvas.fb, painter, dirty);
  ASSERT_EQ(painter.draws.size(), 1u);
  // This refers into painter.draws, so every check through it has to come before the painter is
  // cleared.
  const auto& d = painter.draws[0];
  EXPECT_DOUBLE_EQ(d.m.a, 0.1);       // 2 x 1/20
  EXPECT_DOUBLE_EQ(d.m.tx, 50 + 10);  // (1000 + 2 x 100) / 20
  // Red is 128/256 x 256/256 = 0.5. The inner +20 on green passes through the outer green
  // multiplier of 256/256 and stays 20.
  EXPECT_FLOAT_EQ(d.cx.rm, 0.5f);
  EXPECT_FLOAT_EQ(d.cx.ga, 20.f);
  painter.Clear();
  p.GotoFrame("", 1);  // hides "c"
  p.Render(canvas.fb, painter, dirty);
  EXPECT_TRUE(painter.draws.empty());
  // The area the clip covered: x = (1000 + 2 x 100) / 20 = 60, y = 1000 / 20 = 50, and each side
  // is 2 x 200 / 20 = 20 pixels.
  EXPECT_TRUE(Covers(dirty, {60, 50, 80, 70}));
}

// A turned and skewed shape in a turned and skewed clip is drawn under the two composed, every
// term of it (values that binary fractions hold exactly; the view's twentieth rounds a little).
TEST(Render, TurnedAndSkewedTransformsComposeTermByTerm) {
  Bytes clip = U16Bytes(2);
  const Bytes one = U16Bytes(1);
  clip.insert(clip.end(), one.begin(), one.end());
  // The terms differ between the two matrices so that a wrong order of composition shows:
  // inner(outer(p)) would give a = 1.5 x .5 + .75 x .25 = 0.9375 instead of 0.8125.
  const Mx inner{1.5, -0.25, 0.75, 1.25, 400, -200};
  MovieBytes::AppendTag(clip, Tag::PlaceObject2,
                        PlaceObject2({.depth = 1, .character = 1, .matrix = &inner}));
  MovieBytes::AppendTag(clip, Tag::ShowFrame, {});
  MovieBytes::AppendTag(clip, Tag::End, {});
  MovieBytes m(1);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 2000, 1000)).Tag(Tag::DefineSprite, clip);
  const Mx outer{0.5, 0.25, -0.25, 0.75, 2000, 1000};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .matrix = &outer}));
  m.ShowFrame().End();
  auto r = Load(m.Build());
  r->player->SetViewSize(640, 480);  // a twentieth of the stage's twips
  Canvas canvas(640, 480);
  RecordingPainter painter;
  std::vector<IntRect> dirty;
  r->player->Render(canvas.fb, painter, dirty);
  ASSERT_EQ(painter.draws.size(), 1u);
  const Matrix& d = painter.draws[0].m;
  // outer(inner(p)): a = .5 x 1.5 + -.25 x -.25, b = .25 x 1.5 + .75 x -.25,
  // c = .5 x .75 + -.25 x 1.25, d = .25 x .75 + .75 x 1.25, tx = .5 x 400 + -.25 x -200 + 2000,
  // ty = .25 x 400 + .75 x -200 + 1000; then a twentieth.
  EXPECT_NEAR(d.a, 0.8125 / 20, 1e-12);
  EXPECT_NEAR(d.b, 0.1875 / 20, 1e-12);
  EXPECT_NEAR(d.c, 0.0625 / 20, 1e-12);
  EXPECT_NEAR(d.d, 1.125 / 20, 1e-12);
  // The offsets are allowed a wider error than the four terms above because they are far larger
  // numbers, 112.5 against about 0.04, and rounding error grows with size.
  EXPECT_NEAR(d.tx, 2250.0 / 20, 1e-9);
  EXPECT_NEAR(d.ty, 950.0 / 20, 1e-9);
}

TEST(Render, TextDrawsEachGlyphInTheRunColour) {
  // Font of two square glyphs; text "10": glyph 1 then glyph 0, height 512 (scale 0.5).
  BitWriter font;
  font.U16(1);
  std::vector<Bytes> shapes;
  for (int i = 0; i < 2; ++i) {
    ShapeRecords s(1, 0);
    // The pen starts at (0, -1024) and the four lines add up to zero, so the outline closes where
    // it began.
    s.Style(0, -1024, 1, -1, -1).Line(512, 0).Line(0, 1024).Line(-512, 0).Line(0, -1024);
    shapes.push_back(s.End());
  }
  // The glyph offsets count from the start of the offset table itself. Two 16-bit entries take 4
  // bytes, so the first glyph is at 4 and the second follows at 4 plus the first one's size.
  font.U16(4);
  font.U16(static_cast<uint16_t>(4 + shapes[0].size()));
  font.Append(shapes[0]);
  font.Append(shapes[1]);
  BitWriter text;
  text.U16(2);
  WriteRect(text, 0, 1000, -600, 0);
  WriteMatrix(text, Mx{1, 0, 0, 1, 40, 0});
  // These two bytes give the bit widths of a glyph index and of an advance. The glyph entries
  // below must be written with the same widths, 1 and 10, or the reader loses its place.
  text.Byte(1);
  text.Byte(10);
  // The set bits announce a font, a colour, an x and a y, which must then follow in exactly that
  // order, with the text height last.
  text.Byte(0x8F);
  text.U16(1);
  text.Byte(10), text.Byte(20), text.Byte(30);
  text.U16(100);
  text.U16(600);
  text.U16(512);
  text.Byte(2);
  text.U(1, 1), text.S(300, 10), text.U(0, 1), text.S(300, 10);
  // The glyph entries take 2 x (1 + 10) = 22 bits, so the last byte is padded before the zero byte
  // that ends the text records.
  text.Align();
  text.Byte(0);
  MovieBytes m(1);
  m.Tag(Tag::DefineFont, font.bytes()).Tag(Tag::DefineText, text.bytes());
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2})).ShowFrame().End();
  auto r = Load(m.Build());
  r->player->SetViewSize(640, 480);
  Canvas canvas(640, 480);
  RecordingPainter painter;
  std::vector<IntRect> dirty;
  r->player->Render(canvas.fb, painter, dirty);
  ASSERT_EQ(painter.draws.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& d = painter.draws[i];
    EXPECT_TRUE(d.has_solid);
    EXPECT_EQ(d.solid, (RGBA{10, 20, 30, 255}));
    EXPECT_DOUBLE_EQ(d.m.a, 0.5 / 20);
    // The text's own matrix gives 40, the record's x gives 100 and each glyph advances by 300: (40
    // + 100) / 20 = 7 pixels for the first and 440 / 20 = 22 for the second.
    EXPECT_DOUBLE_EQ(d.m.tx, (40 + 100 + 300.0 * static_cast<double>(i)) / 20);
    EXPECT_DOUBLE_EQ(d.m.ty, 600.0 / 20);
  }
}

TEST(Render, MorphIsDrawnAtItsRatio) {
  // A one-edge morph from (0,0)-(1000,0) to (0,0)-(1000,2000), placed at ratio 32768.
  ShapeRecords start(1, 0);
  start.Style(0, 0, -1, 1, -1).Line(1000, 0);
  ShapeRecords end(0, 0);
  end.Style(0, 0, -1, -1, -1).Line(1000, 2000);
  MovieBytes m(1);
  m.Tag(Tag::DefineMorphShape,
        RedMorph(1, {0, 1000, 0, 0}, {0, 1000, 0, 2000}, start.End(), end.End()));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 1, .ratio = 32768}))
      .ShowFrame()
      .End();
  auto r = Load(m.Build());
  r->player->SetViewSize(640, 480);
  Canvas canvas(640, 480);
  RecordingPainter painter;
  std::vector<IntRect> dirty;
  r->player->Render(canvas.fb, painter, dirty);
  ASSERT_EQ(painter.draws.size(), 1u);
  ASSERT_EQ(painter.draws[0].edges, 1u);
  // The ratio runs to 65535, so 32768 is a hair over half: 2000 x 32768 / 65535 is about 1000.02,
  // hence the tolerance. The edge is in the shape's own twips, since the view scale is in the
  // matrix.
  EXPECT_NEAR(painter.draws[0].first_edge.y1, 1000, 1);
}

}  // namespace
}  // namespace ws::player::test

namespace ws::player::test {
namespace {

// With our own painter, drawing only the changed rectangles frame after frame gives the same
// pixels as drawing everything.
TEST(Render, IncrementalDrawingMatchesAFullRedraw) {
  MovieBytes m(6);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 3000, 2000, 200, 0, 0));
  m.Tag(Tag::DefineShape, RectShape(2, 0, 0, 1000, 1000, 0, 0, 255));
  m.Tag(Tag::DefineShape, RectShape(3, 0, 0, 500, 4000, 0, 160, 0));
  // The moving shape sits at depth 2, between two overlapping neighbours, so a partial redraw must
  // also repaint what lies under and over it, in depth order.
  Mx a{1, 0, 0, 1, 1000, 1000};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 1, .matrix = &a}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 3, .character = 3, .matrix = &a}));
  Mx b0{1, 0, 0, 1, 500, 500};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 2, .matrix = &b0}));
  m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).Done()).ShowFrame();
  // A plain move, a turn by 45 degrees with shrinking, and a doubling in size, so the changed area
  // also differs in shape and extent from frame to frame.
  const Mx steps[] = {
      {1, 0, 0, 1, 2500, 1500}, {0.5, 0.5, -0.5, 0.5, 3500, 2500}, {2, 0, 0, 2, 4000, 300}};
  for (const Mx& s : steps) {
    m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .move = true, .matrix = &s})).ShowFrame();
  }
  // Alpha 100/256 makes the large shape translucent. Its area must be repainted from the
  // background up, because blending over the old pixels would give another colour.
  Cx faded{256, 256, 256, 100, 0, 0, 0, 0};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .move = true, .cx = &faded}));
  m.Tag(Tag::RemoveObject2, RemoveObject2(3)).ShowFrame();
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 3, .character = 2, .matrix = &b0}))
      .ShowFrame()
      .End();
  auto r = Load(m.Build());
  Player& p = *r->player;
  p.SetViewSize(400, 300);
  auto painter = MakePainter(Quality::High);
  Canvas incremental(400, 300), full(400, 300);
  std::vector<IntRect> dirty;
  p.Render(incremental.fb, *painter, dirty);
  // Forward through the frames, then backward jumps.
  for (int index : {1, 2, 3, 4, 5, 2, 0, 5, 1}) {
    SCOPED_TRACE(index);
    p.GotoFrame("", index);
    // This must come before ForceRedraw; after it, both renders would cover the whole view and the
    // comparison would prove nothing.
    p.Render(incremental.fb, *painter, dirty);
    p.ForceRedraw();
    p.Render(full.fb, *painter, dirty);
    EXPECT_EQ(PixelsDiffering(incremental, full), 0u);
    // After a mismatch this keeps one bad frame from being reported again in the frames that
    // follow.
    incremental.pixels = full.pixels;  // both continue from the same picture
  }
}

}  // namespace
}  // namespace ws::player::test

namespace ws::player::test {
namespace {

// An image used by a bitmap fill and placed on its own: both draw its pixels, decoded on the
// first render.
TEST(Render, JpegImagesAreDecodedAndDrawn) {
  const JpegPair jpeg = EncodeJpeg(40, 30, 30, 150, 220);
  Bytes bits = U16Bytes(5);
  bits.insert(bits.end(), jpeg.image.begin(), jpeg.image.end());
  const Bytes shape = PictureRectShape(6, 5, 800, 600, 20);
  MovieBytes m(1, 4000, 2000);  // 200 x 100 px, as the view
  // The image is split in two: the shared tables come in their own tag, and the image tag holds
  // only its id and the remaining data, so both are needed to decode it.
  m.Tag(Tag::JPEGTables, jpeg.tables, true)
      .Tag(Tag::DefineBits, bits, true)
      .Tag(Tag::DefineShape, shape);
  Mx right{1, 0, 0, 1, 2000, 0};
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 6}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 5, .matrix = &right}));
  m.ShowFrame().End();
  auto r = Load(m.Build());
  EXPECT_EQ(r->player->Find("#2")->kind, "bitmap");
  r->player->SetViewSize(200, 100);
  auto painter = MakePainter(Quality::High);
  Canvas canvas(200, 100);
  std::vector<IntRect> dirty;
  r->player->Render(canvas.fb, *painter, dirty);
  // Both samples are image centres: the filled shape spans x 0 to 40, the placed bitmap starts at
  // 2000 / 20 = 100 and spans 100 to 140, and row 15 is half of the height of 30.
  for (int x : {20, 120}) {
    SCOPED_TRACE(x);
    const uint32_t px = canvas.pixels[15 * 200 + static_cast<size_t>(x)];
    EXPECT_EQ(px >> 24, 255u);
    // JPEG is lossy, so the colours may be a few steps off; alpha must be exact.
    EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), 30, 8);
    EXPECT_NEAR(static_cast<int>((px >> 8) & 0xFF), 150, 8);
    EXPECT_NEAR(static_cast<int>(px & 0xFF), 220, 8);
  }
  EXPECT_EQ(canvas.pixels[50 * 200 + 180], 0xFFFFFFFFu);  // background beyond the images
  EXPECT_TRUE(r->diagnostics.empty());
}

}  // namespace
}  // namespace ws::player::test

namespace ws::player::test {
namespace {

TEST(Render, MovieFactsAndTheBackground) {
  MovieBytes m(1, 4000, 2000);
  m.Tag(Tag::SetBackgroundColor, {0x11, 0x22, 0x33}).ShowFrame().End();
  for (const bool override_it : {false, true}) {
    SCOPED_TRACE(override_it);
    Settings s;
    if (override_it) s.background = RGBA{255, 255, 255, 255};
    auto r = Load(m.Build(), s);
    Player& p = *r->player;
    EXPECT_DOUBLE_EQ(p.FrameRate(), 25);
    EXPECT_EQ(p.StageWidthTwips(), 4000);
    EXPECT_EQ(p.StageHeightTwips(), 2000);
    // A background in the settings wins over the movie's tag. The tag carries only three colour
    // bytes, so the alpha of 255 is supplied on reading.
    const RGBA expected = override_it ? RGBA{255, 255, 255, 255} : RGBA{0x11, 0x22, 0x33, 255};
    EXPECT_EQ(p.Background(), expected);
    Canvas canvas(200, 100);
    RecordingPainter painter;
    std::vector<IntRect> dirty;
    p.Render(canvas.fb, painter, dirty);
    EXPECT_EQ(painter.background, expected);
  }
}

TEST(Render, InspectionDescribesEveryKindOfInstance) {
  // A shape, a morph at a ratio, a text and a button, each placed at its own depth.
  MovieBytes m(1);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 100, 100));
  BitWriter morph;
  morph.U16(2);
  WriteRect(morph, 0, 10, 0, 10);
  WriteRect(morph, 0, 10, 0, 10);
  BitWriter styles;
  styles.Byte(0);
  styles.Byte(0);
  ShapeRecords none(0, 0);
  const Bytes empty = none.End();
  // The distance from just after this field to the end shape's edges, which is the style bytes
  // plus the start shape. Both shapes are the same empty record.
  morph.U32(static_cast<uint32_t>(styles.bytes().size() + empty.size()));
  morph.Append(styles.bytes());
  morph.Append(empty);
  morph.Append(empty);
  m.Tag(Tag::DefineMorphShape, morph.bytes());
  BitWriter button;
  button.U16(3);
  button.Byte(0);
  button.U16(0);
  // The record applies to the hit-test state only, so shape 1 serves as the button's active area
  // and not as something it shows.
  button.Byte(format::kButtonHitTest);
  button.U16(1);
  button.U16(1);
  WriteMatrix(button, Mx{});
  WriteCx(button, Cx{});
  button.Byte(0);
  m.Tag(Tag::DefineButton2, button.bytes());
  // With a = 0 and b = 1 the x axis points along y, which Inspect reports as a rotation of 90
  // degrees.
  Mx turned{0, 1, -1, 0, 700, 800};
  m.Tag(Tag::PlaceObject2,
        PlaceObject2({.depth = 1, .character = 1, .matrix = &turned, .name = "box"}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 2, .character = 2, .ratio = 1234}));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 3, .character = 3}));
  m.ShowFrame().End();
  auto r = Load(m.Build());
  const auto all = r->player->Inspect();
  // The root comes first, then its three children by depth. The shape inside the button is not
  // listed as an instance of its own.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].path, "");
  EXPECT_EQ(all[0].kind, "sprite");
  EXPECT_EQ(all[0].frame_count, 1);
  EXPECT_EQ(all[1].path, "box");
  EXPECT_EQ(all[1].kind, "shape");
  EXPECT_DOUBLE_EQ(all[1].rotation, 90);
  EXPECT_EQ(all[1].matrix.ty, 800);
  // An instance placed without a name is addressed by "#" and its depth.
  EXPECT_EQ(all[2].path, "#2");
  EXPECT_EQ(all[2].kind, "morph");
  EXPECT_EQ(all[2].ratio, 1234);
  EXPECT_EQ(all[3].kind, "button");
  EXPECT_EQ(all[3].character, 3);
  EXPECT_EQ(all[3].depth, 3);
}

}  // namespace
}  // namespace ws::player::test
