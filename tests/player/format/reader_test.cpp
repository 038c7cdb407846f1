// The movie reader: tags and records from hand-written bytes, and its refusals.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "player/budgets.h"
#include "player/format/movie.h"
#include "player/player.h"
#include "testing/jpeg_bytes.h"
#include "testing/swf_bytes.h"
#include "tests/player/player_fixture.h"

namespace ws::player::test {
namespace {

using format::CharacterKind;
using format::ReadMovie;

TEST(Reader, HeaderAndFrames) {
  MovieBytes m(3);
  m.Tag(Tag::SetBackgroundColor, {0x10, 0x20, 0x30}).ShowFrame().ShowFrame();
  // Two ShowFrame tags have already closed frames 1 and 2, so the label belongs to the frame still
  // open, the third. Labels count frames from 1, while the frames vector is indexed from 0.
  m.Tag(Tag::FrameLabel, Script::Cstr("last")).ShowFrame().End();
  const auto movie = ReadMovie(m.Build());
  EXPECT_EQ(movie.version, 4);
  EXPECT_EQ(movie.stage, (Rect{0, 12800, 0, 9600}));
  EXPECT_DOUBLE_EQ(movie.frame_rate, 25.0);
  EXPECT_EQ(movie.main.frame_count, 3);
  EXPECT_EQ(movie.main.frames.size(), 3u);
  EXPECT_EQ(movie.background, (RGBA{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(movie.main.labels.at("last"), 3);
}

TEST(Reader, CompressedMovieReadsLikeThePlainOne) {
  MovieBytes m(1);
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 100, 50)).ShowFrame().End();
  const Bytes plain = m.Build();
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(plain.size())));
  uLongf packed_size = static_cast<uLongf>(packed.size());
  // Only the bytes after the first eight are compressed. The signature, version and length stay
  // readable in a compressed movie, and the length field keeps giving the uncompressed size, which
  // is why just the first letter is changed below.
  ASSERT_EQ(compress2(packed.data(), &packed_size, plain.data() + 8,
                      static_cast<uLong>(plain.size() - 8), 9),
            Z_OK);
  Bytes cws(plain.begin(), plain.begin() + 8);
  cws[0] = 'C';
  // compress2 has lowered packed_size from the buffer's capacity to the bytes it wrote. Appending
  // the whole vector would add the unused rest of compressBound's worst-case estimate after the
  // stream.
  cws.insert(cws.end(), packed.begin(), packed.begin() + static_cast<long>(packed_size));
  const auto a = ReadMovie(plain);
  const auto b = ReadMovie(cws);
  ASSERT_NE(b.Find(1), nullptr);
  EXPECT_EQ(b.Find(1)->shape->edges.size(), a.Find(1)->shape->edges.size());
  EXPECT_EQ(b.main.frame_count, 1);
}

TEST(Reader, ShapeEdgesAndFills) {
  // A solid rectangle, then a curve: positions are absolute after each move and delta.
  BitWriter t;
  t.U16(1);
  WriteRect(t, 0, 400, 0, 300);
  t.Byte(1);
  t.Byte(0x00);
  t.Byte(9);
  t.Byte(8);
  t.Byte(7);
  t.Byte(1);  // one line style
  t.U16(40);
  t.Byte(1);
  t.Byte(2);
  t.Byte(3);
  ShapeRecords s(1, 1);
  // Traced: the move goes to (100, 50) and the line to (300, 50). The curve has its control point
  // at (350, 100) and ends at (300, 150), its second pair of deltas counting from the control
  // point. The last two lines go to (100, 150) and back to (100, 50), so edge 3 ends at y 50.
  s.Style(100, 50, -1, 1, 1).Line(200, 0).Curve(50, 50, -50, 50).Line(-200, 0).Line(0, -100);
  t.Append(s.End());
  MovieBytes m;
  m.Tag(Tag::DefineShape, t.bytes()).ShowFrame().End();
  const auto movie = ReadMovie(m.Build());
  const Shape& shape = *movie.Find(1)->shape;
  ASSERT_EQ(shape.fills.size(), 1u);
  EXPECT_EQ(shape.fills[0].kind, FillKind::Solid);
  EXPECT_EQ(shape.fills[0].color, (RGBA{9, 8, 7, 255}));
  ASSERT_EQ(shape.lines.size(), 1u);
  EXPECT_EQ(shape.lines[0].width, 40);
  EXPECT_EQ(shape.lines[0].color, (RGBA{1, 2, 3, 255}));
  ASSERT_EQ(shape.edges.size(), 4u);
  const Edge& e0 = shape.edges[0];
  // Exact comparison of floats is sound here, because whole numbers this small are represented
  // without rounding.
  EXPECT_EQ(std::tie(e0.x0, e0.y0, e0.x1, e0.y1), std::make_tuple(100.f, 50.f, 300.f, 50.f));
  EXPECT_FALSE(e0.curved);
  EXPECT_EQ(e0.fill0, 0);
  EXPECT_EQ(e0.fill1, 1);
  EXPECT_EQ(e0.line, 1);
  const Edge& e1 = shape.edges[1];
  EXPECT_TRUE(e1.curved);
  EXPECT_EQ(std::tie(e1.cx, e1.cy, e1.x1, e1.y1), std::make_tuple(350.f, 100.f, 300.f, 150.f));
  EXPECT_EQ(shape.edges[3].y1, 50.f);
  // The bounds are those the tag declares, not a box around the edges, which start at x 100 and
  // never go below y 50.
  EXPECT_EQ(shape.bounds, (Rect{0, 400, 0, 300}));
}

// Fill style tables for DefineShape2/3 tests.
Bytes SolidFills(std::initializer_list<RGBA> colors, bool rgba) {
  // The count is one byte, and the value 0xFF there announces a 16-bit count instead, so this
  // helper serves lists of up to 254 colours. With the empty line table at its end the result is a
  // complete pair of style tables, fit both for the head of a shape and for a new-styles record.
  BitWriter t;
  t.Byte(static_cast<uint8_t>(colors.size()));
  for (const RGBA& c : colors) {
    t.Byte(0x00);
    t.Byte(c.r);
    t.Byte(c.g);
    t.Byte(c.b);
    if (rgba) t.Byte(c.a);
  }
  t.Byte(0);  // no line styles
  return t.bytes();
}

// An edge's fill is an index from 1 into the shape's single fills list, with 0 for none. The first
// table puts red at 1 and the second adds green and blue at 2 and 3, so choosing fill 2 of the
// second table must read back as 1 + 2 = 3, which is fills[2], the blue one.
TEST(Reader, NewStylesAreFoldedIntoOneTable) {
  BitWriter t;
  t.U16(1);
  WriteRect(t, 0, 100, 0, 100);
  t.Append(SolidFills({{255, 0, 0, 255}}, false));
  ShapeRecords s(2, 0);  // the selection in a new-styles record uses the old bit widths
  s.Style(0, 0, -1, 1, -1).Line(100, 0);
  s.NewStyles(SolidFills({{0, 255, 0, 255}, {0, 0, 255, 255}}, false), 2, 0, 2).Line(0, 100);
  t.Append(s.End());
  MovieBytes m;
  m.Tag(Tag::DefineShape2, t.bytes()).ShowFrame().End();
  const auto movie = ReadMovie(m.Build());
  const Shape& shape = *movie.Find(1)->shape;
  ASSERT_EQ(shape.fills.size(), 3u);
  EXPECT_EQ(shape.fills[2].color, (RGBA{0, 0, 255, 255}));
  ASSERT_EQ(shape.edges.size(), 2u);
  EXPECT_EQ(shape.edges[0].fill1, 1);
  EXPECT_EQ(shape.edges[1].fill0, 3);  // second table's fill 2 after the first table's one
  EXPECT_EQ(shape.edges[1].fill1, 0);  // the new tables clear the old selection
}

TEST(Reader, GradientAndBitmapFills) {
  BitWriter t;
  t.U16(1);
  WriteRect(t, 0, 100, 0, 100);
  t.Byte(2);
  t.Byte(0x12);  // radial gradient, RGBA stops (DefineShape3)
  WriteMatrix(t, Mx{0.5, 0, 0, 0.5, 100, 200});
  t.Byte(2);
  t.Byte(0);
  t.Byte(255), t.Byte(255), t.Byte(255), t.Byte(0);
  t.Byte(211);
  t.Byte(255), t.Byte(255), t.Byte(255), t.Byte(255);
  t.Byte(0x41);  // clipped bitmap naming no image
  // An image id of 0xFFFF is accepted rather than refused as an undefined character. The fill
  // stays in the table with a null bitmap, so the indices of other fills do not shift, and code
  // that uses a bitmap fill has to allow for null.
  t.U16(0xFFFF);
  WriteMatrix(t, Mx{20, 0, 0, 20, 0, 0});
  t.Byte(0);
  ShapeRecords s(2, 0);
  s.Style(0, 0, -1, 2, -1).Line(10, 0);
  t.Append(s.End());
  MovieBytes m;
  m.Tag(Tag::DefineShape3, t.bytes()).ShowFrame().End();
  const auto movie = ReadMovie(m.Build());
  const Shape& shape = *movie.Find(1)->shape;
  ASSERT_EQ(shape.fills.size(), 2u);
  const FillStyle& g = shape.fills[0];
  EXPECT_EQ(g.kind, FillKind::RadialGradient);
  EXPECT_DOUBLE_EQ(g.matrix.a, 0.5);
  EXPECT_DOUBLE_EQ(g.matrix.ty, 200);
  ASSERT_EQ(g.stops.size(), 2u);
  EXPECT_EQ(g.stops[0].color.a, 0);
  EXPECT_EQ(g.stops[1].ratio, 211);
  const FillStyle& b = shape.fills[1];
  EXPECT_EQ(b.kind, FillKind::Bitmap);
  EXPECT_EQ(b.bitmap, nullptr);
  EXPECT_FALSE(b.bitmap_repeat);
  EXPECT_TRUE(b.bitmap_smooth);
  EXPECT_DOUBLE_EQ(b.matrix.a, 20);
}

// Writes a morph from a start outline of two edges, (0, 0) to (100, 0) to (100, 10), to an end
// outline that also has two, or three with extra_end_edge. Edges are paired by position, so the
// third one makes the body invalid. With end_curved the first pair mixes a straight edge with a
// curve, which the reader has to reconcile.
Bytes MorphBody(uint16_t id, bool end_curved, bool extra_end_edge) {
  BitWriter t;
  t.U16(id);
  WriteRect(t, 0, 100, 0, 10);
  WriteRect(t, 0, 100, 0, 50);
  BitWriter styles;
  styles.Byte(1);
  styles.Byte(0x00);
  // One fill holds both of its colours in a row: opaque red for the start, then blue with alpha
  // 128 for the end. The zero after them is the count of line styles.
  for (int v : {255, 0, 0, 255, 0, 0, 255, 128}) styles.Byte(static_cast<uint8_t>(v));
  styles.Byte(0);
  ShapeRecords start(1, 0);
  start.Style(0, 0, -1, 1, -1).Line(100, 0).Line(0, 10);
  const Bytes start_bytes = start.End();
  // The end outline has no style bits, since it carries positions only. Its edges take their fills
  // from the start edges they are paired with, as the last check of the morph test confirms.
  ShapeRecords end(0, 0);
  end.Style(0, 0, -1, -1, -1);
  if (end_curved) {
    end.Curve(50, 20, 50, -20);
  } else {
    end.Line(100, 0);
  }
  end.Line(0, 50);
  if (extra_end_edge) end.Line(-10, 0);
  const Bytes end_bytes = end.End();
  // This offset counts from just after its own four bytes to the end outline, so it spans the
  // styles and the start outline. Both must therefore be finished before it can be written.
  t.U32(static_cast<uint32_t>(styles.bytes().size() + start_bytes.size()));
  t.Append(styles.bytes());
  t.Append(start_bytes);
  t.Append(end_bytes);
  return t.bytes();
}

TEST(Reader, MorphShapePairsEdgesAndTurnsStraightIntoCurve) {
  MovieBytes m;
  m.Tag(Tag::DefineMorphShape, MorphBody(1, true, false)).ShowFrame().End();
  const auto movie = ReadMovie(m.Build());
  const MorphShape& morph = *movie.Find(1)->morph;
  ASSERT_EQ(morph.fills.size(), 1u);
  EXPECT_EQ(morph.fills[0].end_color, (RGBA{0, 0, 255, 128}));
  ASSERT_EQ(morph.start_edges.size(), 2u);
  ASSERT_EQ(morph.end_edges.size(), 2u);
  // The straight start edge became a curve with its control point at its middle.
  EXPECT_TRUE(morph.start_edges[0].curved);
  // A line from (0, 0) to (100, 0) gets the control point (50, 0), which leaves its look unchanged
  // while giving it a counterpart for the end curve's control point at (50, 20). The second pair
  // is straight on both sides, so it needs no such change.
  EXPECT_EQ(morph.start_edges[0].cx, 50.f);
  EXPECT_EQ(morph.start_edges[0].cy, 0.f);
  EXPECT_EQ(morph.end_edges[0].cx, 50.f);
  EXPECT_EQ(morph.end_edges[0].cy, 20.f);
  EXPECT_EQ(morph.end_edges[1].y1, 50.f);
  EXPECT_FALSE(morph.start_edges[1].curved);
  EXPECT_EQ(morph.end_edges[0].fill1, morph.start_edges[0].fill1);
}

// A font of `glyphs` unit squares and its info.
Bytes FontBody(uint16_t id, int glyphs) {
  // Glyph i is 500 + 10 * i wide and 700 high, standing on the baseline with y running from -700
  // to 0. The differing widths let a test tell the glyphs apart: glyph 1 must have bounds 0 to
  // 510. No bounds are written, so the reader has to work them out from the edges.
  BitWriter t;
  t.U16(id);
  std::vector<Bytes> shapes;
  for (int i = 0; i < glyphs; ++i) {
    ShapeRecords s(1, 0);
    s.Style(0, -700, 1, -1, -1)
        .Line(500 + 10 * i, 0)
        .Line(0, 700)
        .Line(-500 - 10 * i, 0)
        .Line(0, -700);
    shapes.push_back(s.End());
  }
  // Offsets count from the start of the offset table, not of the tag, and the table takes two
  // bytes a glyph. With two glyphs the first shape is at 4 and the second at 4 plus the size of
  // the first.
  uint16_t at = static_cast<uint16_t>(2 * glyphs);
  for (const Bytes& s : shapes) {
    t.U16(at);
    at = static_cast<uint16_t>(at + s.size());
  }
  for (const Bytes& s : shapes) t.Append(s);
  return t.bytes();
}

TEST(Reader, FontInfoAndTextRuns) {
  BitWriter info;
  info.U16(1);
  info.Byte(5);
  for (char c : std::string("Digit")) info.Byte(static_cast<uint8_t>(c));
  // With no flags set, the character codes that follow are one byte each. They are in glyph order,
  // so glyph 0 is '7' and glyph 1 is '1'.
  info.Byte(0);
  info.Byte('7');
  info.Byte('1');
  BitWriter text;
  text.U16(2);
  WriteRect(text, -100, 1000, -600, 100);
  WriteMatrix(text, Mx{});
  text.Byte(1);     // glyph bits
  text.Byte(10);    // advance bits
  // 0x80 marks a style record, and the low bits announce what follows: 8 the font, 4 the colour, 2
  // y and 1 x. The fields come in the order font, colour, x, y, height. The height has no bit of
  // its own but comes with the font.
  text.Byte(0x8F);  // font, colour, x and y
  text.U16(1);
  text.Byte(0), text.Byte(0), text.Byte(0);
  text.U16(static_cast<uint16_t>(-162));
  text.U16(189);
  text.U16(560);
  text.Byte(2);
  // Each glyph takes 1 bit of index and 10 bits of signed advance, the widths declared above. Two
  // glyphs make 22 bits, and the next record starts on a whole byte, so the alignment pads them to
  // 24.
  text.U(1, 1), text.S(280, 10), text.U(0, 1), text.S(259, 10);
  text.Align();
  text.Byte(0x81);  // x only: y, font and height carry on
  text.U16(1000);
  text.Byte(1);
  text.U(0, 1), text.S(280, 10);
  text.Align();
  text.Byte(0);
  MovieBytes m;
  m.Tag(Tag::DefineFont, FontBody(1, 2))
      .Tag(Tag::DefineFontInfo, info.bytes())
      .Tag(Tag::DefineText, text.bytes());
  m.ShowFrame().End();
  const auto movie = ReadMovie(m.Build());
  const Font& font = *movie.Find(1)->font;
  EXPECT_EQ(font.name, "Digit");
  ASSERT_EQ(font.glyphs.size(), 2u);
  EXPECT_EQ(font.codes, (std::vector<uint16_t>{'7', '1'}));
  ASSERT_EQ(font.glyphs[1].fills.size(), 1u);  // the one ink fill
  EXPECT_EQ(font.glyphs[1].edges[0].fill0, 1);
  EXPECT_EQ(font.glyphs[1].bounds, (Rect{0, 510, -700, 0}));
  const Text& t = *movie.Find(2)->text;
  ASSERT_EQ(t.runs.size(), 2u);
  EXPECT_EQ(t.runs[0].x, -162.f);
  EXPECT_EQ(t.runs[0].y, 189.f);
  EXPECT_EQ(t.runs[0].height, 560.f);
  ASSERT_EQ(t.runs[0].glyphs.size(), 2u);
  EXPECT_EQ(t.runs[0].glyphs[0].index, 1);
  EXPECT_EQ(t.runs[0].glyphs[1].advance, 259);
  // The run must refer to the very Font object the character owns, so addresses are compared
  // rather than contents.
  EXPECT_EQ(t.runs[0].font.get(), &font);
  EXPECT_EQ(t.runs[1].x, 1000.f);
  EXPECT_EQ(t.runs[1].y, 189.f);
  EXPECT_EQ(t.runs[1].height, 560.f);
}

TEST(Reader, ButtonRecordsAndConditions) {
  BitWriter b;
  b.U16(2);
  b.Byte(0);  // push button
  b.U16(0);   // action offset, patched below
  const size_t offset_at = 3;
  b.Byte(format::kButtonHitTest);  // hit test only
  b.U16(1);
  b.U16(1);
  WriteMatrix(b, Mx{});
  WriteCx(b, Cx{});
  b.Byte(0);
  // Taken after the zero byte that ends the button's records, so it marks the first condition
  // list.
  const size_t actions_at = b.bytes().size();
  const Bytes list = Script().GetURL("FSCommand:Quit", "").Done();
  b.U16(0);  // last condition list
  b.U16(format::kIdleToOverUp | format::kOverUpToOverDown);
  b.Append(list);
  // The offset counts from its own position at byte 3, after the two-byte id and the flags byte,
  // not from the start of the tag. It is stored low byte first.
  const auto off = static_cast<uint16_t>(actions_at - offset_at);
  b.bytes()[offset_at] = static_cast<uint8_t>(off & 0xFF);
  b.bytes()[offset_at + 1] = static_cast<uint8_t>(off >> 8);
  MovieBytes m;
  m.Tag(Tag::DefineShape, RectShape(1, -400, -400, 800, 800)).Tag(Tag::DefineButton2, b.bytes());
  m.ShowFrame().End();
  const auto movie = ReadMovie(m.Build());
  const format::Button& button = *movie.Find(2)->button;
  ASSERT_EQ(button.records.size(), 1u);
  EXPECT_EQ(button.records[0].states, format::kButtonHitTest);
  EXPECT_EQ(button.records[0].character, 1);
  ASSERT_EQ(button.actions.size(), 1u);
  EXPECT_EQ(button.actions[0].conditions, format::kIdleToOverUp | format::kOverUpToOverDown);
  EXPECT_EQ(button.actions[0].actions, list);
}

TEST(Reader, SpriteTimelineWithLabelsAndControlTags) {
  // A sprite's body is its id, its frame count and then a tag stream of its own with its own End.
  // Whatever stands before a ShowFrame belongs to the frame that tag closes: the label and the
  // action to frame 2, the removal to frame 3.
  Bytes body = U16Bytes(3);
  const Bytes count = U16Bytes(3);
  body.insert(body.end(), count.begin(), count.end());
  Mx at{1, 0, 0, 1, 40, 60};
  MovieBytes::AppendTag(body, Tag::PlaceObject2,
                        PlaceObject2({.depth = 1, .character = 1, .matrix = &at}));
  MovieBytes::AppendTag(body, Tag::ShowFrame, {});
  MovieBytes::AppendTag(body, Tag::FrameLabel, Script::Cstr("two"));
  MovieBytes::AppendTag(body, Tag::DoAction, Script().Op(ActionCode::Stop).Done());
  MovieBytes::AppendTag(body, Tag::ShowFrame, {});
  MovieBytes::AppendTag(body, Tag::RemoveObject2, RemoveObject2(1));
  MovieBytes::AppendTag(body, Tag::ShowFrame, {});
  MovieBytes::AppendTag(body, Tag::End, {});
  MovieBytes m;
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 10, 10))
      .Tag(Tag::DefineSprite, body)
      .ShowFrame()
      .End();
  const auto movie = ReadMovie(m.Build());
  const format::Timeline& tl = *movie.Find(3)->sprite;
  EXPECT_EQ(tl.frame_count, 3);
  ASSERT_EQ(tl.frames.size(), 3u);
  ASSERT_EQ(tl.frames[0].commands.size(), 1u);
  EXPECT_EQ(tl.frames[0].commands[0].matrix->tx, 40);
  EXPECT_EQ(tl.labels.at("two"), 2);
  EXPECT_EQ(tl.frames[1].actions.size(), 1u);
  EXPECT_EQ(tl.frames[2].commands[0].op, format::PlaceCommand::Op::Remove);
}

TEST(Reader, JpegWithSharedTablesDecodesOnDemand) {
  const JpegPair jpeg = EncodeJpeg(24, 16, 200, 40, 60);
  Bytes bits = U16Bytes(5);
  bits.insert(bits.end(), jpeg.image.begin(), jpeg.image.end());
  // The rectangle is 480 by 320 twips, which is the 24 by 16 image at 20 twips to the pixel.
  const Bytes shape = PictureRectShape(6, 5, 480, 320, 20);
  MovieBytes m;
  m.Tag(Tag::JPEGTables, jpeg.tables, true)
      .Tag(Tag::DefineBits, bits, true)
      .Tag(Tag::DefineShape, shape);
  m.ShowFrame().End();
  auto movie = ReadMovie(m.Build());
  const format::Character& img = *movie.Find(5);
  ASSERT_EQ(img.kind, CharacterKind::Bitmap);
  EXPECT_EQ(img.image->bitmap->width, 24);
  EXPECT_EQ(img.image->bitmap->height, 16);
  EXPECT_TRUE(img.image->bitmap->pixels.empty());  // not decoded until drawn
  const format::Character& sh = *movie.Find(6);
  ASSERT_EQ(sh.images.size(), 1u);
  // The fill and the image share one Bitmap object. Decoding the image later, in place, therefore
  // gives the shape its pixels without the shape being touched.
  EXPECT_EQ(sh.shape->fills[0].bitmap.get(), img.image->bitmap.get());
  std::string error;
  ASSERT_TRUE(format::DecodeJpeg(*img.image, &error)) << error;
  const Bitmap& bmp = *img.image->bitmap;
  ASSERT_EQ(bmp.pixels.size(), 24u * 16u);
  // The pixel in row 5, column 7. Pixels are packed with alpha in the top byte, then red, green
  // and blue. JPEG is lossy, so the colours are checked only to within 6.
  const uint32_t px = bmp.pixels[5 * 24 + 7];
  EXPECT_EQ(px >> 24, 255u);
  EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), 200, 6);
  EXPECT_NEAR(static_cast<int>((px >> 8) & 0xFF), 40, 6);
  EXPECT_NEAR(static_cast<int>(px & 0xFF), 60, 6);
}

// Each scan of a JPEG image is a pass of decoding over all of it: an image of more scans than
// the budget is refused as it is read, one at the budget is read.
TEST(Reader, JpegScansAreHeldToTheirBudget) {
  const JpegPair jpeg = EncodeJpeg(24, 16, 200, 40, 60);
  const auto with_scans = [&](int scans) {
    Bytes bits = U16Bytes(5);
    // The end-of-image marker is the last two bytes. It is left off so that more scans can follow
    // the image's own, and put back after them.
    bits.insert(bits.end(), jpeg.image.begin(), jpeg.image.end() - 2);  // up to its EOI
    // Empty scans of the one component after the image's own: marker, length 8, one
    // component, its tables, spectral selection 0 to 63, no approximation.
    const Bytes scan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
    // Counting starts at 1 because the image brings one scan itself, so with_scans(n) builds a
    // stream of exactly n. An error of one here would move both sides of the limit being tested.
    for (int i = 1; i < scans; ++i) bits.insert(bits.end(), scan.begin(), scan.end());
    bits.push_back(0xFF), bits.push_back(0xD9);
    MovieBytes m;
    m.Tag(Tag::JPEGTables, jpeg.tables, true).Tag(Tag::DefineBits, bits, true);
    m.ShowFrame().End();
    return m.Build();
  };
  EXPECT_EQ(format::JpegScans(jpeg.image), 1);
  EXPECT_NO_THROW((void)ReadMovie(with_scans(budget::kJpegScans)));
  try {
    (void)ReadMovie(with_scans(budget::kJpegScans + 1));
    ADD_FAILURE() << "read";
  } catch (const MovieError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("DefineBits"), std::string::npos) << what;
    EXPECT_NE(what.find(std::to_string(budget::kJpegScans + 1) + " scans"), std::string::npos)
        << what;
  }
}

TEST(Reader, JpegDecodedAgainIntoReusedMemoryGivesTheSamePixels) {
  const JpegPair jpeg = EncodeJpeg(24, 16, 30, 140, 220);
  Bytes bits = U16Bytes(5);
  bits.insert(bits.end(), jpeg.image.begin(), jpeg.image.end());
  MovieBytes m;
  m.Tag(Tag::JPEGTables, jpeg.tables, true).Tag(Tag::DefineBits, bits, true);
  m.ShowFrame().End();
  auto movie = ReadMovie(m.Build());
  format::JpegImage& image = *movie.Find(5)->image;
  std::string error;
  ASSERT_TRUE(format::DecodeJpeg(image, &error)) << error;
  const std::vector<uint32_t> fresh = image.bitmap->pixels;

  // Let go of, as the engine does, and decoded again into a larger buffer of leftovers.
  std::vector<uint32_t>().swap(image.bitmap->pixels);
  image.decoded = false;
  // The buffer holds 391 pixels where 384 are needed, all set to a value that would show if any
  // were left over. The image must take over this very memory, end up with exactly 384 pixels and
  // leave the spare vector empty.
  std::vector<uint32_t> spare(24 * 16 + 7, 0xDEADBEEFu);
  // The address has to be noted before the call, because the vector has given its memory away
  // afterwards.
  const uint32_t* memory = spare.data();
  ASSERT_TRUE(format::DecodeJpeg(image, &error, &spare)) << error;
  EXPECT_EQ(image.bitmap->pixels, fresh);
  EXPECT_EQ(image.bitmap->pixels.data(), memory);
  EXPECT_TRUE(spare.empty());

  // A buffer too small is left alone.
  std::vector<uint32_t>().swap(image.bitmap->pixels);
  image.decoded = false;
  std::vector<uint32_t> small(10, 0xDEADBEEFu);
  ASSERT_TRUE(format::DecodeJpeg(image, &error, &small)) << error;
  EXPECT_EQ(image.bitmap->pixels, fresh);
  EXPECT_EQ(small.size(), 10u);
}

// --- Refusals: every fault names its tag and the byte offset. ---

struct BadMovie {
  const char* name;
  Bytes bytes;
  std::vector<std::string> expected;  // substrings of the message
};

// Each block spoils one thing in an otherwise plausible movie, so that the message comes from the
// check it is meant for. Where a place is expected, NextTagOffset is read before the tag is added,
// as it would otherwise name the tag after it.
std::vector<BadMovie> BadMovies() {
  std::vector<BadMovie> cases;
  {
    Bytes b{'F', 'W', 'S', 4, 0};
    cases.push_back({"truncated header", b, {"movie header", "byte offset 0"}});
  }
  {
    Bytes b = MovieBytes().Build();
    b[0] = 'X';
    cases.push_back({"bad signature", b, {"signature"}});
  }
  {
    MovieBytes m;
    const std::string at = std::to_string(m.NextTagOffset());
    Bytes body = RectShape(1, 0, 0, 10, 10);
    Bytes b = m.Build();
    // A long tag header that claims 1000 bytes where far fewer follow.
    MovieBytes::AppendTag(b, Tag::DefineShape, body, true);
    // The length field is the four bytes just before the body, low byte first: 0xE8, 0x03 is
    // 0x03E8, or 1000. The upper two bytes are already zero for so short a body.
    b[b.size() - body.size() - 4] = 0xE8;
    b[b.size() - body.size() - 3] = 0x03;
    const auto total = static_cast<uint32_t>(b.size());
    // The header's file length is brought up to the bytes now present, so that it agrees with the
    // file and the tag's own length is the only one that is wrong.
    std::memcpy(b.data() + 4, &total, 4);
    cases.push_back(
        {"tag length past the end", b, {"DefineShape", "byte " + at, "length 1000", "runs past"}});
  }
  {
    MovieBytes m;
    Bytes body = RectShape(1, 0, 0, 10, 10);
    body.resize(body.size() - 3);  // records cut short inside a well-formed tag
    const std::string at = std::to_string(m.NextTagOffset());
    m.Tag(Tag::DefineShape, body).ShowFrame().End();
    cases.push_back(
        {"shape records cut short", m.Build(), {"DefineShape", "byte " + at, "ends early"}});
  }
  {
    MovieBytes m;
    m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 10, 10));
    const std::string at = std::to_string(m.NextTagOffset());
    m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 7})).ShowFrame().End();
    cases.push_back({"undefined character",
                     m.Build(),
                     {"PlaceObject2", "byte " + at, "character 7 is not defined"}});
  }
  {
    BitWriter t;
    t.U16(1);
    WriteRect(t, 0, 10, 0, 10);
    // The escape to a 16-bit count, since a single byte could not claim this many styles.
    t.Byte(0xFF);
    t.U16(60000);  // 60,000 fill styles in a tag of a few bytes
    t.Byte(0);
    MovieBytes m;
    m.Tag(Tag::DefineShape2, t.bytes()).ShowFrame().End();
    cases.push_back({"absurd fill style count", m.Build(), {"DefineShape2", "60000 fill styles"}});
  }
  {
    BitWriter t;
    t.U16(1);
    WriteRect(t, 0, 10, 0, 10);
    t.Append(SolidFills({{1, 2, 3, 255}}, false));
    ShapeRecords s(2, 0);
    // Index 3 fits the two bits declared for fills, so the record itself is well formed and only
    // the comparison with the table can refuse it.
    s.Style(0, 0, -1, 3, -1).Line(10, 0);  // fill 3 of a table of one
    t.Append(s.End());
    MovieBytes m;
    m.Tag(Tag::DefineShape, t.bytes()).ShowFrame().End();
    cases.push_back(
        {"style index beyond its table", m.Build(), {"DefineShape", "fill style index 3"}});
  }
  {
    Script s;
    s.With(ActionCode::Push, Bytes(3, 0));
    Bytes list = s.bytes();
    // An action with a payload is a code byte, a 16-bit length and the payload. Byte 1 is the low
    // half of that length, changed from 3 to 50.
    list[1] = 50;  // claims 50 bytes of payload
    list.push_back(0);
    MovieBytes m;
    const std::string at = std::to_string(m.NextTagOffset());
    m.Tag(Tag::DoAction, list).ShowFrame().End();
    cases.push_back(
        {"action length past its tag", m.Build(), {"DoAction", "byte " + at, "action length 50"}});
  }
  {
    MovieBytes m;
    // bytes() gives the list as it stands, without the zero end code that Done() adds.
    m.Tag(Tag::DoAction, Script().Op(ActionCode::Stop).bytes()).ShowFrame().End();
    cases.push_back({"action list without end", m.Build(), {"DoAction", "end code"}});
  }
  {
    BitWriter text;
    text.U16(2);
    WriteRect(text, 0, 10, 0, 10);
    WriteMatrix(text, Mx{});
    text.Byte(4);
    text.Byte(4);
    text.Byte(0x88);
    text.U16(1);
    text.U16(560);
    text.Byte(1);
    text.U(5, 4), text.S(3, 4);
    text.Align();
    text.Byte(0);
    MovieBytes m;
    m.Tag(Tag::DefineFont, FontBody(1, 2)).Tag(Tag::DefineText, text.bytes()).ShowFrame().End();
    cases.push_back({"glyph beyond its font", m.Build(), {"DefineText", "glyph 5"}});
  }
  {
    // The second glyph's offset past the tag's end (the first glyph's shape ends there).
    Bytes font = FontBody(1, 2);
    // Bytes 0 and 1 are the font's id and 2 and 3 the first glyph's offset, so these two are the
    // second glyph's offset, now 0x7FFF or 32767.
    font[4] = 0xFF, font[5] = 0x7F;
    MovieBytes m;
    m.Tag(Tag::DefineFont, font).ShowFrame().End();
    cases.push_back(
        {"glyph offset past its tag", m.Build(), {"DefineFont", "lies outside the tag"}});
  }
  {
    // Millions of tags that the reader passes over: each costs it something, and counts.
    MovieBytes m;
    // Even with headers of six bytes these tags take only 12 MB, far below the 64 MiB that the
    // cost cases name for records. The refusal thus rests on what the reader charges for each
    // skipped tag, not on the size of the file.
    for (int i = 0; i < 2'000'000; ++i) m.Tag(static_cast<Tag>(63), {});
    m.ShowFrame().End();
    cases.push_back({"tags to skip past the records' budget", m.Build(), {"budget"}});
  }
  {
    // A label whose text has no NUL in its tag, though one follows in the next tag's bytes.
    MovieBytes m;
    const std::string at = std::to_string(m.NextTagOffset());
    m.Tag(Tag::FrameLabel, Bytes{'a', 'b'}).ShowFrame().End();
    cases.push_back({"string without its NUL in its tag",
                     m.Build(),
                     {"FrameLabel", "byte " + at, "string runs past the end"}});
  }
  {
    MovieBytes m;
    // The start outline has 2 edges and the end outline 2 + 1 = 3, the two numbers the message
    // must give.
    m.Tag(Tag::DefineMorphShape, MorphBody(1, false, true)).ShowFrame().End();
    cases.push_back(
        {"morph outlines of different sizes", m.Build(), {"DefineMorphShape", "2 edges", "3"}});
  }
  {
    Bytes body = U16Bytes(4);
    const Bytes count = U16Bytes(1);
    body.insert(body.end(), count.begin(), count.end());
    // The sprite has id 4 and places character 4. Playing it would nest instances without end, so
    // it has to be refused while reading.
    MovieBytes::AppendTag(body, Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 4}));
    MovieBytes::AppendTag(body, Tag::ShowFrame, {});
    MovieBytes::AppendTag(body, Tag::End, {});
    MovieBytes m;
    m.Tag(Tag::DefineSprite, body).ShowFrame().End();
    cases.push_back(
        {"sprite placing itself", m.Build(), {"PlaceObject2", "in sprite 4", "places itself"}});
  }
  {
    Bytes body = U16Bytes(4);
    const Bytes count = U16Bytes(1);
    body.insert(body.end(), count.begin(), count.end());
    MovieBytes::AppendTag(body, Tag::ShowFrame, {});  // no End tag
    MovieBytes m;
    m.Tag(Tag::DefineSprite, body).ShowFrame().End();
    cases.push_back({"sprite without End", m.Build(), {"DefineSprite", "End"}});
  }
  {
    Bytes b = MovieBytes().Build();
    b[0] = 'C';
    // The eight header bytes stay valid, so the fault is met by the decompressor. A zlib stream
    // names its method in the low four bits of its first byte, and 0xA is not deflate's 8.
    for (size_t i = 8; i < b.size(); ++i) b[i] = 0x5A;
    cases.push_back({"corrupt compressed body", b, {"byte offset", "corrupt"}});
  }
  {
    MovieBytes m;
    m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 10, 10))
        .Tag(Tag::DefineShape, RectShape(1, 0, 0, 20, 20));
    m.ShowFrame().End();
    cases.push_back({"character defined twice", m.Build(), {"DefineShape", "defined twice"}});
  }
  {
    Bytes bits = U16Bytes(5);
    // The bytes 0 to 19 contain no 0xFF, so the data has no JPEG marker anywhere.
    for (int i = 0; i < 20; ++i) bits.push_back(static_cast<uint8_t>(i));
    MovieBytes m;
    m.Tag(Tag::DefineBits, bits).ShowFrame().End();
    cases.push_back({"unreadable image", m.Build(), {"DefineBits", "JPEG"}});
  }
  return cases;
}

TEST(Reader, MalformedMoviesAreRefusedWithTagAndOffset) {
  for (const BadMovie& c : BadMovies()) {
    SCOPED_TRACE(c.name);
    try {
      (void)ReadMovie(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const MovieError& e) {
      const std::string what = e.what();
      for (const std::string& part : c.expected)
        EXPECT_NE(what.find(part), std::string::npos) << what;
    }
  }
}

TEST(Reader, EveryTruncationOfAGoodMovieFailsCleanly) {
  // Cutting a valid movie anywhere gives either an error or a shorter movie, never a crash.
  MovieBytes m(2);
  m.Tag(Tag::DefineFont, FontBody(1, 2)).Tag(Tag::DefineShape, RectShape(2, 0, 0, 100, 100));
  m.Tag(Tag::DefineMorphShape, MorphBody(3, true, false));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2}));
  m.Tag(Tag::DoAction, Script().Push("a").Op(ActionCode::Pop).Done()).ShowFrame().ShowFrame().End();
  const Bytes whole = m.Build();
  int errors = 0;
  for (size_t n = 0; n < whole.size(); ++n) {
    Bytes cut(whole.begin(), whole.begin() + static_cast<long>(n));
    try {
      (void)ReadMovie(cut);
    } catch (const MovieError&) {
      ++errors;
    }
  }
  // Some cuts may still read as a shorter movie, so not every length has to fail. The lower bound
  // catches a reader that quietly accepts most truncated files, and an exception of another type
  // would escape the handler and fail the test.
  EXPECT_GT(errors, static_cast<int>(whole.size()) / 2);
}

}  // namespace
}  // namespace ws::player::test

namespace ws::player::test {
namespace {

// Damaged copies of a movie that uses every kind of tag: each is refused with MovieError or
// plays; nothing else may happen (the sanitizer build watches the memory).
TEST(Reader, DamagedMoviesAreRefusedOrPlayed) {
  MovieBytes m(3);
  m.Tag(Tag::DefineFont, FontBody(1, 2)).Tag(Tag::DefineShape, RectShape(2, 0, 0, 100, 100));
  m.Tag(Tag::DefineMorphShape, MorphBody(3, true, false));
  Bytes sprite = U16Bytes(4);
  const Bytes two = U16Bytes(2);
  sprite.insert(sprite.end(), two.begin(), two.end());
  MovieBytes::AppendTag(sprite, Tag::PlaceObject2,
                        PlaceObject2({.depth = 1, .character = 2, .name = "s"}));
  MovieBytes::AppendTag(sprite, Tag::ShowFrame, {});
  MovieBytes::AppendTag(sprite, Tag::PlaceObject2,
                        PlaceObject2({.depth = 2, .character = 3, .ratio = 100}));
  MovieBytes::AppendTag(sprite, Tag::ShowFrame, {});
  MovieBytes::AppendTag(sprite, Tag::End, {});
  m.Tag(Tag::DefineSprite, sprite);
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 4, .name = "a"}));
  Script s;
  // SetProperty uses up the first three values. GetProperty then takes "a" and "8" and leaves its
  // result above "FSCommand:x", so GetURL2 finds that result as its target and the string below it
  // as its URL.
  s.Push("a")
      .Push("10")
      .Push("45")
      .Op(ActionCode::SetProperty)
      .Push("FSCommand:x")
      .Push("a")
      .Push("8")
      .Op(ActionCode::GetProperty)
      .With(ActionCode::GetURL2, {0});
  m.Tag(Tag::DoAction, s.Done()).ShowFrame().ShowFrame();
  m.Tag(Tag::RemoveObject2, RemoveObject2(1)).ShowFrame().End();
  const Bytes good = m.Build();
  uint64_t state = 12345;
  auto next = [&] {
    // A linear congruential generator with a fixed start, so every run damages the same bytes and
    // a failure can be repeated. The unsigned product wraps by design. The low bits of such a
    // generator repeat quickly, so only the upper 31 are used.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  };
  int refused = 0, played = 0;
  std::set<std::string> reasons;  // the refusals, without their places
  for (int round = 0; round < 400; ++round) {
    Bytes bad = good;
    const int flips = 1 + static_cast<int>(next() % 4);
    for (int i = 0; i < flips; ++i) {
      // The first eight bytes are spared, so the signature, version and length stay good and the
      // damage reaches the tags instead of ending at the first check.
      const size_t at = 8 + next() % (bad.size() - 8);
      bad[at] = static_cast<uint8_t>(next());
    }
    try {
      Settings settings;
      settings.play = true;
      settings.on_diagnostic = [](const std::string&) {};
      auto player = Player::Create(bad, settings, nullptr);
      for (int t = 0; t < 4; ++t) player->Tick();
      player->GotoFrame("a", 1);
      (void)player->Inspect();
      auto painter = MakePainter(Quality::High);
      Canvas canvas(64, 48);
      player->SetViewSize(64, 48);
      std::vector<IntRect> dirty;
      player->Render(canvas.fb, *painter, dirty);
      EXPECT_EQ(dirty.size(), 1u);  // the first render draws the whole view
      ++played;
    } catch (const MovieError& e) {
      // A refusal names where: "... at byte offset N" or "(tag at byte N)".
      const std::string what = e.what();
      EXPECT_NE(what.find("at byte"), std::string::npos) << what;
      std::string reason;  // the problem, numbers left out
      // The text after the last colon and space is the problem itself. Without one, npos + 2 wraps
      // round to 1 and substr merely drops the first character instead of throwing. Leaving out
      // the digits makes one check that fails with different numbers count as one reason.
      for (const char c : what.substr(what.rfind(": ") + 2))
        if (!std::isdigit(static_cast<unsigned char>(c))) reason.push_back(c);
      reasons.insert(reason);
      ++refused;
    }
  }
  // Both outcomes occur, and the refusals are of several kinds, not one check that catches
  // everything.
  EXPECT_GT(refused, 0);
  EXPECT_GT(played, 0);
  EXPECT_GE(reasons.size(), 4u) << refused << " refusals";
}

}  // namespace
}  // namespace ws::player::test
