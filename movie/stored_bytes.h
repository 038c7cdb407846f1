// Little-endian reading of the stored records (the window description, the player's state
// block). The reader checks every length before it trusts it
// and fails with the field's name and its byte offset.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ws::movie {

// `Error` is the exception type thrown; its message reads "<block>: <what> at offset <n>",
// offsets counted from the enclosing block (`base` is this span's offset in it).
template <typename Error>
class ByteReader {
 public:
  ByteReader(std::span<const uint8_t> bytes, std::string block, size_t base = 0)
      : bytes_(bytes), block_(std::move(block)), base_(base) {}

  size_t pos() const { return pos_; }
  size_t size() const { return bytes_.size(); }

  [[noreturn]] void Fail(std::string_view what, size_t at) const {
    throw Error(block_ + ": " + std::string(what) + " at offset " + std::to_string(base_ + at));
  }
  void Need(size_t n, std::string_view what) const {
    if (bytes_.size() - pos_ < n) {
      Fail(std::string(what) + " runs past the end of the block (" + std::to_string(bytes_.size()) +
               " bytes)",
           pos_);
    }
  }
  uint8_t U8(std::string_view what) {
    Need(1, what);
    return bytes_[pos_++];
  }
  uint16_t U16(std::string_view what) {
    Need(2, what);
    const auto v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32(std::string_view what) {
    const uint32_t lo = U16(what);
    return lo | (static_cast<uint32_t>(U16(what)) << 16);
  }
  int32_t I32(std::string_view what) { return static_cast<int32_t>(U32(what)); }
  float F32(std::string_view what) { return std::bit_cast<float>(U32(what)); }
  std::span<const uint8_t> Bytes(size_t n, std::string_view what) {
    Need(n, what);
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const uint8_t> bytes_;
  std::string block_;
  size_t base_;
  size_t pos_ = 0;
};

}  // namespace ws::movie
