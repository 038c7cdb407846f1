// Writes the fuzzers' seed corpus: small movies of every kind of tag and script (and the cost
// cases), stored window descriptions that carry some of them, and command lines of the hack.
//   ws_fuzz_seeds DIR   (writes DIR/movie, DIR/form, DIR/hack_args)
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "authoring/form/form_writer.h"
#include "testing/extreme_movies.h"
#include "testing/jpeg_bytes.h"
#include "testing/swf_bytes.h"
#include "tools/cost_cases.h"

namespace {

using namespace ws::player::test;
using A = ws::player::format::ActionCode;
using T = ws::player::format::Tag;

// Ends the program with status 1 at the first failure. The result of fclose counts too, because
// buffered bytes may be written out only there.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "ws_fuzz_seeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Puts the id and the frame count, two bytes each, before the tags. These go in as they are, so
// the caller has to finish them with their own End tag.
Bytes SpriteBody(uint16_t id, uint16_t frames, const Bytes& tags) {
  Bytes b = U16Bytes(id);
  const Bytes f = U16Bytes(frames);
  b.insert(b.end(), f.begin(), f.end());
  b.insert(b.end(), tags.begin(), tags.end());
  return b;
}

// Scripts of every kind on a three-frame main timeline with a labelled two-frame clip.
Bytes Scripts() {
  MovieBytes m(3);
  m.Tag(T::DefineShape, RectShape(1, 0, 0, 400, 300));
  Bytes sprite;
  MovieBytes::AppendTag(sprite, T::PlaceObject2, PlaceObject2({.depth = 1, .character = 1}));
  MovieBytes::AppendTag(sprite, T::FrameLabel, Script::Cstr("start"));
  MovieBytes::AppendTag(sprite, T::ShowFrame, {});
  // This comes after the clip's first ShowFrame, so it belongs to the second frame: the clip plays
  // on once and then stops there.
  MovieBytes::AppendTag(sprite, T::DoAction, Script().Op(A::Stop).Done());
  MovieBytes::AppendTag(sprite, T::ShowFrame, {});
  MovieBytes::AppendTag(sprite, T::End, {});
  m.Tag(T::DefineSprite, SpriteBody(2, 2, sprite));
  m.Tag(T::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .name = "clip"}));
  Script s;
  s.Push("n").Push("3").Op(A::SetVariable);
  s.Push("clip").Push("copy").Push("2").Op(A::CloneSprite);
  s.Push("copy").Push("0").Push("120").Op(A::SetProperty);
  // The URL stays on the stack while GetProperty takes the two values above it; the property it
  // leaves there becomes the second operand of GetURL2.
  s.Push("FSCommand:r").Push("clip").Push("8").Op(A::GetProperty).GetURL2();
  s.Push("abc").Push("2").Push("1").Op(A::StringExtract).Op(A::StringLength).Op(A::Pop);
  s.Push("n").Op(A::GetVariable).Push("2").Op(A::Multiply).Op(A::Trace);
  s.SetTarget("clip").GoToLabel("start").SetTarget("");
  s.Push("clip:start").With(A::Call, {});
  s.Push("copy").Op(A::RemoveSprite);
  s.GetURL("FSCommand:fullscreen", "true");
  m.Tag(T::DoAction, s.Done()).ShowFrame();
  m.Tag(T::DoAction, Script().GotoFrame(0).Done()).ShowFrame();
  m.Tag(T::RemoveObject2, RemoveObject2(1)).ShowFrame().End();
  return m.Build();
}

// A button whose hit area is a square and whose actions send a command.
Bytes ButtonMovie() {
  MovieBytes m(1);
  m.Tag(T::DefineShape, RectShape(1, -400, -400, 800, 800));
  BitWriter b;
  b.U16(2);
  b.Byte(0);
  b.U16(0);
  b.Byte(ws::player::format::kButtonHitTest | ws::player::format::kButtonUp);
  b.U16(1);
  b.U16(1);
  WriteMatrix(b, Mx{});
  WriteCx(b, Cx{});
  b.Byte(0);
  const size_t first = b.bytes().size();
  b.U16(0);
  b.U16(ws::player::format::kIdleToOverUp | ws::player::format::kOverUpToOverDown);
  b.Append(Script().GetURL("FSCommand:Quit", "").Done());
  // The offset counts from its own field at byte 3, after the id and a flag byte: actions that
  // start at byte 20 would give 17. It is known only once the records are written, so a zero keeps
  // its place until here. The low byte goes first.
  const auto off = static_cast<uint16_t>(first - 3);
  b.bytes()[3] = static_cast<uint8_t>(off & 0xFF);
  b.bytes()[4] = static_cast<uint8_t>(off >> 8);
  m.Tag(T::DefineButton2, b.bytes());
  const Mx at{8, 0, 0, 6, 3200, 2400};
  m.Tag(T::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .matrix = &at}));
  return m.ShowFrame().End().Build();
}

// A font of two glyphs, its codes, a text and a morph at two ratios.
Bytes TextAndMorph() {
  MovieBytes m(2);
  BitWriter font;
  font.U16(1);
  std::vector<Bytes> glyphs;
  for (int i = 0; i < 2; ++i) {
    ShapeRecords g(1, 0);
    g.Style(0, -700, 1, -1, -1).Line(500, 0).Curve(100, 350, -100, 350).Line(-500, 0).Line(0, -700);
    glyphs.push_back(g.End());
  }
  // Offsets count from the start of this table, whose two entries take 4 bytes. The second glyph
  // follows the first: after one of 20 bytes it would be at 24.
  font.U16(4);
  font.U16(static_cast<uint16_t>(4 + glyphs[0].size()));
  for (const Bytes& g : glyphs) font.Append(g);
  m.Tag(T::DefineFont, font.bytes());
  BitWriter info;
  info.U16(1);
  info.Byte(3);
  for (char c : std::string("Dig")) info.Byte(static_cast<uint8_t>(c));
  info.Byte(0);
  info.Byte('7');
  info.Byte('1');
  m.Tag(T::DefineFontInfo, info.bytes());
  BitWriter text;
  text.U16(2);
  WriteRect(text, 0, 2000, -800, 0);
  WriteMatrix(text, Mx{});
  // The widths in bits of a glyph index and an advance, which the entries below have to keep to: 1
  // bit tells glyphs 0 and 1 apart, and 11 signed bits reach 1023, enough for 600.
  text.Byte(1);
  text.Byte(11);
  text.Byte(0x8F);
  text.U16(1);
  text.Byte(10), text.Byte(20), text.Byte(30);
  text.U16(100);
  text.U16(800);
  text.U16(480);
  text.Byte(2);
  text.U(0, 1), text.S(600, 11), text.U(1, 1), text.S(600, 11);
  text.Align();
  text.Byte(0);
  m.Tag(T::DefineText, text.bytes());
  m.Tag(T::PlaceObject2, PlaceObject2({.depth = 1, .character = 2}));
  BitWriter morph;
  morph.U16(3);
  WriteRect(morph, 0, 1000, 0, 400);
  WriteRect(morph, 0, 1000, 0, 900);
  BitWriter styles;
  styles.Byte(1);
  styles.Byte(0x00);
  for (int v : {255, 0, 0, 255, 0, 0, 255, 128}) styles.Byte(static_cast<uint8_t>(v));
  styles.Byte(1);
  styles.U16(20), styles.U16(60);
  for (int v : {0, 0, 0, 255, 9, 9, 9, 255}) styles.Byte(static_cast<uint8_t>(v));
  ShapeRecords start(1, 1);
  start.Style(0, 0, -1, 1, 1).Line(1000, 0).Line(0, 400).Line(-1000, 0).Line(0, -400);
  ShapeRecords end(0, 0);
  // Edges are taken in pairs with those of the start shape, so both need four, and the third turns
  // from a straight line into a curve. Its control point lies at 400 + 500 = 900, the largest y of
  // the end bounds above.
  end.Style(0, 0, -1, -1, -1).Line(1000, 0).Line(0, 400).Curve(-500, 500, -500, -500).Line(0, -400);
  const Bytes sb = start.End(), eb = end.End();
  // Counts from just after this field to the end shape's edges, so over the styles (10 bytes for
  // the fill, 13 for the line) and the start shape.
  morph.U32(static_cast<uint32_t>(styles.bytes().size() + sb.size()));
  morph.Append(styles.bytes());
  morph.Append(sb);
  morph.Append(eb);
  m.Tag(T::DefineMorphShape, morph.bytes());
  m.Tag(T::PlaceObject2, PlaceObject2({.depth = 2, .character = 3, .ratio = 0}));
  m.ShowFrame();
  // Changes what is already at depth 2, so no character is named. The ratio runs to 65535: 40000
  // is about 61% of the way, which makes the line about 44 wide, between 20 and 60.
  m.Tag(T::PlaceObject2, PlaceObject2({.depth = 2, .move = true, .ratio = 40000}));
  return m.ShowFrame().End().Build();
}

// Two JPEGs, one with the shared tables and one with its own, and a shape filled with each.
Bytes Images() {
  const JpegPair shared = EncodeJpeg(24, 16, 200, 40, 60);
  MovieBytes m(1);
  m.Tag(T::JPEGTables, shared.tables);
  Bytes bits = U16Bytes(1);
  bits.insert(bits.end(), shared.image.begin(), shared.image.end());
  m.Tag(T::DefineBits, bits);
  Bytes own = U16Bytes(2);
  own.insert(own.end(), shared.tables.begin(), shared.tables.end() - 2);  // without its end
  own.insert(own.end(), shared.image.begin() + 2, shared.image.end());    // without its start
  m.Tag(T::DefineBitsJPEG2, own);
  BitWriter t;
  t.U16(3);
  WriteRect(t, 0, 2000, 0, 2000);
  t.Byte(2);
  for (const uint16_t id : {uint16_t{1}, uint16_t{2}}) {
    t.Byte(id == 1 ? 0x40 : 0x43);
    t.U16(id);
    // One image pixel becomes 20 units, so a 1000-unit square spans 50 pixels, more than the image
    // has either way: the fill also has to deal with what lies past its edge.
    WriteMatrix(t, Mx{20, 0, 0, 20, 0, 0});
  }
  t.Byte(0);
  ShapeRecords s(2, 0);
  s.Style(0, 0, -1, 1, -1).Line(1000, 0).Line(0, 1000).Line(-1000, 0).Line(0, -1000);
  s.Style(1000, 1000, -1, 2, -1).Line(1000, 0).Line(0, 1000).Line(-1000, 0).Line(0, -1000);
  t.Append(s.End());
  m.Tag(T::DefineShape2, t.bytes());
  m.Tag(T::PlaceObject2, PlaceObject2({.depth = 1, .character = 3}));
  const Mx at{0.5, 0, 0, 0.5, 4000, 100};
  m.Tag(T::PlaceObject2, PlaceObject2({.depth = 2, .character = 1, .matrix = &at}));
  return m.ShowFrame().End().Build();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: ws_fuzz_seeds DIR\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  // DIR itself comes first, as the parent of the others. The results are not looked at: a folder
  // may exist already, and a missing one shows when Write cannot open its file.
  for (const char* sub : {"", "/movie", "/form", "/hack_args"}) mkdir((dir + sub).c_str(), 0755);
  const std::vector<std::pair<std::string, Bytes>> movies = {{"scripts", Scripts()},
                                                             {"button", ButtonMovie()},
                                                             {"text_morph", TextAndMorph()},
                                                             {"images", Images()}};
  for (const auto& [name, bytes] : movies) Write(dir + "/movie/" + name + ".swf", bytes);
  for (const ws::costs::CostCase& c : ws::costs::CostCases())
    Write(dir + "/movie/cost_" + c.name + ".swf", c.make());
  for (const ws::player::test::ExtremeMovie& e : ws::player::test::ExtremeMovies())
    Write(dir + "/movie/" + e.name + ".swf", e.make());
  for (const auto& [name, bytes] : movies)
    Write(dir + "/form/" + name + ".bin", ws::authoring::form::WriteFormDescription(bytes));
  // Lengths are given because a string made from the pointer alone would end at the first zero
  // byte: the first text is 1 + 5 = 6 long. Two literals are split after their last \0, since
  // digits right behind it would be read as part of the escape: \0 and 12 would become the single
  // character \012. The number 44040199 is 0x2a00007 in decimal.
  const std::vector<std::string> args = {
      std::string("\0-root", 6),
      std::string("0x2a00007\0-root", 15),
      std::string("\0-window-id\0"
                  "0x2a00007",
                  21),
      std::string("\0--window-id=44040199\0-fps", 26),
      std::string("\0-install\0-visual\0default\0--window-id\0"
                  "12",
                  40),
  };
  for (size_t i = 0; i < args.size(); ++i)
    Write(dir + "/hack_args/args" + std::to_string(i), Bytes(args[i].begin(), args[i].end()));
  return 0;
}
