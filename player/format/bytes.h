// Engine-internal header.
// Byte and bit reading over a movie's bytes. Every read is checked against the end of the
// data in hand; a read past it throws MovieError naming the tag being read and the offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "player/format/error.h"
#include "player/model/model.h"

namespace ws::player::format {

// Cursor over a borrowed span that decodes little-endian integers, strings and bit-packed records.
// Byte reads and bit reads share one position: pos_ counts whole bytes taken, while cur_ and bit_
// hold the unread tail of the last byte that UBits fetched. Byte reads first drop that tail
// through Align, whereas consecutive bit reads carry on through it. The bytes are not copied, so
// they must outlive the reader and the spans it returns.
class ByteReader {
 public:
  // `base` is the offset of data[0] in the whole movie, for messages.
  ByteReader(std::span<const uint8_t> data, size_t base, std::string_view what)
      : data_(data), base_(base), what_(what) {}

  size_t Pos() const { return pos_; }
  size_t Offset() const { return base_ + pos_; }  // offset in the whole movie
  size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ >= data_.size(); }
  std::string_view What() const { return what_; }
  std::span<const uint8_t> Data() const { return data_; }

  [[noreturn]] void Fail(const std::string& problem) const;

  // Comparing with Remaining() instead of adding n to pos_ means a huge n cannot wrap around and
  // pass. The subtraction in Remaining() holds because pos_ never exceeds the data size.
  void Need(size_t n) const {
    if (n > Remaining())
      Fail("data ends early (needs " + std::to_string(n) + " bytes, " +
           std::to_string(Remaining()) + " left)");
  }

  uint8_t U8() {
    Align();
    Need(1);
    return data_[pos_++];
  }
  uint16_t U16() {
    Align();
    Need(2);
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    Align();
    Need(4);
    // Each byte is widened before shifting, since a top byte of 0x80 or more shifted by 24 as a
    // plain int would not fit.
    const uint32_t v = static_cast<uint32_t>(data_[pos_]) |
                       (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                       (static_cast<uint32_t>(data_[pos_ + 2]) << 16) |
                       (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  float F32() {
    const uint32_t bits = U32();
    float f;
    static_assert(sizeof f == sizeof bits);
    __builtin_memcpy(&f, &bits, sizeof f);
    return f;
  }
  std::span<const uint8_t> Bytes(size_t n) {
    Align();
    Need(n);
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  void Skip(size_t n) { (void)Bytes(n); }
  // A zero-terminated string.
  std::string CString() {
    Align();
    size_t end = pos_;
    while (end < data_.size() && data_[end] != 0) ++end;
    // pos_ has not moved yet, so the reported offset is where the string starts.
    if (end >= data_.size()) Fail("string runs past the end of its data");
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), end - pos_);
    pos_ = end + 1;
    return s;
  }
  // A string of `n` bytes.
  std::string FixedString(size_t n) {
    auto b = Bytes(n);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
  }

  // Bit fields, most significant bit first, within bytes.
  uint32_t UBits(unsigned n) {
    if (n == 0) return 0;
    if (n > 32) Fail("bit field wider than 32 bits");
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
      if (bit_ == 0) {
        Need(1);
        cur_ = data_[pos_++];
        bit_ = 8;
      }
      --bit_;
      v = (v << 1) | ((cur_ >> bit_) & 1u);
    }
    return v;
  }
  int32_t SBits(unsigned n) {
    if (n == 0) return 0;
    const uint32_t v = UBits(n);
    // Copies the sign bit upward: for n = 5, 11110 is 30, and setting bits 5 to 31 gives -2. The n
    // < 32 test avoids an undefined shift by the full width.
    if (n < 32 && (v & (1u << (n - 1)))) return static_cast<int32_t>(v | (~0u << n));
    return static_cast<int32_t>(v);
  }
  bool Flag() { return UBits(1) != 0; }
  void Align() { bit_ = 0; }

  // Records shared by many tags.
  Rect ReadRect() {
    Align();
    // The 5-bit width is at most 31, and a width of 0 makes all four edges 0.
    const unsigned n = UBits(5);
    Rect r;
    r.xmin = SBits(n);
    r.xmax = SBits(n);
    r.ymin = SBits(n);
    r.ymax = SBits(n);
    Align();
    return r;
  }
  Matrix ReadMatrix() {
    Align();
    Matrix m;
    if (Flag()) {
      const unsigned n = UBits(5);
      // Values are 16.16 fixed point, so a raw 32768 becomes 0.5.
      m.a = SBits(n) / 65536.0;
      m.d = SBits(n) / 65536.0;
    }
    if (Flag()) {
      const unsigned n = UBits(5);
      m.b = SBits(n) / 65536.0;
      m.c = SBits(n) / 65536.0;
    }
    // Translation has no presence flag and is not scaled.
    const unsigned n = UBits(5);
    m.tx = SBits(n);
    m.ty = SBits(n);
    Align();
    return m;
  }
  ColorTransform ReadCxform(bool with_alpha) {
    Align();
    ColorTransform cx;
    // The add flag comes first, yet the multipliers precede the add terms in the data.
    const bool add = Flag();
    const bool mult = Flag();
    const unsigned n = UBits(4);
    if (mult) {
      cx.rm = static_cast<float>(SBits(n)) / 256.0f;
      cx.gm = static_cast<float>(SBits(n)) / 256.0f;
      cx.bm = static_cast<float>(SBits(n)) / 256.0f;
      // with_alpha must match the record, because it decides how many bits are consumed. A raw 256
      // means a factor of 1.0.
      if (with_alpha) cx.am = static_cast<float>(SBits(n)) / 256.0f;
    }
    if (add) {
      cx.ra = static_cast<float>(SBits(n));
      cx.ga = static_cast<float>(SBits(n));
      cx.ba = static_cast<float>(SBits(n));
      if (with_alpha) cx.aa = static_cast<float>(SBits(n));
    }
    Align();
    return cx;
  }
  RGBA ReadRGB() {
    auto b = Bytes(3);
    return {b[0], b[1], b[2], 255};
  }
  RGBA ReadRGBA() {
    auto b = Bytes(4);
    return {b[0], b[1], b[2], b[3]};
  }

 private:
  std::span<const uint8_t> data_;
  size_t base_ = 0;
  std::string what_;
  size_t pos_ = 0;
  uint8_t cur_ = 0;
  // Unread bits left in cur_, from 0 to 8; at 0 the next bit read fetches a new byte.
  unsigned bit_ = 0;
};

inline void ByteReader::Fail(const std::string& problem) const {
  throw MovieError(what_ + " at byte offset " + std::to_string(Offset()) + ": " + problem);
}

}  // namespace ws::player::format
