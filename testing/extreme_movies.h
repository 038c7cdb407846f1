// Movies whose numbers sit at the ends of what the format and the scripts can hold: script
// values of 1e300, infinities, NaN and integers just past 32 bits given to every property,
// go-to, clone, drag, string and arithmetic action; matrices and colour transforms at the
// largest and the smallest their fields encode; the largest stage and frame rates of 0 and
// 255.99. Each plays without a refusal; what matters is that nothing in the engine converts
// such a number into something it cannot hold. The sanitizer build of watchsaver-tool renders
// each of them (tests/tools/hostile_movies_test.sh).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "testing/swf_bytes.h"

namespace ws::player::test {

struct ExtremeMovie {
  std::string name;  // usable as a file name
  std::string what;
  std::function<Bytes()> make;
};

namespace extreme {

// Each value pushed as a script would push it: from a string (a double), from a float, or made
// by arithmetic (infinity times zero is NaN).
inline std::vector<Script> Values() {
  std::vector<Script> v;
  for (const char* s : {"1e300", "-1e300", "1e999", "-1e999", "2147483648", "-2147483649",
                        "4294967296", "9.2233720368547758e18", "1e-300", "-0", "abc", ""})
    v.push_back(Script().Push(s));
  v.push_back(Script().PushNum(3.4e38f));
  v.push_back(Script().PushNum(-3.4e38f));
  v.push_back(Script().Push("1e999").Push("0").Op(ActionCode::Multiply));  // NaN
  return v;
}

constexpr int kProperties = 22;  // the property indices there are, and a few past them

inline std::string SpriteOfProperty(int prop) {
  std::string name(1, 'p');
  name += std::to_string(prop);
  return name;
}

// Every action of the script machine that takes a number, each given `v`: property k of the
// sprite "pk" only, so that each is drawn with that one property at the extreme; the rest on
// the sprite "s".
inline Script EveryUse(const Script& v) {
  Script s;
  for (int prop = 0; prop < kProperties; ++prop) {
    const std::string sprite = SpriteOfProperty(prop);
    s.Push(sprite).Push(std::to_string(prop)).Append(v).Op(ActionCode::SetProperty);
    s.Push(sprite).Push(std::to_string(prop)).Op(ActionCode::GetProperty).Op(ActionCode::Pop);
  }
  // The value as a property's index, read and written.
  s.Push("s").Append(v).Push("50").Op(ActionCode::SetProperty);
  s.Push("s").Append(v).Op(ActionCode::GetProperty).Op(ActionCode::Pop);
  // Strings: the value as index and as count, both at once, and as a character code.
  for (const ActionCode extract : {ActionCode::StringExtract, ActionCode::MBStringExtract}) {
    s.Push("hello").Append(v).Push("2").Op(extract).Op(ActionCode::Pop);
    s.Push("hello").Push("1").Append(v).Op(extract).Op(ActionCode::Pop);
    s.Push("hello").Append(v).Append(v).Op(extract).Op(ActionCode::Pop);
  }
  for (const ActionCode one :
       {ActionCode::AsciiToChar, ActionCode::MBAsciiToChar, ActionCode::ToInteger,
        ActionCode::RandomNumber, ActionCode::Not, ActionCode::StringLength,
        ActionCode::MBStringLength, ActionCode::CharToAscii, ActionCode::MBCharToAscii})
    s.Append(v).Op(one).Op(ActionCode::Pop);
  for (const ActionCode two : {ActionCode::Add, ActionCode::Subtract, ActionCode::Multiply,
                               ActionCode::Divide, ActionCode::Equals, ActionCode::Less,
                               ActionCode::And, ActionCode::Or, ActionCode::StringAdd}) {
    s.Append(v).Append(v).Op(two).Op(ActionCode::Pop);
    s.Append(v).Push("0").Op(two).Op(ActionCode::Pop);
    s.Push("0").Append(v).Op(two).Op(ActionCode::Pop);
  }
  // A copy at that depth, and gone again; a second one that stays for the next frame.
  s.Push("s").Push("c").Append(v).Op(ActionCode::CloneSprite);
  s.Push("c").Op(ActionCode::RemoveSprite);
  s.Push("s").Push("d").Append(v).Op(ActionCode::CloneSprite);
  // The sprite's playhead sent there, by number and by "path:frame".
  s.SetTarget("s").Append(v).With(ActionCode::GotoFrame2, {0}).SetTarget("");
  s.Push("s:").Append(v).Op(ActionCode::StringAdd).With(ActionCode::GotoFrame2, {1});
  s.Append(v).With(ActionCode::WaitForFrame2, {0});
  s.SetTarget("s").Append(v).With(ActionCode::Call, {}).SetTarget("");
  // Dragged with the value as its lock and every constraint.
  s.Append(v).Append(v).Push("0").Append(v).Push("1").Append(v).Push("s");
  s.Op(ActionCode::StartDrag);
  // A variable of that value, read back as a number.
  s.Push("x").Append(v).Op(ActionCode::SetVariable);
  s.Push("x").Op(ActionCode::GetVariable).Push("1").Op(ActionCode::Add).Op(ActionCode::Pop);
  return s;
}

// A sprite of two frames holding a small square: what the scripts turn, scale and move.
inline Bytes SquareSprite(uint16_t id, uint16_t shape) {
  Bytes tags;
  MovieBytes::AppendTag(tags, Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = shape}));
  MovieBytes::AppendTag(tags, Tag::ShowFrame, {});
  MovieBytes::AppendTag(tags, Tag::ShowFrame, {});
  MovieBytes::AppendTag(tags, Tag::End, {});
  Bytes body = U16Bytes(id);
  const Bytes frames = U16Bytes(2);
  body.insert(body.end(), frames.begin(), frames.end());
  body.insert(body.end(), tags.begin(), tags.end());
  return body;
}

// One frame per value: the frame's script gives the value to every use, then the frame draws.
inline Bytes ScriptValues() {
  const std::vector<Script> values = Values();
  MovieBytes m(static_cast<uint16_t>(values.size()));
  m.Tag(Tag::DefineShape, RectShape(1, 0, 0, 400, 400, 40, 90, 200))
      .Tag(Tag::DefineSprite, SquareSprite(2, 1));
  m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = 1, .character = 2, .name = "s"}));
  std::vector<std::string> names;
  for (int prop = 0; prop < kProperties; ++prop) {
    names.push_back(SpriteOfProperty(prop));
    const Mx at{1, 0, 0, 1, 500 * (prop % 11), 4000 * (prop / 11) + 500};
    m.Tag(Tag::PlaceObject2, PlaceObject2({.depth = static_cast<uint16_t>(prop + 2),
                                           .character = 2,
                                           .matrix = &at,
                                           .name = names.back().c_str()}));
  }
  for (const Script& v : values) m.Tag(Tag::DoAction, EveryUse(v).Done()).ShowFrame();
  return m.End().Build();
}

// A DefineShape body: a 400-twip square filled with `fill` (a fill style's bytes) and outlined
// by a line of width `line_width`.
inline Bytes StyledSquare(uint16_t id, const Bytes& fill, uint16_t line_width) {
  BitWriter t;
  t.U16(id);
  WriteRect(t, -400, 800, -400, 800);
  t.Byte(1);
  t.Append(fill);
  t.Byte(1);
  t.U16(line_width);
  t.Byte(10), t.Byte(10), t.Byte(10);
  ShapeRecords s(1, 1);
  s.Style(0, 0, -1, 1, 1).Line(400, 0).Line(0, 400).Curve(-200, 200, -200, -200).Line(0, -400);
  t.Append(s.End());
  return t.bytes();
}

inline Bytes GradientFill(const Mx& m) {
  BitWriter t;
  t.Byte(0x10);  // linear gradient
  WriteMatrix(t, m);
  t.Byte(2);
  for (const int v : {0, 255, 0, 0, 255, 0, 0, 255}) t.Byte(static_cast<uint8_t>(v));
  return t.bytes();
}

inline Bytes SolidFill() {
  return {0x00, 200, 30, 30};
}

// Shapes placed with the largest and smallest matrices the fields hold, gradient fills with
// such matrices of their own, the widest line, colour transforms at the ends of their range,
// on a frame that moves each of them to the next matrix.
inline Bytes Geometry() {
  const Mx matrices[] = {
      {16383.99, 0, 0, 16383.99, 0, 0},
      {-16383.99, 16383.99, -16383.99, 16383.99, 1073741823, -1073741823},
      {1.0 / 65536, 0, 0, 1.0 / 65536, 1000, 1000},
      {0, 0, 0, 0, 1000, 1000},  // everything on one point
      {1, 16383.99, 0, 1, -1073741823, 1073741823},
      {16383.99, 0, 0, 1.0 / 65536, 100, 100},
  };
  // The terms' width is four bits: fifteen-bit terms at most.
  const Cx transforms[] = {{16383, 16383, 16383, 16383, 16383, 16383, 16383, 16383},
                           {-16384, -16384, -16384, -16384, -16384, -16384, -16384, -16384},
                           {16383, -16384, 0, 16383, -16384, 16383, 0, -16384}};
  constexpr int kFrames = 6;
  MovieBytes m(kFrames, 1073741823, 1073741823);  // the largest stage the header holds
  m.Tag(Tag::DefineShape, StyledSquare(1, SolidFill(), 65535));
  uint16_t id = 2;
  for (const Mx& g : matrices) m.Tag(Tag::DefineShape, StyledSquare(id++, GradientFill(g), 1));
  for (int f = 0; f < kFrames; ++f) {
    for (uint16_t d = 1; d < id; ++d) {
      const Mx& mx = matrices[(d + f) % std::size(matrices)];
      const Cx& cx = transforms[(d + f) % std::size(transforms)];
      const bool first = f == 0;
      m.Tag(
          Tag::PlaceObject2,
          PlaceObject2(
              {.depth = d, .character = first ? d : -1, .move = !first, .matrix = &mx, .cx = &cx}));
    }
    m.ShowFrame();
  }
  return m.End().Build();
}

// The script values' movie at a frame rate of `rate` (8.8 fixed point in the header).
inline Bytes AtRate(uint16_t rate) {
  Bytes movie = ScriptValues();
  // The rate follows the stage's rectangle, whose first five bits give its fields' width.
  const int bits = movie[8] >> 3;
  const size_t at = 8 + (5 + 4 * static_cast<size_t>(bits) + 7) / 8;
  movie[at] = static_cast<uint8_t>(rate & 0xFF);
  movie[at + 1] = static_cast<uint8_t>(rate >> 8);
  return movie;
}

}  // namespace extreme

inline const std::vector<ExtremeMovie>& ExtremeMovies() {
  static const std::vector<ExtremeMovie> movies = {
      {"extreme_script_values", "1e300, infinities, NaN and 2^31 given to every use of a number",
       extreme::ScriptValues},
      {"extreme_geometry",
       "the largest stage, matrices, lines and colour transforms the fields hold",
       extreme::Geometry},
      {"extreme_rate_zero", "the script values at a frame rate of 0",
       [] { return extreme::AtRate(0); }},
      {"extreme_rate_most", "the script values at a frame rate of 255.99",
       [] { return extreme::AtRate(0xFFFF); }},
  };
  return movies;
}

}  // namespace ws::player::test
