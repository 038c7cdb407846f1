// A small reader of the movie format for the tests: a tag walker and the few record decoders
// that the checks need. It is written apart from the writer (and from the engine's reader) so
// that the tests read the bytes the way a player would.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ws::swftest {

struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size, size_t base = 0) : d_(data), n_(size), base_(base) {}
  uint32_t Bits(int n);
  int32_t SBits(int n);
  void Align() {
    if (bit_ != 0) {
      bit_ = 0;
      ++pos_;
    }
  }
  uint8_t U8();
  uint16_t U16();
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U32();
  float F32();
  std::string String();  // NUL-terminated
  std::vector<uint8_t> Take(size_t n);
  size_t pos() const { return pos_; }
  size_t left() const { return n_ - pos_; }
  bool done() const { return pos_ >= n_; }

 private:
  void Need(size_t n) const;
  const uint8_t* d_;
  size_t n_, pos_ = 0, base_;
  int bit_ = 0;
};

struct Rect {
  int32_t xmin, xmax, ymin, ymax;
};
struct Matrix {
  int32_t a = 65536, b = 0, c = 0, d = 65536, tx = 0, ty = 0;
};
struct Cx {
  int32_t mult[4] = {256, 256, 256, 256};
  int32_t add[4] = {0, 0, 0, 0};
  bool identity() const {
    for (int i = 0; i < 4; ++i)
      if (mult[i] != 256 || add[i] != 0) return false;
    return true;
  }
};

Rect ReadRect(Reader& r);
Matrix ReadMatrix(Reader& r);
Cx ReadCx(Reader& r, bool alpha);

struct Tag {
  uint16_t code;
  size_t offset;  // of the tag header in the file
  std::vector<uint8_t> body;
};

// Tags up to and including End; throws ReadError naming the offset of a bad header.
std::vector<Tag> ReadTags(const std::vector<uint8_t>& bytes, size_t start, size_t base = 0);

struct Movie {
  std::string signature;
  uint8_t version;
  uint32_t length;
  Rect stage;
  uint16_t rate;
  uint16_t frames;
  std::vector<Tag> tags;
};
Movie ReadMovie(const std::vector<uint8_t>& file);

struct Place {
  bool move = false;
  uint16_t depth = 0;
  std::optional<uint16_t> character;
  std::optional<Matrix> matrix;
  std::optional<Cx> cx;
  std::optional<uint16_t> ratio;
  std::optional<std::string> name;
};
Place ReadPlace2(const std::vector<uint8_t>& body);

struct Action {
  uint8_t code;
  std::vector<uint8_t> payload;
  friend bool operator==(const Action&, const Action&) = default;
};
// Up to the end marker; throws if there is none.
std::vector<Action> ReadActions(Reader& r);
std::vector<Action> ReadActions(const std::vector<uint8_t>& body);

// The frames of a timeline: the tags between ShowFrames (End not included).
std::vector<std::vector<Tag>> Frames(const std::vector<Tag>& tags);

struct Sprite {
  uint16_t id, frames;
  std::vector<Tag> tags;
};
Sprite ReadSprite(const Tag& t);

}  // namespace ws::swftest
