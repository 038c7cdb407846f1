/*
 * Decodes movie bytes into plain structs that the tests can compare, and throws ReadError on input
 * that is cut short. Reader is a cursor over borrowed bytes, which must outlive it: bit reads may
 * stop inside a byte, and byte reads first skip what is left of it. ReadMovie decodes the header
 * and leaves the rest to ReadTags, which cuts the stream into tags with copied bodies. Those
 * bodies are then opened one at a time by ReadPlace2, ReadActions or ReadSprite, while Frames
 * groups a tag list by frame.
 */
#include "tests/authoring/swf_test_reader.h"

#include <cstring>

namespace ws::swftest {

// Comparing with the bytes left, and not with pos_ + n, keeps a huge n from overflowing. This
// relies on pos_ never passing n_.
void Reader::Need(size_t n) const {
  if (n_ - pos_ < n) throw ReadError("read past the end at byte " + std::to_string(base_ + pos_));
}

// Takes the highest bit of each byte first. From 0x78, Bits(5) gives 01111 = 15 and leaves bit_ at
// 5 for the next read.
uint32_t Reader::Bits(int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    Need(1);
    const uint32_t bit = (d_[pos_] >> (7 - bit_)) & 1u;
    v = (v << 1) | bit;
    if (++bit_ == 8) {
      bit_ = 0;
      ++pos_;
    }
  }
  return v;
}

int32_t Reader::SBits(int n) {
  // A field may be zero bits wide and then means 0; the shift by n - 1 below would be undefined
  // for it.
  if (n == 0) return 0;
  const uint32_t v = Bits(n);
  // Copies the sign bit upwards: 110 in 3 bits is 6, and with the upper bits set it becomes -2. At
  // 32 bits there is nothing to extend, and 1u << 32 would be undefined.
  if (n < 32 && (v >> (n - 1)) & 1u) return static_cast<int32_t>(v | ~((1u << n) - 1u));
  return static_cast<int32_t>(v);
}

uint8_t Reader::U8() {
  if (bit_ != 0) {
    bit_ = 0;
    ++pos_;
  }
  Need(1);
  return d_[pos_++];
}
uint16_t Reader::U16() {
  // The low byte is read in a statement of its own, as C++ does not fix which operand of | is
  // evaluated first.
  const uint16_t lo = U8();
  return static_cast<uint16_t>(lo | U8() << 8);
}
uint32_t Reader::U32() {
  const uint32_t lo = U16();
  return lo | static_cast<uint32_t>(U16()) << 16;
}
float Reader::F32() {
  const uint32_t v = U32();
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
std::string Reader::String() {
  std::string s;
  for (;;) {
    const uint8_t c = U8();
    if (c == 0) return s;
    s.push_back(static_cast<char>(c));
  }
}
std::vector<uint8_t> Reader::Take(size_t n) {
  Align();
  Need(n);
  std::vector<uint8_t> v(d_ + pos_, d_ + pos_ + n);
  pos_ += n;
  return v;
}

Rect ReadRect(Reader& r) {
  const int n = static_cast<int>(r.Bits(5));
  // Braces evaluate from left to right, so the four reads happen in the order of the fields.
  Rect x{r.SBits(n), r.SBits(n), r.SBits(n), r.SBits(n)};
  r.Align();
  return x;
}

// Scale and skew are each announced by a flag bit and keep the identity defaults when absent. The
// translation has no flag; its width is 0 when there is none.
Matrix ReadMatrix(Reader& r) {
  Matrix m;
  if (r.Bits(1)) {
    const int n = static_cast<int>(r.Bits(5));
    m.a = r.SBits(n);
    m.d = r.SBits(n);
  }
  if (r.Bits(1)) {
    const int n = static_cast<int>(r.Bits(5));
    m.b = r.SBits(n);
    m.c = r.SBits(n);
  }
  const int n = static_cast<int>(r.Bits(5));
  m.tx = r.SBits(n);
  m.ty = r.SBits(n);
  r.Align();
  return m;
}

Cx ReadCx(Reader& r, bool alpha) {
  Cx c;
  // The add flag comes before the multiply flag, yet the multiply terms come before the add terms.
  const bool add = r.Bits(1), mult = r.Bits(1);
  const int n = static_cast<int>(r.Bits(4));
  const int channels = alpha ? 4 : 3;
  if (mult)
    for (int i = 0; i < channels; ++i) c.mult[i] = r.SBits(n);
  if (add)
    for (int i = 0; i < channels; ++i) c.add[i] = r.SBits(n);
  r.Align();
  return c;
}

std::vector<Tag> ReadTags(const std::vector<uint8_t>& bytes, size_t start, size_t base) {
  std::vector<Tag> tags;
  Reader r(bytes.data() + start, bytes.size() - start, base + start);
  for (;;) {
    const size_t at = base + start + r.pos();
    if (r.done()) throw ReadError("no End tag before byte " + std::to_string(at));
    const uint16_t head = r.U16();
    Tag t{static_cast<uint16_t>(head >> 6), at, {}};
    // The low six bits hold the length and the rest the code: 0x09C8 is code 39 with 8 bytes. The
    // value 63 says that a 32-bit length follows.
    uint32_t len = head & 0x3F;
    if (len == 0x3F) len = r.U32();
    // Checked before Take so that the error names the tag and its header, not just the place where
    // the bytes ran out.
    if (len > r.left())
      throw ReadError("tag " + std::to_string(t.code) + " at byte " + std::to_string(at) +
                      " runs past the end");
    t.body = r.Take(len);
    tags.push_back(std::move(t));
    if (tags.back().code == 0) return tags;
  }
}

Movie ReadMovie(const std::vector<uint8_t>& file) {
  Reader r(file.data(), file.size());
  Movie m;
  m.signature = {static_cast<char>(r.U8()), static_cast<char>(r.U8()), static_cast<char>(r.U8())};
  m.version = r.U8();
  m.length = r.U32();
  m.stage = ReadRect(r);
  m.rate = r.U16();
  m.frames = r.U16();
  m.tags = ReadTags(file, r.pos());
  return m;
}

// The optional fields carry no marks of their own, so they have to be read in the order of their
// flag bits.
Place ReadPlace2(const std::vector<uint8_t>& body) {
  Reader r(body.data(), body.size());
  Place p;
  const uint8_t f = r.U8();
  p.move = f & 0x01;
  p.depth = r.U16();
  if (f & 0x02) p.character = r.U16();
  if (f & 0x04) p.matrix = ReadMatrix(r);
  if (f & 0x08) p.cx = ReadCx(r, true);
  if (f & 0x10) p.ratio = r.U16();
  if (f & 0x20) p.name = r.String();
  if (f & 0xC0) throw ReadError("unexpected clip depth or clip actions in a placement");
  if (!r.done()) throw ReadError("placement has trailing bytes");
  return p;
}

std::vector<Action> ReadActions(Reader& r) {
  std::vector<Action> out;
  for (;;) {
    const uint8_t code = r.U8();
    if (code == 0) return out;
    Action a{code, {}};
    // Codes from 0x80 up carry a 16-bit length and a payload; lower ones are a single byte.
    if (code >= 0x80) a.payload = r.Take(r.U16());
    out.push_back(std::move(a));
  }
}

std::vector<Action> ReadActions(const std::vector<uint8_t>& body) {
  Reader r(body.data(), body.size());
  auto a = ReadActions(r);
  if (!r.done()) throw ReadError("bytes after the end of the actions");
  return a;
}

// Each ShowFrame closes the current frame by opening another, so a well-formed timeline ends with
// one empty frame, which is dropped: A, ShowFrame, B, ShowFrame, End gives {A} and {B}.
std::vector<std::vector<Tag>> Frames(const std::vector<Tag>& tags) {
  std::vector<std::vector<Tag>> frames(1);
  for (const auto& t : tags) {
    if (t.code == 0) break;
    if (t.code == 1) {
      frames.emplace_back();
    } else {
      frames.back().push_back(t);
    }
  }
  if (!frames.back().empty()) throw ReadError("tags after the last frame");
  frames.pop_back();
  return frames;
}

Sprite ReadSprite(const Tag& t) {
  Reader r(t.body.data(), t.body.size());
  Sprite s;
  s.id = r.U16();
  s.frames = r.U16();
  s.tags = ReadTags(t.body, 4, t.offset);
  size_t used = 4;
  // Adds up the encoded size, with a 2-byte header for bodies under 63 bytes and 6 bytes
  // otherwise. A short body behind a long header breaks the sum too and is refused.
  for (const auto& x : s.tags) used += x.body.size() + (x.body.size() >= 63 ? 6 : 2);
  if (used != t.body.size()) throw ReadError("sprite body has bytes after its End tag");
  return s;
}

}  // namespace ws::swftest
