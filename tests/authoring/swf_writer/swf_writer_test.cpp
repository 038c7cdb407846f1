// Encodings of the movie writer against bytes worked out by hand.
#include "authoring/swf_writer/swf_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/authoring/swf_test_reader.h"

namespace ws::authoring::swf {
namespace {

// "0110 1..." -> bytes, spaces ignored, the last byte padded with zero bits.
Bytes FromBits(const std::string& bits) {
  Bytes out;
  int used = 0;
  for (char c : bits) {
    if (c == ' ') continue;
    // A byte is begun only when a bit needs it, so eight bits give one byte and no empty second
    // one.
    if (used == 0) out.push_back(0);
    // Fills from the top bit down: "011" gives 0x60. Any character but '1' and the space counts as
    // a zero bit.
    if (c == '1') out.back() = static_cast<uint8_t>(out.back() | (0x80 >> used));
    used = (used + 1) % 8;
  }
  return out;
}

// A signed count includes the sign bit, so 1 is 01 and takes two bits, while -1 is a lone 1. The
// cases sit at the edges: 255 and -256 both just fit in 9 bits, and 65536 takes 17 bits plus the
// sign. Zero takes no bits at all.
TEST(BitCounts, SignedAndUnsigned) {
  struct Case {
    int32_t v;
    int sbits;
  } cases[] = {{0, 0},   {1, 2},    {-1, 1},     {2, 3},      {-2, 2},
               {255, 9}, {-256, 9}, {12800, 15}, {65536, 18}, {-30257, 16}};
  for (const auto& c : cases) EXPECT_EQ(SignedBitCount(c.v), c.sbits) << c.v;
  EXPECT_EQ(UnsignedBitCount(0), 0);
  EXPECT_EQ(UnsignedBitCount(1), 1);
  // 93 is 1011101, seven bits with no room for a sign.
  EXPECT_EQ(UnsignedBitCount(93), 7);
}

TEST(Records, RectMatrixColorTransform) {
  // A rectangle is a 5-bit width followed by four fields of that width, enough for the widest
  // value. For 12800 that is 15 bits, so 5 + 4 * 15 = 65 bits fill nine bytes. In the last case 2
  // needs three bits, and -1 is therefore written as 111.
  struct RectCase {
    Rect r;
    Bytes bytes;
  } rects[] = {
      {{0, 12800, 0, 9600}, {0x78, 0x00, 0x06, 0x40, 0x00, 0x00, 0x12, 0xC0, 0x00}},
      {{0, 0, 0, 0}, {0x00}},
      {{-1, 1, -2, 2}, FromBits("00011 111 001 110 010")},
  };
  for (const auto& c : rects) EXPECT_EQ(EncodeRect(c.r), c.bytes) << c.r.xmax;

  // The scale and skew parts are each left out, but for a zero flag, when they hold the identity.
  // The translation keeps its 5-bit width even when that is 0, so the identity is seven zero bits,
  // padded to one byte. Scale 0.5 is 32768 in 16.16 fixed point and needs 17 bits; scale 8 is 2 to
  // the 19th and needs 21.
  struct MatrixCase {
    const char* what;
    Matrix m;
    Bytes bytes;
  } matrices[] = {
      {"identity", Matrix{}, {0x00}},
      {"translate 3,-2", Matrix::Translate(3, -2), FromBits("0 0 00011 011 110")},
      {"scale 0.5", Matrix::Scale(32768, 32768), {0xC5, 0x00, 0x00, 0x80, 0x00, 0x00}},
      {"skew only", Matrix{65536, 1, -1, 65536, 0, 0}, FromBits("0 1 00010 01 11 00000")},
      {"scale 8,6 at 3200,2400", Matrix::Scale(8 * 65536, 6 * 65536, 3200, 2400),
       FromBits("1 10101 010000000000000000000 001100000000000000000 "
                "0 01101 0110010000000 0100101100000")},
  };
  for (const auto& c : matrices) EXPECT_EQ(EncodeMatrix(c.m), c.bytes) << c.what;

  // Multipliers count in 256ths, so 102 is about 0.4: the colour goes to black and the alpha to
  // two fifths. The widest term, 102, sets the field width to 8 bits.
  ColorTransform shadow;
  shadow.mr = shadow.mg = shadow.mb = 0;
  shadow.ma = 102;
  // Colours multiplied by 0 with 255 added come out white, whatever they were. Both groups are
  // needed here and share one width, the 10 bits that 256 takes with its sign.
  ColorTransform fade = shadow;
  fade.ma = 256;
  fade.ar = fade.ag = fade.ab = 255;
  // Without alpha three terms are written, and green and blue are spelled out as 256 because the
  // multiply group is stored whole or not at all.
  ColorTransform half_red;
  half_red.mr = 128;
  struct CxCase {
    const char* what;
    ColorTransform cx;
    bool alpha;
    Bytes bytes;
  } cxs[] = {
      {"identity", ColorTransform{}, true, FromBits("0 0 0000")},
      {"shadow", shadow, true, FromBits("0 1 1000 00000000 00000000 00000000 01100110")},
      {"fade", fade, true,
       FromBits("1 1 1010 0000000000 0000000000 0000000000 0100000000 "
                "0011111111 0011111111 0011111111 0000000000")},
      {"half red, no alpha", half_red, false,
       FromBits("0 1 1010 0010000000 0100000000 0100000000")},
  };
  for (const auto& c : cxs)
    EXPECT_EQ(c.alpha ? EncodeColorTransformAlpha(c.cx) : EncodeColorTransform(c.cx), c.bytes)
        << c.what;
  EXPECT_THROW(EncodeColorTransform(shadow), WriteError);  // alpha terms need the alpha form
}

// Follows one shape through the style arrays, the style change and four edges that return to the
// start.
TEST(Shapes, TinySquareWithStyles) {
  Shape s;
  s.fills = {FillStyle::Solid({255, 0, 0, 255})};
  ShapeRecord start = ShapeRecord::Move({0, 0});
  start.has_fill1 = true;
  start.fill1 = 1;
  s.records = {start, ShapeRecord::Line(20, 0), ShapeRecord::Line(0, 20), ShapeRecord::Line(-20, 0),
               ShapeRecord::Line(0, -20)};
  // One fill of type 0 in plain RGB, no line styles, then 0x10: one bit for a fill index and none
  // for a line index.
  Bytes expected = {0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x10};
  const Bytes records = FromBits(
      "000101 00000 1 "      // style change: fill 1, move to 0,0
      "11 0100 0 0 010100 "  // right 20
      "11 0100 0 1 010100 "  // down 20
      "11 0100 0 0 101100 "  // left 20
      "11 0100 0 1 101100 "  // up 20
      "000000");             // end
  // The records start on a fresh byte, since the two 4-bit index widths before them fill one
  // exactly.
  expected.insert(expected.end(), records.begin(), records.end());
  EXPECT_EQ(EncodeShapeWithStyle(s, 1), expected);
  EXPECT_EQ(ShapeBounds(s), (Rect{0, 20, 0, 20}));

  // The same shape as DefineShape3 carries alpha in its colour.
  const Bytes v3 = EncodeShapeWithStyle(s, 3);
  // The alpha byte pushes the rest along by one, so 0x10 is now the eighth byte; the records after
  // it are not compared again.
  EXPECT_EQ(Bytes(v3.begin(), v3.begin() + 8),
            (Bytes{0x01, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x10}));
}

// The 4-bit size field holds the width minus 2, so no edge uses fewer than two bits: the move by 1
// is written 01 with size 0. -400 needs ten bits and gets size 8. Horizontal and vertical lines
// leave out the coordinate that is zero, and a general line gives both at one width.
TEST(Shapes, EdgesUseTheFewestBits) {
  struct Case {
    const char* what;
    ShapeRecord edge;
    const char* bits;
  } cases[] = {
      {"general line", ShapeRecord::Line(3, -1), "11 0001 1 011 111"},
      {"vertical, small", ShapeRecord::Line(0, 1), "11 0000 0 1 01"},
      {"horizontal, negative", ShapeRecord::Line(-400, 0), "11 1000 0 0 1001110000"},
      {"curve", ShapeRecord::Curve(4, 0, 0, -4), "10 0010 0100 0000 0000 1100"},
  };
  for (const auto& c : cases) {
    BitWriter w;
    // The index widths are 0 because no record here changes a style. The six zero bits added to
    // the expectation are the end record.
    WriteShapeRecords(w, {c.edge}, 0, 0);
    EXPECT_EQ(w.bytes(), FromBits(std::string(c.bits) + " 000000")) << c.what;
  }
  BitWriter w;
  // The size field stops at 15, which means 17 bits and reaches 65535; 70000 would need 18.
  EXPECT_THROW(WriteShapeRecords(w, {ShapeRecord::Line(70000, 0)}, 0, 0), WriteError);
  // Six zero bits mean the end of the shape, so a record that sets nothing has no encoding of its
  // own.
  EXPECT_THROW(WriteShapeRecords(w, {ShapeRecord{}}, 0, 0), WriteError);
}

// Action codes from 0x80 up are followed by a 16-bit length, low byte first, which is there even
// when it is zero, as after Call. Encoded adds the closing zero itself. In a push, the first
// payload byte gives the type: 0 for a string, 1 for a float.
TEST(Actions, EncodedRecords) {
  Actions a;
  a.Stop().GetURL("a", "b").PushString("x").PushFloat(1.0f).GotoFrame(3).Call().SetTarget("");
  const Bytes expected = {0x07,                                            // Stop
                          0x83, 0x04, 0x00, 'a',  0,    'b',  0,           // GetURL
                          0x96, 0x03, 0x00, 0x00, 'x',  0,                 // Push string
                          0x96, 0x05, 0x00, 0x01, 0x00, 0x00, 0x80, 0x3F,  // Push 1.0f
                          0x81, 0x02, 0x00, 0x03, 0x00,                    // GotoFrame 3
                          0x9E, 0x00, 0x00,                                // Call
                          0x8B, 0x01, 0x00, 0x00,                          // SetTarget ""
                          0x00};
  EXPECT_EQ(a.Encoded(), expected);

  // Only the encoding is checked; the sequence is not run. Each push stays a record of its own,
  // and the label's length of 8 counts its closing zero.
  Actions rotation;
  rotation.PushString("")
      .PushString("4")
      .GetProperty()
      .PushString("6")
      .Multiply()
      .PushString("6")
      .Subtract()
      .SetProperty()
      .GoToLabel("fade-in")
      .NextFrame();
  const Bytes more = {0x96, 0x02, 0x00, 0x00, 0x00,             // Push ""
                      0x96, 0x03, 0x00, 0x00, '4',  0,          // Push "4"
                      0x22,                                     // GetProperty
                      0x96, 0x03, 0x00, 0x00, '6',  0,   0x0C,  // Push "6", Multiply
                      0x96, 0x03, 0x00, 0x00, '6',  0,   0x0B,  // Push "6", Subtract
                      0x23,                                     // SetProperty
                      0x8C, 0x08, 0x00, 'f',  'a',  'd', 'e',  '-', 'i', 'n', 0, 0x04, 0x00};
  EXPECT_EQ(rotation.Encoded(), more);
  // Strings end at the first zero byte, so one inside the text would cut it short for a reader.
  // The explicit length of 3 is needed to get that byte into the string_view.
  EXPECT_THROW(Actions().PushString(std::string_view("a\0b", 3)), WriteError);
}

TEST(Tags, HeadersPlacementsAndSprites) {
  TagStream t;
  // 62 bytes is the longest body that fits the short header, because 63 in the low six bits
  // announces the long form. The second tag is the first size that needs it.
  t.Tag(12, Bytes(62, 0xAA));
  t.Tag(12, Bytes(63, 0xAA));
  const Bytes& b = t.bytes();
  ASSERT_EQ(b.size(), 2u + 62 + 6 + 63);
  EXPECT_EQ(b[0], 0x3E);  // 12 << 6 | 62
  EXPECT_EQ(b[1], 0x03);
  // The second header starts at 2 + 62 = 64 and takes six bytes: the code word, then the length in
  // 32 bits.
  EXPECT_EQ(Bytes(b.begin() + 64, b.begin() + 70), (Bytes{0x3F, 0x03, 63, 0, 0, 0}));

  // The flag byte 0x26 is made of name 0x20, matrix 0x04 and character 0x02. The matrix takes 13
  // bits and is padded to the two bytes 0x06, 0xF0 before the name starts.
  TagStream p;
  Placement pl;
  pl.depth = 44;
  pl.has_character = true;
  pl.character = 5;
  pl.has_matrix = true;
  pl.matrix = Matrix::Translate(3, -2);
  pl.has_name = true;
  pl.name = "V";
  p.PlaceObject2(pl);
  p.RemoveObject2(14);
  p.ShowFrame();
  p.FrameLabel("t");
  EXPECT_EQ(p.bytes(), (Bytes{0x89, 0x06, 0x26, 44, 0, 5, 0, 0x06, 0xF0, 'V', 0,  // PlaceObject2
                              0x02, 0x07, 14,   0,                                // RemoveObject2
                              0x40, 0x00,                                         // ShowFrame
                              0xC2, 0x0A, 't',  0}));                             // FrameLabel

  // A sprite gets its End tag once, whether or not the control tags end with it.
  TagStream inner;
  inner.ShowFrame();
  // Copied before End is added, so inner stays without one and both forms are tried.
  TagStream ended = inner;
  ended.End();
  for (const TagStream* control : {&inner, &ended}) {
    TagStream s;
    s.DefineSprite(7, 1, *control);
    EXPECT_EQ(s.bytes(), (Bytes{0xC8, 0x09, 7, 0, 1, 0, 0x40, 0x00, 0x00, 0x00}));
  }
}

TEST(Tags, ButtonTextFontAndMovie) {
  TagStream t;
  ButtonRecord hit;
  hit.hit = true;
  hit.character = 11;
  hit.depth = 1;
  ButtonAction quit;
  // The two conditions combine to 0x05 in the first condition byte.
  quit.conditions = cond::kIdleToOverUp | cond::kOverUpToOverDown;
  quit.actions.Stop();
  t.DefineButton2(93, false, {hit}, {quit});
  // The action offset counts from its own field: 2 bytes for the field, 7 for the hit record and 1
  // for the end of the records make 10. An action record that begins with size 0 is the last one.
  EXPECT_EQ(t.bytes(), (Bytes{0x93, 0x08,                             // DefineButton2, 19 bytes
                              93,   0,    0x00,                       // id, not a menu
                              0x0A, 0x00,                             // actions 10 bytes on
                              0x08, 11,   0,    1,    0, 0x00, 0x00,  // hit record, matrix, cxform
                              0x00,                                   // end of records
                              0x00, 0x00, 0x05, 0x00,  // last action record, conditions
                              0x07, 0x00}));

  // The font and its height are set together, yet the height is written after the colour and the y
  // offset. An advance of 280 takes nine bits plus a sign, so the two glyphs use 2 * (1 + 10) = 22
  // bits and fill three bytes.
  TagStream text;
  TextRecord r;
  r.has_font = true;
  r.font = 52;
  r.height = 560;
  r.has_color = true;
  r.color = {0, 0, 0, 255};
  r.has_y = true;
  r.y = 499;
  r.glyphs = {{1, 259}, {1, 280}};
  text.DefineText(60, false, Rect{0, 0, 0, 0}, Matrix{}, {r});
  EXPECT_EQ(text.bytes(), (Bytes{0xD5, 0x02,                    // DefineText, 21 bytes
                                 60,   0,    0x00, 0x00,        // id, empty bounds, identity
                                 1,    10,                      // glyph bits, advance bits
                                 0x8E, 52,   0,    0,    0, 0,  // font, colour, y, height follow
                                 0xF3, 0x01, 0x30, 0x02, 2,     // y 499, height 560, 2 glyphs
                                 0xA0, 0x74, 0x60,              // 1/259, 1/280 in 1 + 10 bits each
                                 0x00}));
  EXPECT_THROW(text.DefineText(61, false, Rect{}, Matrix{}, {TextRecord{}}), WriteError);

  TagStream font;
  ShapeRecord dot = ShapeRecord::Move({0, 0});
  dot.has_fill0 = true;
  dot.fill0 = 1;
  font.DefineFont(52, {{dot, ShapeRecord::Line(1, 1)}});
  // The offset table has one entry per glyph, counted from the start of the table. With a single
  // glyph it is 2, the size of the table itself.
  Bytes glyph_font = {0x89, 0x02, 52, 0, 2, 0,  // DefineFont, 9 bytes; offset table
                      0x10};                    // 1 fill bit, 0 line bits
  const Bytes glyph = FromBits("000011 00000 1  11 0000 1 01 01  000000");
  glyph_font.insert(glyph_font.end(), glyph.begin(), glyph.end());
  EXPECT_EQ(font.bytes(), glyph_font);
  font.DefineFontInfo(52, "Ab", {}, {'0'});
  // The stream still begins with the DefineFont tag, so only the last nine bytes, the new tag with
  // its header, are compared.
  EXPECT_EQ(Bytes(font.bytes().end() - 9, font.bytes().end()),
            (Bytes{0x47, 0x03, 52, 0, 2, 'A', 'b', 0x08, '0'}));

  TagStream tags;
  tags.ShowFrame();
  tags.End();
  MovieHeader h;
  h.stage = {0, 12800, 0, 9600};
  h.frame_count = 1;
  // The length of 25 counts the whole file, header included: 8 bytes up to the stage, 9 for the
  // stage, 4 for rate and frame count and 4 for the two tags. The rate is 8.8 fixed point, so
  // 0x00, 0x19 is 25 frames a second. The version and the rate come from the defaults of
  // MovieHeader.
  EXPECT_EQ(WriteMovie(h, tags),
            (Bytes{'F',  'W',  'S',  4,    25,   0,    0,    0,    0x78, 0x00, 0x06, 0x40, 0x00,
                   0x00, 0x12, 0xC0, 0x00, 0x00, 0x19, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00}));
}

// Reads the tag back with the test reader, since the offset matters by where it leads and not by
// its value alone.
TEST(Tags, MorphShapeOffsetReachesTheEndEdges) {
  MorphShape m;
  m.fills = {{FillStyle::Solid({255, 0, 0, 255}), FillStyle::Solid({255, 0, 0, 255})}};
  ShapeRecord start = ShapeRecord::Move({0, 0});
  start.has_fill1 = true;
  start.fill1 = 1;
  m.start = {start, ShapeRecord::Line(10, 0), ShapeRecord::Line(-10, 0)};
  // The end shape has the same edges 5 lower and names no fill, as styles belong to the start
  // records.
  m.end = {ShapeRecord::Move({0, 5}), ShapeRecord::Line(10, 0), ShapeRecord::Line(-10, 0)};
  TagStream t;
  t.DefineMorphShape(13, m);
  // ReadTags throws when a stream has no End tag.
  t.End();
  const auto tags = swftest::ReadTags(t.bytes(), 0);
  ASSERT_EQ(tags[0].code, tag::kDefineMorphShape);
  const Bytes& body = tags[0].body;
  swftest::Reader r(body.data(), body.size());
  EXPECT_EQ(r.U16(), 13);
  const auto sb = swftest::ReadRect(r);
  const auto eb = swftest::ReadRect(r);
  EXPECT_EQ(sb.xmax, 10);
  // The start shape is a flat line at y = 0 and the end one lies at y = 5, so bounds that were
  // swapped or merged would show here.
  EXPECT_EQ(sb.ymax, 0);
  EXPECT_EQ(eb.ymin, 5);
  const uint32_t offset = r.U32();
  // The offset counts from the byte after its own field, which is where the reader stands once U32
  // has returned.
  const size_t end_edges = r.pos() + offset;
  // Styles: one solid fill with start and end colours, no lines.
  EXPECT_EQ(Bytes(body.begin() + static_cast<long>(r.pos()),
                  body.begin() + static_cast<long>(r.pos()) + 11),
            (Bytes{1, 0x00, 255, 0, 0, 255, 255, 0, 0, 255, 0}));
  // The end edges: no style bits, a move to 0,5 and two edges.
  ASSERT_LT(end_edges, body.size());
  // Comparing up to the end of the body also shows that nothing follows the edges. The length 10
  // needs five bits, hence size 3, with 01010 for 10 and 10110 for -10.
  EXPECT_EQ(Bytes(body.begin() + static_cast<long>(end_edges), body.end()),
            FromBits("0000 0000  000001 00100 0000 0101  11 0011 0 0 01010  11 0011 0 0 10110  "
                     "000000"));
}

}  // namespace
}  // namespace ws::authoring::swf
