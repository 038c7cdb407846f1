/*
 * Turns in-memory shapes, texts, buttons, sprites and actions into the bytes of an SWF movie.
 * Byte-sized fields go through the small Put helpers, and bit-packed ones through BitWriter, which
 * must be aligned before its bytes are joined to the rest. Each tag method builds its whole body
 * first and then hands it to TagStream::Tag, because the tag header holds the body's length.
 * WriteMovie puts the file header before the finished tag stream and fills in the total length
 * last. Counts and values that fail a width check throw WriteError.
 */
#include "authoring/swf_writer/swf_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ws::authoring::swf {
namespace {

void PutU8(Bytes& o, uint32_t v) {
  o.push_back(static_cast<uint8_t>(v & 0xFF));
}
// Stores the low byte first. The range check also guards the counts, offsets and lengths passed in
// by callers, which throw here instead of wrapping.
void PutU16(Bytes& o, uint32_t v) {
  if (v > 0xFFFF) throw WriteError("value " + std::to_string(v) + " does not fit 16 bits");
  PutU8(o, v);
  PutU8(o, v >> 8);
}
void PutS16(Bytes& o, int32_t v) {
  if (v < -32768 || v > 32767)
    throw WriteError("value " + std::to_string(v) + " does not fit a signed 16-bit field");
  // The cast keeps the two's-complement pattern, so -2 becomes 0xFFFE and passes the unsigned
  // range check.
  PutU16(o, static_cast<uint16_t>(v));
}
void PutU32(Bytes& o, uint32_t v) {
  PutU16(o, v & 0xFFFF);
  PutU16(o, v >> 16);
}
// Strings have no length field, so a NUL inside one would end it early and make a reader take the
// remaining characters for the next fields.
void PutString(Bytes& o, std::string_view s) {
  if (s.find('\0') != std::string_view::npos) throw WriteError("string holds a NUL byte");
  o.insert(o.end(), s.begin(), s.end());
  o.push_back(0);
}
void Append(Bytes& o, const Bytes& more) {
  o.insert(o.end(), more.begin(), more.end());
}

void PutRgb(Bytes& o, Rgba c) {
  PutU8(o, c.r);
  PutU8(o, c.g);
  PutU8(o, c.b);
}
void PutRgba(Bytes& o, Rgba c) {
  PutRgb(o, c);
  PutU8(o, c.a);
}

// Pads to a whole byte, so that the result can be joined to byte-sized fields.
Bytes Aligned(BitWriter& w) {
  w.Align();
  return w.bytes();
}

// A stop takes 5 bytes with alpha and 4 without, so the flag must match the tag that will hold the
// gradient.
void PutGradient(Bytes& o, const std::vector<GradientStop>& stops, bool alpha) {
  if (stops.empty() || stops.size() > 8)
    throw WriteError("a gradient holds 1 to 8 stops, not " + std::to_string(stops.size()));
  PutU8(o, static_cast<uint32_t>(stops.size()));
  for (const auto& s : stops) {
    PutU8(o, s.ratio);
    alpha ? PutRgba(o, s.color) : PutRgb(o, s.color);
  }
}

void PutFillStyle(Bytes& o, const FillStyle& f, int version) {
  // Colours have an alpha byte only from DefineShape3 on; for versions 1 and 2 the alpha in the
  // style is dropped.
  const bool alpha = version >= 3;
  PutU8(o, f.kind);
  switch (f.kind) {
    case FillStyle::kSolid:
      alpha ? PutRgba(o, f.color) : PutRgb(o, f.color);
      break;
    case FillStyle::kLinearGradient:
    case FillStyle::kRadialGradient:
      Append(o, EncodeMatrix(f.matrix));
      PutGradient(o, f.stops, alpha);
      break;
    case FillStyle::kRepeatingBitmap:
    case FillStyle::kClippedBitmap:
      PutU16(o, f.bitmap);
      Append(o, EncodeMatrix(f.matrix));
      break;
    default:
      throw WriteError("unknown fill style kind " + std::to_string(f.kind));
  }
}

// Style array count: one byte, or 0xFF and a 16-bit count from DefineShape2 on.
void PutStyleCount(Bytes& o, size_t n, int version) {
  // 0xFF is the escape value, so one byte counts up to 254. From version 2 on, 255 styles are
  // written as FF FF 00.
  if (n < 0xFF) {
    PutU8(o, static_cast<uint32_t>(n));
  } else if (version >= 2) {
    PutU8(o, 0xFF);
    PutU16(o, static_cast<uint32_t>(n));
  } else {
    throw WriteError("DefineShape holds at most 254 styles of a kind");
  }
}

// Style indices start at 1 and 0 means none, so the largest index equals the count: 3 styles need
// 2 bits, 4 need 3.
int IndexBits(size_t count) {
  return UnsignedBitCount(static_cast<uint32_t>(count));
}

// 4-bit "bits - 2" field of edge records: 2 to 17 bits.
int EdgeBits(std::initializer_list<int32_t> values) {
  // The stored field is the width minus 2, so even a zero delta takes 2 bits, and the largest
  // 4-bit value, 15, stands for 17.
  int n = 2;
  for (int32_t v : values) n = std::max(n, SignedBitCount(v));
  if (n > 17) throw WriteError("edge delta needs " + std::to_string(n) + " bits (at most 17)");
  return n;
}

// The first point replaces the rectangle instead of extending it; otherwise the zero default would
// pull the origin into the bounds of a shape that lies far from it.
void Grow(Rect& r, bool& any, int32_t x, int32_t y) {
  if (!any) {
    r = {x, x, y, y};
    any = true;
    return;
  }
  r.xmin = std::min(r.xmin, x);
  r.xmax = std::max(r.xmax, x);
  r.ymin = std::min(r.ymin, y);
  r.ymax = std::max(r.ymax, y);
}

// Follows the pen through the records. A move only repositions it, and points count once an edge
// starts or ends there, so a trailing move does not enlarge the area. Records without edges give
// the zero rectangle, without the line margin.
Rect RecordBounds(const std::vector<ShapeRecord>& records, uint32_t grow) {
  Rect r;
  bool any = false;
  int32_t x = 0, y = 0;
  for (const auto& rec : records) {
    switch (rec.kind) {
      case ShapeRecord::kStyleChange:
        if (rec.has_move) {
          x = rec.move.x;
          y = rec.move.y;
        }
        break;
      case ShapeRecord::kStraight:
        Grow(r, any, x, y);
        x += rec.dx;
        y += rec.dy;
        Grow(r, any, x, y);
        break;
      case ShapeRecord::kCurved:
        Grow(r, any, x, y);
        x += rec.dx;
        y += rec.dy;
        Grow(r, any, x, y);
        // The anchor is relative to the control point, not to the start of the curve. A quadratic
        // curve stays inside the triangle of start, control and anchor, so covering these three
        // points covers the curve, though the box may be larger than the tightest one.
        x += rec.dx2;
        y += rec.dy2;
        Grow(r, any, x, y);
        break;
    }
  }
  const auto g = static_cast<int32_t>(grow);
  if (any) r = {r.xmin - g, r.xmax + g, r.ymin - g, r.ymax + g};
  return r;
}

}  // namespace

// Gives the position of the highest set bit: 5 (binary 101) needs 3 bits, 8 needs 4.
int UnsignedBitCount(uint32_t v) {
  int n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

int SignedBitCount(int32_t v) {
  if (v == 0) return 0;
  // For a negative value the complement has the same number of significant bits as the
  // two's-complement form without its sign bit. So -128 becomes 127, 7 bits plus the sign, while
  // +128 needs 9 bits in all.
  const uint32_t magnitude = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  return UnsignedBitCount(magnitude) + 1;
}

// Packs from the highest bit down, continuing in the partly filled last byte. With two bits
// already used, the value 5 in 3 bits sets masks 0x20 and 0x08. A width of 0 writes nothing and
// accepts only the value 0.
void BitWriter::Unsigned(uint32_t value, int bits) {
  if (bits < 0 || bits > 32) throw WriteError("bit field of " + std::to_string(bits) + " bits");
  // Shifting a 32-bit value by 32 is undefined, so the full width is excluded before the shift.
  if (bits < 32 && (value >> bits) != 0)
    throw WriteError("value " + std::to_string(value) + " does not fit " + std::to_string(bits) +
                     " bits");
  for (int i = bits - 1; i >= 0; --i) {
    // A byte is added only when a bit needs it, so a field that ends on a byte boundary leaves no
    // empty byte behind.
    if (used_ == 0) out_.push_back(0);
    if ((value >> i) & 1u) out_.back() = static_cast<uint8_t>(out_.back() | (0x80u >> used_));
    used_ = (used_ + 1) % 8;
  }
}

void BitWriter::Signed(int32_t value, int bits) {
  if (bits == 0 && value == 0) return;
  if (SignedBitCount(value) > bits)
    throw WriteError("value " + std::to_string(value) + " does not fit " + std::to_string(bits) +
                     " signed bits");
  // The mask removes the sign extension above the field, which Unsigned would reject: -3 in 3 bits
  // becomes 5 (binary 101). A width of 32 gets its own mask to avoid an undefined shift.
  const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
  Unsigned(static_cast<uint32_t>(value) & mask, bits);
}

void BitWriter::Align() {
  // New bytes start as zero, so the padding bits are already in place and only the position needs
  // resetting. Calling this twice adds nothing.
  used_ = 0;
}

// All four coordinates share the width of the widest, and that width must fit its 5-bit field. A
// rectangle of 0..11000 by 0..8000 uses 15 bits each, so 5 + 4 * 15 = 65 bits, or 9 bytes once
// aligned.
void WriteRect(BitWriter& w, const Rect& r) {
  int n = 0;
  for (int32_t v : {r.xmin, r.xmax, r.ymin, r.ymax}) n = std::max(n, SignedBitCount(v));
  if (n > 31) throw WriteError("rectangle coordinate too large");
  w.Unsigned(static_cast<uint32_t>(n), 5);
  for (int32_t v : {r.xmin, r.xmax, r.ymin, r.ymax}) w.Signed(v, n);
}

// Scale and rotate parts cost one flag bit each when left out, but the translation width is always
// written. The identity matrix is therefore 7 zero bits, a single zero byte after alignment.
void WriteMatrix(BitWriter& w, const Matrix& m) {
  const bool has_scale = m.a != 65536 || m.d != 65536;
  w.Flag(has_scale);
  if (has_scale) {
    const int n = std::max(SignedBitCount(m.a), SignedBitCount(m.d));
    // A scale term that needs 32 bits is refused here, since 32 does not fit in 5 bits.
    w.Unsigned(static_cast<uint32_t>(n), 5);
    w.Signed(m.a, n);
    w.Signed(m.d, n);
  }
  const bool has_rotate = m.b != 0 || m.c != 0;
  w.Flag(has_rotate);
  if (has_rotate) {
    const int n = std::max(SignedBitCount(m.b), SignedBitCount(m.c));
    w.Unsigned(static_cast<uint32_t>(n), 5);
    w.Signed(m.b, n);
    w.Signed(m.c, n);
  }
  const int n = std::max(SignedBitCount(m.tx), SignedBitCount(m.ty));
  if (n > 31) throw WriteError("matrix translation too large");
  w.Unsigned(static_cast<uint32_t>(n), 5);
  w.Signed(m.tx, n);
  w.Signed(m.ty, n);
}

namespace {
// The add flag comes before the multiply flag, yet the multiply terms come before the add terms,
// so the two orders must not be made alike. One width serves all terms: the neutral multiplier 256
// alone takes 10 bits.
void WriteCx(BitWriter& w, const ColorTransform& cx, bool alpha) {
  const bool add = cx.HasAdd(), mult = cx.HasMult();
  w.Flag(add);
  w.Flag(mult);
  std::vector<int32_t> values;
  if (mult) {
    values.insert(values.end(), {cx.mr, cx.mg, cx.mb});
    if (alpha) values.push_back(cx.ma);
  }
  if (add) {
    values.insert(values.end(), {cx.ar, cx.ag, cx.ab});
    if (alpha) values.push_back(cx.aa);
  }
  int n = 0;
  for (int32_t v : values) n = std::max(n, SignedBitCount(v));
  // The 4-bit width field stops at 15, so terms outside -16384..16383 throw here even though
  // int16_t can hold them.
  w.Unsigned(static_cast<uint32_t>(n), 4);
  for (int32_t v : values) w.Signed(v, n);
}
}  // namespace

void WriteColorTransform(BitWriter& w, const ColorTransform& cx) {
  // Refuses alpha terms, because leaving them out silently would change how the character looks.
  if (cx.ma != 256 || cx.aa != 0) throw WriteError("CXFORM cannot hold alpha terms");
  WriteCx(w, cx, false);
}
void WriteColorTransformAlpha(BitWriter& w, const ColorTransform& cx) {
  WriteCx(w, cx, true);
}

namespace {
// Runs one bit-level writer on a fresh BitWriter and aligns the result, so each Encode function
// returns whole bytes that can be appended after byte-sized fields.
template <typename T>
Bytes EncodeWith(void (*write)(BitWriter&, const T&), const T& value) {
  BitWriter w;
  write(w, value);
  return Aligned(w);
}
}  // namespace

Bytes EncodeRect(const Rect& r) {
  return EncodeWith(WriteRect, r);
}
Bytes EncodeMatrix(const Matrix& m) {
  return EncodeWith(WriteMatrix, m);
}
Bytes EncodeColorTransform(const ColorTransform& cx) {
  return EncodeWith(WriteColorTransform, cx);
}
Bytes EncodeColorTransformAlpha(const ColorTransform& cx) {
  return EncodeWith(WriteColorTransformAlpha, cx);
}

Rect ShapeBounds(const Shape& s) {
  uint16_t widest = 0;
  // The widest line is used for all edges, because tracking which line style draws which edge is
  // not needed for a covering box.
  for (const auto& l : s.lines) widest = std::max(widest, l.width);
  return RecordBounds(s.records, widest / 2u);
}

// The writer need not be aligned on entry: the index widths are normally packed just before the
// records, with no padding between. A style index wider than its announced width throws in
// Unsigned.
void WriteShapeRecords(BitWriter& w, const std::vector<ShapeRecord>& records, int fill_bits,
                       int line_bits) {
  for (const auto& r : records) {
    switch (r.kind) {
      case ShapeRecord::kStyleChange: {
        if (!r.has_move && !r.has_fill0 && !r.has_fill1 && !r.has_line)
          throw WriteError("a style change record that changes nothing reads as the end");
        w.Flag(false);  // not an edge
        w.Flag(false);  // no new styles
        // The flags run from line down to move, while the values below follow in the opposite
        // order: move, fill 0, fill 1, line.
        w.Flag(r.has_line);
        w.Flag(r.has_fill1);
        w.Flag(r.has_fill0);
        w.Flag(r.has_move);
        if (r.has_move) {
          const int n = std::max(SignedBitCount(r.move.x), SignedBitCount(r.move.y));
          w.Unsigned(static_cast<uint32_t>(n), 5);
          w.Signed(r.move.x, n);
          w.Signed(r.move.y, n);
        }
        if (r.has_fill0) w.Unsigned(r.fill0, fill_bits);
        if (r.has_fill1) w.Unsigned(r.fill1, fill_bits);
        if (r.has_line) w.Unsigned(r.line, line_bits);
        break;
      }
      case ShapeRecord::kStraight: {
        w.Flag(true);  // edge
        w.Flag(true);  // straight
        // An edge along one axis stores only the delta that is not zero. For dx = 100 and dy = 0
        // the width is 8 bits, stored as 6, and the whole record takes 16 bits. An edge with both
        // deltas zero goes out as a vertical one of length 0.
        const bool general = r.dx != 0 && r.dy != 0;
        const int n = general ? EdgeBits({r.dx, r.dy}) : EdgeBits({r.dx == 0 ? r.dy : r.dx});
        w.Unsigned(static_cast<uint32_t>(n - 2), 4);
        w.Flag(general);
        if (general) {
          w.Signed(r.dx, n);
          w.Signed(r.dy, n);
        } else {
          const bool vertical = r.dx == 0;
          w.Flag(vertical);
          w.Signed(vertical ? r.dy : r.dx, n);
        }
        break;
      }
      case ShapeRecord::kCurved: {
        w.Flag(true);   // edge
        w.Flag(false);  // curved
        // The four deltas share one width, so a single long one widens them all: a largest delta
        // of 200 needs 9 bits, making the record 2 + 4 + 36 = 42 bits.
        const int n = EdgeBits({r.dx, r.dy, r.dx2, r.dy2});
        w.Unsigned(static_cast<uint32_t>(n - 2), 4);
        w.Signed(r.dx, n);
        w.Signed(r.dy, n);
        w.Signed(r.dx2, n);
        w.Signed(r.dy2, n);
        break;
      }
    }
  }
  // Six zero bits are a non-edge record with no change flags, which is why an empty style change
  // is rejected above. Aligning afterwards lets callers join the result to whole bytes.
  w.Unsigned(0, 6);  // end of shape
  w.Align();
}

// The style arrays are made of whole bytes, so they go straight into the output. From the index
// widths on, the data is a bit stream that is padded only after the end record.
Bytes EncodeShapeWithStyle(const Shape& s, int version) {
  if (version < 1 || version > 3) throw WriteError("DefineShape version must be 1, 2 or 3");
  Bytes o;
  PutStyleCount(o, s.fills.size(), version);
  for (const auto& f : s.fills) PutFillStyle(o, f, version);
  PutStyleCount(o, s.lines.size(), version);
  for (const auto& l : s.lines) {
    PutU16(o, l.width);
    version >= 3 ? PutRgba(o, l.color) : PutRgb(o, l.color);
  }
  const int fb = IndexBits(s.fills.size()), lb = IndexBits(s.lines.size());
  // The widths and the records must share one writer, since the records begin right after these 8
  // bits.
  BitWriter w;
  w.Unsigned(static_cast<uint32_t>(fb), 4);
  w.Unsigned(static_cast<uint32_t>(lb), 4);
  WriteShapeRecords(w, s.records, fb, lb);
  Append(o, w.bytes());
  return o;
}

// ---- actions ----

Actions& Actions::Long(uint8_t code, const Bytes& payload) {
  // Action codes from 0x80 up are followed by a 16-bit payload length, which lets a reader skip
  // actions it does not know. A payload over 65535 bytes throws.
  out_.push_back(code);
  PutU16(out_, static_cast<uint32_t>(payload.size()));
  Append(out_, payload);
  return *this;
}

// Frame 5 is written as 81 02 00 05 00: code, payload length 2, then the frame number with its low
// byte first.
Actions& Actions::GotoFrame(uint16_t frame) {
  Bytes p;
  PutU16(p, frame);
  return Long(op::kGotoFrame, p);
}

// The two strings follow each other with only their NUL bytes between them, so an empty target
// still takes one byte.
Actions& Actions::GetURL(std::string_view url, std::string_view target) {
  Bytes p;
  PutString(p, url);
  PutString(p, target);
  return Long(op::kGetURL, p);
}

Actions& Actions::SetTarget(std::string_view path) {
  Bytes p;
  PutString(p, path);
  return Long(op::kSetTarget, p);
}

Actions& Actions::GoToLabel(std::string_view label) {
  Bytes p;
  PutString(p, label);
  return Long(op::kGoToLabel, p);
}

Actions& Actions::PushString(std::string_view s) {
  // The leading 0 is the value type for a string; the braces make a vector of one element.
  Bytes p{0};
  PutString(p, s);
  return Long(op::kPush, p);
}

Actions& Actions::PushFloat(float f) {
  static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);
  uint32_t bits = 0;
  // Copying the bytes reads the float's bit pattern without breaking aliasing rules. 1.0 is pushed
  // as 96 05 00 01 00 00 80 3F, where 01 is the value type for a float.
  std::memcpy(&bits, &f, 4);
  Bytes p{1};
  PutU32(p, bits);
  return Long(op::kPush, p);
}

Actions& Actions::Call() {
  // The code is above 0x7F, so the record needs its length field even without a payload: 9E 00 00.
  return Long(op::kCall, {});
}

Bytes Actions::Encoded() const {
  // The end marker goes on a copy, so the list can still be extended and encoded again.
  Bytes o = out_;
  o.push_back(0);
  return o;
}

// ---- tags ----

void TagStream::Tag(uint16_t code, const Bytes& body) {
  if (code > 0x3FF) throw WriteError("tag code " + std::to_string(code) + " exceeds 10 bits");
  // The header packs a 10-bit code and a 6-bit length, of which 63 is the escape for a 32-bit
  // length after it. An empty ShowFrame is 40 00; a DefineShape3 body of 100 bytes starts with 3F
  // 08 64 00 00 00.
  if (body.size() < 63) {
    PutU16(out_, static_cast<uint32_t>(code << 6 | body.size()));
  } else {
    if (body.size() > 0x7FFFFFFF) throw WriteError("tag body too long");
    PutU16(out_, static_cast<uint32_t>(code << 6 | 0x3F));
    PutU32(out_, static_cast<uint32_t>(body.size()));
  }
  Append(out_, body);
  // Set again on each tag, so a tag added after End clears it; DefineSprite relies on this.
  ended_ = code == tag::kEnd;
}

void TagStream::SetBackgroundColor(Rgba c) {
  Bytes b;
  PutRgb(b, c);
  Tag(tag::kSetBackgroundColor, b);
}

void TagStream::FrameLabel(std::string_view label) {
  Bytes b;
  PutString(b, label);
  Tag(tag::kFrameLabel, b);
}

void TagStream::DoAction(const Actions& a) {
  Tag(tag::kDoAction, a.Encoded());
}

// The flag byte tells a reader which fields follow, and the fields must keep this fixed order. A
// new character with a matrix has flags 0x06. The matrix and the colour transform are each padded
// to whole bytes on their own.
void TagStream::PlaceObject2(const Placement& p) {
  Bytes b;
  uint32_t flags = 0;
  if (p.has_name) flags |= 0x20;
  if (p.has_ratio) flags |= 0x10;
  if (p.has_cxform) flags |= 0x08;
  if (p.has_matrix) flags |= 0x04;
  if (p.has_character) flags |= 0x02;
  if (p.move) flags |= 0x01;
  PutU8(b, flags);
  PutU16(b, p.depth);
  if (p.has_character) PutU16(b, p.character);
  if (p.has_matrix) Append(b, EncodeMatrix(p.matrix));
  if (p.has_cxform) Append(b, EncodeColorTransformAlpha(p.cxform));
  if (p.has_ratio) PutU16(b, p.ratio);
  if (p.has_name) PutString(b, p.name);
  Tag(tag::kPlaceObject2, b);
}

void TagStream::RemoveObject2(uint16_t depth) {
  Bytes b;
  PutU16(b, depth);
  Tag(tag::kRemoveObject2, b);
}

void TagStream::DefineShape(uint16_t id, const Shape& s, int version) {
  static constexpr uint16_t kCodes[] = {tag::kDefineShape, tag::kDefineShape2, tag::kDefineShape3};
  // Checked before the version is used as an index into kCodes, and before any body is built.
  if (version < 1 || version > 3) throw WriteError("DefineShape version must be 1, 2 or 3");
  Bytes b;
  PutU16(b, id);
  Append(b, EncodeRect(ShapeBounds(s)));
  Append(b, EncodeShapeWithStyle(s, version));
  Tag(kCodes[version - 1], b);
}

// The body holds the id, both bounds, the offset, the paired styles, the start edges and the end
// edges. Styles and start edges are built separately because the offset before them depends on
// their combined size.
void TagStream::DefineMorphShape(uint16_t id, const MorphShape& m) {
  // Each end gets its own line margin, so a line that grows from 20 to 100 twips adds 10 to the
  // start bounds and 50 to the end bounds.
  uint16_t widest_start = 0, widest_end = 0;
  for (const auto& [s, e] : m.lines) {
    widest_start = std::max(widest_start, s.width);
    widest_end = std::max(widest_end, e.width);
  }
  Bytes b;
  PutU16(b, id);
  Append(b, EncodeRect(RecordBounds(m.start, widest_start / 2u)));
  Append(b, EncodeRect(RecordBounds(m.end, widest_end / 2u)));
  Bytes styles;
  PutStyleCount(styles, m.fills.size(), 2);
  for (const auto& [s, e] : m.fills) {
    // Only one kind byte is written for the pair, so both ends must agree on it.
    if (s.kind != e.kind) throw WriteError("morph fill style changes kind");
    PutU8(styles, s.kind);
    switch (s.kind) {
      case FillStyle::kSolid:
        PutRgba(styles, s.color);
        PutRgba(styles, e.color);
        break;
      case FillStyle::kLinearGradient:
      case FillStyle::kRadialGradient: {
        Append(styles, EncodeMatrix(s.matrix));
        Append(styles, EncodeMatrix(e.matrix));
        // One count covers both ends, and the stops are interleaved as start and end pairs; the
        // sizes must match before the loop indexes both lists.
        if (s.stops.size() != e.stops.size() || s.stops.empty() || s.stops.size() > 8)
          throw WriteError("morph gradient stops differ in count or exceed 8");
        PutU8(styles, static_cast<uint32_t>(s.stops.size()));
        for (size_t i = 0; i < s.stops.size(); ++i) {
          PutU8(styles, s.stops[i].ratio);
          PutRgba(styles, s.stops[i].color);
          PutU8(styles, e.stops[i].ratio);
          PutRgba(styles, e.stops[i].color);
        }
        break;
      }
      case FillStyle::kRepeatingBitmap:
      case FillStyle::kClippedBitmap:
        PutU16(styles, s.bitmap);
        Append(styles, EncodeMatrix(s.matrix));
        Append(styles, EncodeMatrix(e.matrix));
        break;
      default:
        throw WriteError("unknown fill style kind " + std::to_string(s.kind));
    }
  }
  PutStyleCount(styles, m.lines.size(), 2);
  for (const auto& [s, e] : m.lines) {
    PutU16(styles, s.width);
    PutU16(styles, e.width);
    PutRgba(styles, s.color);
    PutRgba(styles, e.color);
  }
  const int fb = IndexBits(m.fills.size()), lb = IndexBits(m.lines.size());
  BitWriter start;
  start.Unsigned(static_cast<uint32_t>(fb), 4);
  start.Unsigned(static_cast<uint32_t>(lb), 4);
  WriteShapeRecords(start, m.start, fb, lb);
  BitWriter end;
  // The end edges take their styles from the start edges, so their index widths are 0. A non-zero
  // style index in the end records therefore throws.
  end.Unsigned(0, 4);
  end.Unsigned(0, 4);
  WriteShapeRecords(end, m.end, 0, 0);
  // Offset: from the end of the offset field to the end edges.
  PutU32(b, static_cast<uint32_t>(styles.size() + start.bytes().size()));
  Append(b, styles);
  Append(b, start.bytes());
  Append(b, end.bytes());
  Tag(tag::kDefineMorphShape, b);
}

void TagStream::JPEGTables(const Bytes& tables) {
  Tag(tag::kJPEGTables, tables);
}

// The image bytes go in as given; in SWF, DefineBits images take their coding tables from the
// movie's JPEGTables tag.
void TagStream::DefineBits(uint16_t id, const Bytes& jpeg) {
  Bytes b;
  PutU16(b, id);
  Append(b, jpeg);
  Tag(tag::kDefineBits, b);
}

void TagStream::DefineFont(uint16_t id, const std::vector<std::vector<ShapeRecord>>& glyphs) {
  if (glyphs.empty()) throw WriteError("a font needs at least one glyph");
  std::vector<Bytes> shapes;
  for (const auto& g : glyphs) {
    BitWriter w;
    // With one fill bit and no line bits, a glyph record can select only fill 0 or 1, and any line
    // index other than 0 throws.
    w.Unsigned(1, 4);  // one fill index bit
    w.Unsigned(0, 4);  // no line styles
    WriteShapeRecords(w, g, 1, 0);
    shapes.push_back(w.bytes());
  }
  Bytes b;
  PutU16(b, id);
  // Offsets count from the start of the offset table, so the first equals the table's size and
  // also reveals the number of glyphs. Glyphs of 10, 20 and 15 bytes get offsets 6, 16 and 36. An
  // offset over 65535 throws.
  size_t offset = 2 * glyphs.size();
  for (const auto& s : shapes) {
    PutU16(b, static_cast<uint32_t>(offset));
    offset += s.size();
  }
  for (const auto& s : shapes) Append(b, s);
  Tag(tag::kDefineFont, b);
}

// The codes are one byte per glyph, in the order of the glyphs in DefineFont. Their number is not
// written, so it has to match the font's glyph count.
void TagStream::DefineFontInfo(uint16_t id, std::string_view name, FontInfoFlags f,
                               const std::vector<uint8_t>& codes) {
  if (name.size() > 255) throw WriteError("font name longer than 255 bytes");
  Bytes b;
  PutU16(b, id);
  PutU8(b, static_cast<uint32_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  uint32_t flags = 0;
  if (f.small_text) flags |= 0x20;
  if (f.shift_jis) flags |= 0x10;
  if (f.ansi) flags |= 0x08;
  if (f.italic) flags |= 0x04;
  if (f.bold) flags |= 0x02;
  PutU8(b, flags);  // 8-bit codes
  b.insert(b.end(), codes.begin(), codes.end());
  Tag(tag::kDefineFontInfo, b);
}

void TagStream::DefineText(uint16_t id, bool with_alpha, const Rect& bounds, const Matrix& m,
                           const std::vector<TextRecord>& records) {
  // The bit widths are stored once for the whole text, so every glyph must be scanned before the
  // first record is written. A largest index of 25 and a largest advance of 600 give 5 and 11
  // bits.
  uint32_t widest_index = 0;
  int advance_bits = 0;
  for (const auto& r : records)
    for (const auto& g : r.glyphs) {
      widest_index = std::max(widest_index, g.index);
      advance_bits = std::max(advance_bits, SignedBitCount(g.advance));
    }
  // A text that uses only glyph 0 would otherwise get a width of 0.
  const int glyph_bits = std::max(1, UnsignedBitCount(widest_index));
  Bytes b;
  PutU16(b, id);
  Append(b, EncodeRect(bounds));
  Append(b, EncodeMatrix(m));
  PutU8(b, static_cast<uint32_t>(glyph_bits));
  PutU8(b, static_cast<uint32_t>(advance_bits));
  for (const auto& r : records) {
    if (r.glyphs.empty() || r.glyphs.size() > 255)
      throw WriteError("a text record holds 1 to 255 glyphs");
    // The high bit marks a text record and keeps the byte from being 0, which ends the list.
    uint32_t flags = 0x80;
    if (r.has_font) flags |= 0x08;
    if (r.has_color) flags |= 0x04;
    if (r.has_y) flags |= 0x02;
    if (r.has_x) flags |= 0x01;
    PutU8(b, flags);
    if (r.has_font) PutU16(b, r.font);
    if (r.has_color) with_alpha ? PutRgba(b, r.color) : PutRgb(b, r.color);
    // The order differs from that of the flags: x comes before y, and the height comes after both
    // although it depends on the font flag.
    if (r.has_x) PutS16(b, r.x);
    if (r.has_y) PutS16(b, r.y);
    if (r.has_font) PutU16(b, r.height);
    PutU8(b, static_cast<uint32_t>(r.glyphs.size()));
    BitWriter w;
    for (const auto& g : r.glyphs) {
      w.Unsigned(g.index, glyph_bits);
      w.Signed(g.advance, advance_bits);
    }
    Append(b, Aligned(w));
  }
  PutU8(b, 0);
  Tag(with_alpha ? tag::kDefineText2 : tag::kDefineText, b);
}

void TagStream::DefineButton2(uint16_t id, bool track_as_menu,
                              const std::vector<ButtonRecord>& records,
                              const std::vector<ButtonAction>& actions) {
  // The button records are built first because the action offset, which precedes them, depends on
  // their size.
  Bytes chars;
  for (const auto& r : records) {
    uint32_t flags = 0;
    if (r.hit) flags |= 0x08;
    if (r.down) flags |= 0x04;
    if (r.over) flags |= 0x02;
    if (r.up) flags |= 0x01;
    // A flag byte of 0 ends the record list, so a record without a state would cut off those after
    // it.
    if (!flags) throw WriteError("a button record shows in no state");
    PutU8(chars, flags);
    PutU16(chars, r.character);
    PutU16(chars, r.depth);
    Append(chars, EncodeMatrix(r.matrix));
    Append(chars, EncodeColorTransformAlpha(r.cxform));
  }
  PutU8(chars, 0);
  Bytes b;
  PutU16(b, id);
  PutU8(b, track_as_menu ? 1 : 0);
  // Offset from this field to the first action record, 0 when there is none.
  PutU16(b, actions.empty() ? 0 : static_cast<uint32_t>(2 + chars.size()));
  Append(b, chars);
  for (size_t i = 0; i < actions.size(); ++i) {
    const Bytes body = actions[i].actions.Encoded();
    const bool last = i + 1 == actions.size();
    // The size covers itself, the two condition bytes and the actions, so it leads to the next
    // record: a body of 5 bytes gives 9. The last record has 0 instead.
    PutU16(b, last ? 0 : static_cast<uint32_t>(4 + body.size()));
    // Unlike other 16-bit fields, the conditions go high byte first, so kOverDownToOverUp is
    // written as 08 00.
    PutU8(b, actions[i].conditions >> 8);
    PutU8(b, actions[i].conditions & 0xFF);
    Append(b, body);
  }
  Tag(tag::kDefineButton2, b);
}

void TagStream::DefineSprite(uint16_t id, uint16_t frame_count, const TagStream& control) {
  Bytes b;
  PutU16(b, id);
  PutU16(b, frame_count);
  Append(b, control.bytes());
  // Two zero bytes are an End tag with an empty body. They are added to the sprite's copy, leaving
  // the control stream unchanged.
  if (!control.ended()) b.insert(b.end(), {0, 0});
  Tag(tag::kDefineSprite, b);
}

Bytes WriteMovie(const MovieHeader& h, const TagStream& tags) {
  Bytes o{'F', 'W', 'S', h.version, 0, 0, 0, 0};
  Append(o, EncodeRect(h.stage));
  // The rate is 8.8 fixed point with the low byte first, so 0x1900 is written as 00 19 and means
  // 25 frames per second.
  PutU16(o, h.frame_rate_8_8);
  PutU16(o, h.frame_count);
  Append(o, tags.bytes());
  // The length covers the whole file, header included, so it can be filled in only now, over the
  // four zero bytes. A file of 300 bytes gets 2C 01 00 00.
  const auto n = static_cast<uint32_t>(o.size());
  for (int i = 0; i < 4; ++i) o[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(n >> (8 * i));
  return o;
}

}  // namespace ws::authoring::swf
