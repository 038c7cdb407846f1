// A tiny test-only writer of movie bytes: just enough to hand-write fixture movies tag by tag.
// It is deliberately independent of the project's movie writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "player/format/codes.h"

namespace ws::player::test {

using Bytes = std::vector<uint8_t>;
using format::ActionCode;
using format::Tag;

class BitWriter {
 public:
  void U(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bit_ == 0) {
        out_.push_back(0);
        bit_ = 8;
      }
      --bit_;
      if ((v >> i) & 1u) out_.back() = static_cast<uint8_t>(out_.back() | (1u << bit_));
    }
  }
  void S(int32_t v, int n) { U(static_cast<uint32_t>(v) & (n == 32 ? ~0u : ((1u << n) - 1)), n); }
  void Align() { bit_ = 0; }
  void Byte(uint8_t b) {
    Align();
    out_.push_back(b);
  }
  void U16(uint16_t v) {
    Byte(static_cast<uint8_t>(v & 0xFF));
    Byte(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v & 0xFFFF));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Str(const std::string& s) {
    for (char c : s) Byte(static_cast<uint8_t>(c));
    Byte(0);
  }
  void Append(const Bytes& b) {
    Align();
    out_.insert(out_.end(), b.begin(), b.end());
  }
  Bytes& bytes() { return out_; }

 private:
  Bytes out_;
  int bit_ = 0;
};

// Bits needed for a signed value.
inline int SBitsFor(std::initializer_list<int32_t> vs) {
  int n = 1;
  for (int32_t v : vs) {
    int need = 1;
    const int64_t x = v < 0 ? -static_cast<int64_t>(v) - 1 : v;
    while ((x >> (need - 1)) != 0) ++need;
    n = std::max(n, need);
  }
  return n;
}

inline void WriteRect(BitWriter& w, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  const int n = SBitsFor({x0, x1, y0, y1});
  w.Align();
  w.U(static_cast<uint32_t>(n), 5);
  w.S(x0, n);
  w.S(x1, n);
  w.S(y0, n);
  w.S(y1, n);
  w.Align();
}

// Matrix with 16.16 scale/rotate terms and twip translation.
struct Mx {
  double a = 1, b = 0, c = 0, d = 1;
  int32_t tx = 0, ty = 0;
};

inline void WriteMatrix(BitWriter& w, const Mx& m) {
  w.Align();
  const auto fx = [](double v) { return static_cast<int32_t>(v * 65536.0); };
  const bool scale = m.a != 1 || m.d != 1;
  w.U(scale, 1);
  if (scale) {
    const int n = SBitsFor({fx(m.a), fx(m.d)});
    w.U(static_cast<uint32_t>(n), 5);
    w.S(fx(m.a), n);
    w.S(fx(m.d), n);
  }
  const bool rotate = m.b != 0 || m.c != 0;
  w.U(rotate, 1);
  if (rotate) {
    const int n = SBitsFor({fx(m.b), fx(m.c)});
    w.U(static_cast<uint32_t>(n), 5);
    w.S(fx(m.b), n);
    w.S(fx(m.c), n);
  }
  const int n = (m.tx == 0 && m.ty == 0) ? 0 : SBitsFor({m.tx, m.ty});
  w.U(static_cast<uint32_t>(n), 5);
  w.S(m.tx, n);
  w.S(m.ty, n);
  w.Align();
}

// Colour transform with alpha: multipliers in 1/256, addends.
struct Cx {
  int rm = 256, gm = 256, bm = 256, am = 256;
  int ra = 0, ga = 0, ba = 0, aa = 0;
};

inline void WriteCx(BitWriter& w, const Cx& c, bool alpha = true) {
  w.Align();
  w.U(1, 1);  // add terms
  w.U(1, 1);  // mult terms
  const int n = SBitsFor({c.rm, c.gm, c.bm, c.am, c.ra, c.ga, c.ba, c.aa});
  w.U(static_cast<uint32_t>(n), 4);
  w.S(c.rm, n);
  w.S(c.gm, n);
  w.S(c.bm, n);
  if (alpha) w.S(c.am, n);
  w.S(c.ra, n);
  w.S(c.ga, n);
  w.S(c.ba, n);
  if (alpha) w.S(c.aa, n);
  w.Align();
}

// Shape records.
class ShapeRecords {
 public:
  ShapeRecords(int fill_bits, int line_bits) : fill_bits_(fill_bits), line_bits_(line_bits) {
    w_.U(static_cast<uint32_t>(fill_bits), 4);
    w_.U(static_cast<uint32_t>(line_bits), 4);
  }
  ShapeRecords& Style(int move_x, int move_y, int fill0, int fill1, int line) {
    w_.U(0, 1);
    w_.U(0, 1);  // new styles
    w_.U(line >= 0, 1);
    w_.U(fill1 >= 0, 1);
    w_.U(fill0 >= 0, 1);
    w_.U(1, 1);  // move to
    const int n = SBitsFor({move_x, move_y});
    w_.U(static_cast<uint32_t>(n), 5);
    w_.S(move_x, n);
    w_.S(move_y, n);
    if (fill0 >= 0) w_.U(static_cast<uint32_t>(fill0), fill_bits_);
    if (fill1 >= 0) w_.U(static_cast<uint32_t>(fill1), fill_bits_);
    if (line >= 0) w_.U(static_cast<uint32_t>(line), line_bits_);
    return *this;
  }
  // A style change that brings new style tables (DefineShape2 and up); `styles` is the
  // byte-aligned tables; the change selects `fill0` from them.
  ShapeRecords& NewStyles(const Bytes& styles, int fill_bits, int line_bits, int fill0) {
    w_.U(0, 1);
    w_.U(1, 1);  // new styles
    w_.U(0, 1);
    w_.U(0, 1);
    w_.U(1, 1);  // fill0
    w_.U(0, 1);  // no move
    w_.U(static_cast<uint32_t>(fill0), fill_bits_);
    w_.Append(styles);
    fill_bits_ = fill_bits;
    line_bits_ = line_bits;
    w_.U(static_cast<uint32_t>(fill_bits), 4);
    w_.U(static_cast<uint32_t>(line_bits), 4);
    return *this;
  }
  ShapeRecords& Line(int dx, int dy) {
    const int n = std::max(2, SBitsFor({dx, dy}));
    w_.U(1, 1);
    w_.U(1, 1);
    w_.U(static_cast<uint32_t>(n - 2), 4);
    w_.U(1, 1);  // general line
    w_.S(dx, n);
    w_.S(dy, n);
    return *this;
  }
  ShapeRecords& Curve(int cdx, int cdy, int adx, int ady) {
    const int n = std::max(2, SBitsFor({cdx, cdy, adx, ady}));
    w_.U(1, 1);
    w_.U(0, 1);
    w_.U(static_cast<uint32_t>(n - 2), 4);
    w_.S(cdx, n);
    w_.S(cdy, n);
    w_.S(adx, n);
    w_.S(ady, n);
    return *this;
  }
  Bytes End() {
    w_.U(0, 6);
    w_.Align();
    return w_.bytes();
  }

 private:
  BitWriter w_;
  int fill_bits_, line_bits_;
};

// A movie: header plus tags.
class MovieBytes {
 public:
  explicit MovieBytes(uint16_t frame_count = 1, int32_t width = 12800, int32_t height = 9600)
      : frame_count_(frame_count), width_(width), height_(height) {}

  MovieBytes& Tag(format::Tag code, const Bytes& body, bool long_form = false) {
    AppendTag(tags_, code, body, long_form);
    return *this;
  }
  static void AppendTag(Bytes& out, format::Tag tag, const Bytes& body, bool long_form = false) {
    const auto code = static_cast<uint16_t>(tag);
    BitWriter w;
    if (body.size() < 0x3F && !long_form) {
      w.U16(static_cast<uint16_t>((code << 6) | body.size()));
    } else {
      w.U16(static_cast<uint16_t>((code << 6) | 0x3F));
      w.U32(static_cast<uint32_t>(body.size()));
    }
    w.Append(body);
    out.insert(out.end(), w.bytes().begin(), w.bytes().end());
  }
  MovieBytes& ShowFrame() { return Tag(format::Tag::ShowFrame, {}); }
  // Where the next tag will start in the built movie.
  size_t NextTagOffset() const {
    BitWriter h;
    WriteRect(h, 0, width_, 0, height_);
    return 8 + h.bytes().size() + 4 + tags_.size();
  }
  MovieBytes& End() { return Tag(format::Tag::End, {}); }

  Bytes Build(uint8_t version = 4) const {
    BitWriter h;
    WriteRect(h, 0, width_, 0, height_);
    h.U16(25 << 8);
    h.U16(frame_count_);
    Bytes out{'F', 'W', 'S', version, 0, 0, 0, 0};
    out.reserve(out.size() + h.bytes().size() + tags_.size());
    out.insert(out.end(), h.bytes().begin(), h.bytes().end());
    out.insert(out.end(), tags_.begin(), tags_.end());
    const auto len = static_cast<uint32_t>(out.size());
    std::memcpy(out.data() + 4, &len, 4);
    return out;
  }

 private:
  uint16_t frame_count_;
  int32_t width_, height_;
  Bytes tags_;
};

// Tag bodies.
inline Bytes U16Bytes(uint16_t v) {
  return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
}

// DefineShape (version 1) of one solid rectangle from (x0, y0), w x h twips.
inline Bytes RectShape(uint16_t id, int x0, int y0, int w, int h, uint8_t r = 255, uint8_t g = 0,
                       uint8_t b = 0) {
  BitWriter t;
  t.U16(id);
  WriteRect(t, x0, x0 + w, y0, y0 + h);
  t.Byte(1);  // one fill
  t.Byte(0x00);
  t.Byte(r);
  t.Byte(g);
  t.Byte(b);
  t.Byte(0);  // no lines
  ShapeRecords s(1, 0);
  s.Style(x0, y0, -1, 1, -1).Line(w, 0).Line(0, h).Line(-w, 0).Line(0, -h);
  t.Append(s.End());
  return t.bytes();
}

// DefineShape3 body: a w x h twips rectangle at the origin filled with a radial gradient from
// clear white in the middle to opaque white at the corners (a vignette).
inline Bytes VignetteShape(uint16_t id, int32_t w, int32_t h) {
  BitWriter t;
  t.U16(id);
  WriteRect(t, 0, w, 0, h);
  t.Byte(1);
  t.Byte(0x12);  // radial gradient
  // The gradient square (-16384..16384) over the rectangle, a little beyond its corners.
  WriteMatrix(t, Mx{w * 0.7 / 32768.0, 0, 0, h * 0.7 / 32768.0, w / 2, h / 2});
  t.Byte(2);
  for (const int v : {0, 255, 255, 255, 0})
    t.Byte(static_cast<uint8_t>(v));        // ratio 0: clear white
  for (int i = 0; i < 5; ++i) t.Byte(255);  // ratio 255: opaque white
  t.Byte(0);                                // no lines
  ShapeRecords rec(1, 0);
  rec.Style(0, 0, -1, 1, -1).Line(w, 0).Line(0, h).Line(-w, 0).Line(0, -h);
  t.Append(rec.End());
  return t.bytes();
}

// A DefineShape body: a `w` x `h` twips rectangle at the origin filled with the clipped bitmap
// `bitmap`, its pixels `scale` twips each.
inline Bytes PictureRectShape(uint16_t id, uint16_t bitmap, int32_t w, int32_t h, double scale) {
  BitWriter shape;
  shape.U16(id);
  WriteRect(shape, 0, w, 0, h);
  shape.Byte(1);
  shape.Byte(0x41);
  shape.U16(bitmap);
  WriteMatrix(shape, Mx{scale, 0, 0, scale, 0, 0});
  shape.Byte(0);
  ShapeRecords rec(1, 0);
  rec.Style(0, 0, -1, 1, -1).Line(w, 0).Line(0, h).Line(-w, 0).Line(0, -h);
  shape.Append(rec.End());
  return shape.bytes();
}

struct Bounds {
  int32_t x0, x1, y0, y1;
};

// A morph body of one red fill (style 1) from the outline `start` (its style records
// included) in `from` to the outline `end` in `to`.
inline Bytes RedMorph(uint16_t id, Bounds from, Bounds to, const Bytes& start, const Bytes& end) {
  BitWriter t;
  t.U16(id);
  WriteRect(t, from.x0, from.x1, from.y0, from.y1);
  WriteRect(t, to.x0, to.x1, to.y0, to.y1);
  BitWriter styles;
  styles.Byte(1);
  styles.Byte(0x00);
  for (int v : {255, 0, 0, 255, 255, 0, 0, 255}) styles.Byte(static_cast<uint8_t>(v));
  styles.Byte(0);
  t.U32(static_cast<uint32_t>(styles.bytes().size() + start.size()));
  t.Append(styles.bytes());
  t.Append(start);
  t.Append(end);
  return t.bytes();
}

// A morph of one red fill from the square (0,0)-(400,400) to the triangle (0,0), (400,0),
// (400,400) whose fourth corner sits halfway along the diagonal.
inline Bytes SquareToTriangle(uint16_t id) {
  ShapeRecords start(1, 0);
  start.Style(0, 0, -1, 1, -1).Line(400, 0).Line(0, 400).Line(-400, 0).Line(0, -400);
  ShapeRecords end(0, 0);
  end.Style(0, 0, -1, -1, -1).Line(400, 0).Line(0, 400).Line(-200, -200).Line(-200, -200);
  return RedMorph(id, {0, 400, 0, 400}, {0, 400, 0, 400}, start.End(), end.End());
}

struct Place {
  uint16_t depth = 1;
  int character = -1;  // -1: none
  bool move = false;
  const Mx* matrix = nullptr;
  const Cx* cx = nullptr;
  int ratio = -1;
  const char* name = nullptr;
};

inline Bytes PlaceObject2(const Place& p) {
  BitWriter t;
  uint8_t flags = 0;
  if (p.move) flags |= 0x01;
  if (p.character >= 0) flags |= 0x02;
  if (p.matrix) flags |= 0x04;
  if (p.cx) flags |= 0x08;
  if (p.ratio >= 0) flags |= 0x10;
  if (p.name) flags |= 0x20;
  t.Byte(flags);
  t.U16(p.depth);
  if (p.character >= 0) t.U16(static_cast<uint16_t>(p.character));
  if (p.matrix) WriteMatrix(t, *p.matrix);
  if (p.cx) WriteCx(t, *p.cx);
  if (p.ratio >= 0) t.U16(static_cast<uint16_t>(p.ratio));
  if (p.name) t.Str(p.name);
  return t.bytes();
}

inline Bytes RemoveObject2(uint16_t depth) {
  return U16Bytes(depth);
}

// Action lists.
class Script {
 public:
  Script& Op(ActionCode op) {
    b_.push_back(static_cast<uint8_t>(op));
    return *this;
  }
  Script& With(ActionCode op, const Bytes& payload) {
    b_.push_back(static_cast<uint8_t>(op));
    b_.push_back(static_cast<uint8_t>(payload.size() & 0xFF));
    b_.push_back(static_cast<uint8_t>(payload.size() >> 8));
    b_.insert(b_.end(), payload.begin(), payload.end());
    return *this;
  }
  static Bytes Cstr(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
  }
  Script& Push(const std::string& s) {
    Bytes p{0};
    const Bytes c = Cstr(s);
    p.insert(p.end(), c.begin(), c.end());
    return With(ActionCode::Push, p);
  }
  Script& PushNum(float f) {
    Bytes p{1, 0, 0, 0, 0};
    std::memcpy(p.data() + 1, &f, 4);
    return With(ActionCode::Push, p);
  }
  Script& GotoFrame(uint16_t frame0) { return With(ActionCode::GotoFrame, U16Bytes(frame0)); }
  Script& GoToLabel(const std::string& l) { return With(ActionCode::GoToLabel, Cstr(l)); }
  Script& SetTarget(const std::string& t) { return With(ActionCode::SetTarget, Cstr(t)); }
  Script& GetURL(const std::string& url, const std::string& target) {
    Bytes p = Cstr(url);
    const Bytes t = Cstr(target);
    p.insert(p.end(), t.begin(), t.end());
    return With(ActionCode::GetURL, p);
  }
  Script& Jump(int16_t off) { return With(ActionCode::Jump, U16Bytes(static_cast<uint16_t>(off))); }
  Script& If(int16_t off) { return With(ActionCode::If, U16Bytes(static_cast<uint16_t>(off))); }
  Script& GetURL2() { return With(ActionCode::GetURL2, {0}); }
  Script& Append(const Script& other) {
    b_.insert(b_.end(), other.b_.begin(), other.b_.end());
    return *this;
  }
  Bytes Done() const {
    Bytes b = b_;
    b.push_back(0);
    return b;
  }
  const Bytes& bytes() const { return b_; }

 private:
  Bytes b_;
};

}  // namespace ws::player::test
