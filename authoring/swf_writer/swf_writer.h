// Build-time writer of the vector-movie file format (SWF, version 4 feature set): bit-packed
// records, shapes, morph shapes, fonts, texts, buttons, sprites, placements and SWF 4 actions.
// It is used only to produce the clock movie at build time. It shares no code with the
// engine's reader on purpose, not even the table of tag and action codes: a mistake made the
// same way in both could not then hide behind the round trip that the tests make.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ws::authoring::swf {

// A value that the format cannot hold (a field too narrow, a count too large).
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Bytes = std::vector<uint8_t>;

// Bits needed to hold `v` as an unsigned / two's-complement signed bit field (0 for 0).
int UnsignedBitCount(uint32_t v);
int SignedBitCount(int32_t v);

// MSB-first bit packing into bytes; Align() pads the last byte with zero bits.
class BitWriter {
 public:
  void Unsigned(uint32_t value, int bits);
  void Signed(int32_t value, int bits);
  void Flag(bool b) { Unsigned(b ? 1 : 0, 1); }
  void Align();
  // The packed bytes; Align() first.
  const Bytes& bytes() const { return out_; }

 private:
  Bytes out_;
  int used_ = 0;  // bits used in the last byte, 0..7 (0: no partial byte)
};

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Rect {
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// 2 x 3 placement matrix. a, b, c, d are 16.16 fixed point; a point (x, y) maps to
// (a·x + c·y + tx, b·x + d·y + ty). The scale part is written when a or d differ from 1, the
// rotate-skew part when b or c differ from 0.
struct Matrix {
  int32_t a = 65536, b = 0, c = 0, d = 65536;
  int32_t tx = 0, ty = 0;
  static Matrix Translate(int32_t x, int32_t y) { return {65536, 0, 0, 65536, x, y}; }
  static Matrix Scale(int32_t sx16, int32_t sy16, int32_t x = 0, int32_t y = 0) {
    return {sx16, 0, 0, sy16, x, y};
  }
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

// Colour transform: channel × mult / 256 + add. Multiply terms are written when any differs
// from 256, add terms when any differs from 0.
struct ColorTransform {
  int16_t mr = 256, mg = 256, mb = 256, ma = 256;
  int16_t ar = 0, ag = 0, ab = 0, aa = 0;
  bool HasMult() const { return mr != 256 || mg != 256 || mb != 256 || ma != 256; }
  bool HasAdd() const { return ar != 0 || ag != 0 || ab != 0 || aa != 0; }
  bool IsIdentity() const { return !HasMult() && !HasAdd(); }
  friend bool operator==(const ColorTransform&, const ColorTransform&) = default;
};

void WriteRect(BitWriter& w, const Rect& r);
void WriteMatrix(BitWriter& w, const Matrix& m);
// CXFORM (no alpha: alpha terms must be identity) and CXFORMWITHALPHA.
void WriteColorTransform(BitWriter& w, const ColorTransform& cx);
void WriteColorTransformAlpha(BitWriter& w, const ColorTransform& cx);
Bytes EncodeRect(const Rect& r);
Bytes EncodeMatrix(const Matrix& m);
Bytes EncodeColorTransform(const ColorTransform& cx);
Bytes EncodeColorTransformAlpha(const ColorTransform& cx);

// ---- shapes ----

struct GradientStop {
  uint8_t ratio = 0;
  Rgba color;
};

struct FillStyle {
  enum Kind : uint8_t {
    kSolid = 0x00,
    kLinearGradient = 0x10,
    kRadialGradient = 0x12,
    kRepeatingBitmap = 0x40,
    kClippedBitmap = 0x41,
  };
  Kind kind = kSolid;
  Rgba color;                       // solid
  Matrix matrix;                    // gradient and bitmap fills
  std::vector<GradientStop> stops;  // gradients, 1 to 8 stops
  uint16_t bitmap = 0;              // bitmap fills: the bitmap character

  static FillStyle Solid(Rgba c) {
    FillStyle f;
    f.color = c;
    return f;
  }
  static FillStyle Radial(const Matrix& m, std::vector<GradientStop> s) {
    FillStyle f;
    f.kind = kRadialGradient;
    f.matrix = m;
    f.stops = std::move(s);
    return f;
  }
  static FillStyle ClippedBitmap(uint16_t id, const Matrix& m) {
    FillStyle f;
    f.kind = kClippedBitmap;
    f.bitmap = id;
    f.matrix = m;
    return f;
  }
};

struct LineStyle {
  uint16_t width = 20;  // twips
  Rgba color;
};

struct Point {
  int32_t x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// One shape record. A style change sets any of: a move (absolute), fill style 0, fill style 1,
// line style (1-based indices, 0 = none). Edges are relative to the pen.
struct ShapeRecord {
  enum Kind : uint8_t { kStyleChange, kStraight, kCurved };
  Kind kind = kStyleChange;
  // style change
  bool has_move = false;
  Point move;
  bool has_fill0 = false, has_fill1 = false, has_line = false;
  uint32_t fill0 = 0, fill1 = 0, line = 0;
  // edges: straight uses (dx, dy); curved uses control (dx, dy) then anchor (dx2, dy2)
  int32_t dx = 0, dy = 0, dx2 = 0, dy2 = 0;

  static ShapeRecord Move(Point p) {
    ShapeRecord r;
    r.has_move = true;
    r.move = p;
    return r;
  }
  static ShapeRecord Line(int32_t x, int32_t y) {
    ShapeRecord r;
    r.kind = kStraight;
    r.dx = x;
    r.dy = y;
    return r;
  }
  static ShapeRecord Curve(int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
    ShapeRecord r;
    r.kind = kCurved;
    r.dx = cx;
    r.dy = cy;
    r.dx2 = ax;
    r.dy2 = ay;
    return r;
  }
};

// Shape records and the style arrays that they index.
struct Shape {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  std::vector<ShapeRecord> records;
};

// The area that the records cover (control points included), grown by half the widest line.
Rect ShapeBounds(const Shape& s);

// Writes the records of `s` (not the style arrays), then the end record, byte aligned.
// fill_bits / line_bits are the index widths announced before the records.
void WriteShapeRecords(BitWriter& w, const std::vector<ShapeRecord>& records, int fill_bits,
                       int line_bits);
// Style arrays + bit counts + records: SHAPEWITHSTYLE for DefineShape `version` 1, 2 or 3.
Bytes EncodeShapeWithStyle(const Shape& s, int version);

// A morph shape: start and end records with the same edges in the same order; fills and
// lines come in start/end pairs.
struct MorphShape {
  std::vector<std::pair<FillStyle, FillStyle>> fills;
  std::vector<std::pair<LineStyle, LineStyle>> lines;
  std::vector<ShapeRecord> start, end;
};

// ---- texts ----

struct GlyphEntry {
  uint32_t index = 0;   // into the font's glyph table
  int32_t advance = 0;  // twips
};

struct TextRecord {
  bool has_font = false;
  uint16_t font = 0;
  uint16_t height = 0;  // twips, with has_font
  bool has_color = false;
  Rgba color;
  bool has_x = false, has_y = false;
  int16_t x = 0, y = 0;
  std::vector<GlyphEntry> glyphs;
};

// ---- actions (SWF 4) ----

namespace op {
inline constexpr uint8_t kNextFrame = 0x04, kPrevFrame = 0x05, kPlay = 0x06, kStop = 0x07,
                         kAdd = 0x0A, kSubtract = 0x0B, kMultiply = 0x0C, kDivide = 0x0D,
                         kPop = 0x17, kGetVariable = 0x1C, kSetVariable = 0x1D, kSetTarget2 = 0x20,
                         kGetProperty = 0x22, kSetProperty = 0x23, kGotoFrame = 0x81,
                         kGetURL = 0x83, kSetTarget = 0x8B, kGoToLabel = 0x8C, kPush = 0x96,
                         kJump = 0x99, kIf = 0x9D, kCall = 0x9E;
}  // namespace op

// An action list; each call appends one action record. Bytes() adds the end-of-actions 0.
class Actions {
 public:
  Actions& Stop() { return Simple(op::kStop); }
  Actions& Play() { return Simple(op::kPlay); }
  Actions& NextFrame() { return Simple(op::kNextFrame); }
  Actions& PrevFrame() { return Simple(op::kPrevFrame); }
  Actions& Add() { return Simple(op::kAdd); }
  Actions& Subtract() { return Simple(op::kSubtract); }
  Actions& Multiply() { return Simple(op::kMultiply); }
  Actions& Divide() { return Simple(op::kDivide); }
  Actions& Pop() { return Simple(op::kPop); }
  Actions& GetVariable() { return Simple(op::kGetVariable); }
  Actions& SetVariable() { return Simple(op::kSetVariable); }
  Actions& SetTarget2() { return Simple(op::kSetTarget2); }
  Actions& GetProperty() { return Simple(op::kGetProperty); }
  Actions& SetProperty() { return Simple(op::kSetProperty); }
  Actions& GotoFrame(uint16_t frame);
  Actions& GetURL(std::string_view url, std::string_view target);
  Actions& SetTarget(std::string_view path);
  Actions& GoToLabel(std::string_view label);
  Actions& PushString(std::string_view s);
  Actions& PushFloat(float f);
  Actions& Call();
  const Bytes& Records() const { return out_; }  // without the end marker
  Bytes Encoded() const;                         // with the end marker

 private:
  Actions& Simple(uint8_t code) {
    out_.push_back(code);
    return *this;
  }
  Actions& Long(uint8_t code, const Bytes& payload);
  Bytes out_;
};

// ---- tags ----

namespace tag {
inline constexpr uint16_t kEnd = 0, kShowFrame = 1, kDefineShape = 2, kPlaceObject = 4,
                          kRemoveObject = 5, kDefineBits = 6, kDefineButton = 7, kJPEGTables = 8,
                          kSetBackgroundColor = 9, kDefineFont = 10, kDefineText = 11,
                          kDoAction = 12, kDefineFontInfo = 13, kDefineShape2 = 22,
                          kPlaceObject2 = 26, kRemoveObject2 = 28, kDefineShape3 = 32,
                          kDefineText2 = 33, kDefineButton2 = 34, kDefineSprite = 39,
                          kFrameLabel = 43, kDefineMorphShape = 46;
}  // namespace tag

// PlaceObject2 fields; each optional part is written when its flag is set.
struct Placement {
  uint16_t depth = 1;
  bool move = false;  // modify (or replace) what stands at the depth
  bool has_character = false;
  uint16_t character = 0;
  bool has_matrix = false;
  Matrix matrix;
  bool has_cxform = false;
  ColorTransform cxform;
  bool has_ratio = false;
  uint16_t ratio = 0;
  bool has_name = false;
  std::string name;
};

struct ButtonRecord {
  bool hit = false, down = false, over = false, up = false;
  uint16_t character = 0;
  uint16_t depth = 1;
  Matrix matrix;
  ColorTransform cxform;
};

// Condition bits of a button action record, as the 16-bit field reads MSB first.
namespace cond {
inline constexpr uint16_t kIdleToOverDown = 0x8000, kOutDownToIdle = 0x4000,
                          kOutDownToOverDown = 0x2000, kOverDownToOutDown = 0x1000,
                          kOverDownToOverUp = 0x0800, kOverUpToOverDown = 0x0400,
                          kOverUpToIdle = 0x0200, kIdleToOverUp = 0x0100, kOverDownToIdle = 0x0001;
}  // namespace cond

struct ButtonAction {
  uint16_t conditions = 0;
  Actions actions;
};

// A sequence of tags: a movie's top level or a sprite's control tags.
class TagStream {
 public:
  // Any tag; the header is short below 63 bytes of body, long from 63 on.
  void Tag(uint16_t code, const Bytes& body);
  void ShowFrame() { Tag(tag::kShowFrame, {}); }
  void End() { Tag(tag::kEnd, {}); }
  void SetBackgroundColor(Rgba c);
  void FrameLabel(std::string_view label);
  void DoAction(const Actions& a);
  void PlaceObject2(const Placement& p);
  void RemoveObject2(uint16_t depth);
  // DefineShape (1), DefineShape2 (2) or DefineShape3 (3); bounds computed from the records.
  void DefineShape(uint16_t id, const Shape& s, int version);
  void DefineMorphShape(uint16_t id, const MorphShape& m);
  void JPEGTables(const Bytes& tables);
  void DefineBits(uint16_t id, const Bytes& jpeg);
  // Glyphs are shapes in the 1024 em square, filled with fill style 0 = 1.
  void DefineFont(uint16_t id, const std::vector<std::vector<ShapeRecord>>& glyphs);
  struct FontInfoFlags {
    bool small_text = false, shift_jis = false, ansi = true, italic = false, bold = false;
  };
  void DefineFontInfo(uint16_t id, std::string_view name, FontInfoFlags flags,
                      const std::vector<uint8_t>& codes);
  // DefineText (colours without alpha) or DefineText2 (with alpha).
  void DefineText(uint16_t id, bool with_alpha, const Rect& bounds, const Matrix& m,
                  const std::vector<TextRecord>& records);
  void DefineButton2(uint16_t id, bool track_as_menu, const std::vector<ButtonRecord>& records,
                     const std::vector<ButtonAction>& actions);
  // DefineSprite: `control` holds the sprite's control tags; End is appended if missing.
  void DefineSprite(uint16_t id, uint16_t frame_count, const TagStream& control);

  const Bytes& bytes() const { return out_; }
  bool ended() const { return ended_; }  // the last tag written is End

 private:
  Bytes out_;
  bool ended_ = false;
};

struct MovieHeader {
  uint8_t version = 4;
  Rect stage;
  uint16_t frame_rate_8_8 = 0x1900;
  uint16_t frame_count = 1;
};

// "FWS", version, total length, stage RECT, rate, frame count, then the tags (which must end
// with End).
Bytes WriteMovie(const MovieHeader& h, const TagStream& tags);

}  // namespace ws::authoring::swf
