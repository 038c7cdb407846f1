/*
 * Parses the player's stored state block in one forward pass: magic, movie length, movie bytes,
 * property block opener, two extents, then the settings. The reader's position is the only cursor,
 * so the order of the reads is the format itself. A failed check throws RecordError, so a caller
 * gets a complete StateBlock or none.
 */
#include "movie/player_record.h"

#include "movie/stored_bytes.h"

namespace ws::movie {
namespace {

class Reader : public ByteReader<RecordError> {
 public:
  Reader(std::span<const uint8_t> bytes, size_t base)
      : ByteReader(bytes, "player state block", base) {}

  // Expects a type tag, a byte count, then the UTF-16 units. "High" is stored with count 10,
  // terminator included; an empty text has count 2 and skips the copying loop.
  std::string Text(std::string_view name) {
    const size_t at = pos();
    if (U16(name) != kBstr) Fail(std::string(name) + ": not a text value", at);
    const size_t count_at = pos();
    const uint32_t count = U32(name);
    if (count < 2 || count % 2 != 0) Fail(std::string(name) + ": bad text length", count_at);
    auto chars = Bytes(count, name);
    if (chars[count - 2] != 0 || chars[count - 1] != 0) {
      Fail(std::string(name) + ": text lacks its terminator", count_at);
    }
    std::string text;
    for (size_t i = 0; i + 2 < count; i += 2) {
      const uint32_t unit = chars[i] | (chars[i + 1] << 8);
      // Only ASCII survives: a unit from 0x80 up becomes '?', so a surrogate pair yields two.
      text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return text;
  }
  bool Bool(std::string_view name) {
    const size_t at = pos();
    if (U16(name) != kBool) Fail(std::string(name) + ": not a boolean value", at);
    const size_t value_at = pos();
    const uint32_t v = U16(name);
    if (v != 0 && v != 0xFFFF)
      Fail(std::string(name) + ": boolean is neither 0 nor 0xFFFF", value_at);
    return v == 0xFFFF;
  }
};

}  // namespace

StateBlock ReadStateBlock(std::span<const uint8_t> block, size_t base) {
  Reader r(block, base);
  StateBlock s;
  if (r.U32("magic") != kStateMagic) r.Fail("bad magic (expected \"fUfU\")", 0);
  const size_t length_at = r.pos();
  const uint32_t movie_length = r.U32("movie length");
  // Compared with the bytes left, not added to the position, so a huge length cannot wrap around.
  if (movie_length > block.size() - r.pos()) {
    r.Fail("movie length " + std::to_string(movie_length) + " runs past the end of the block",
           length_at);
  }
  s.movie = r.Bytes(movie_length, "movie");
  // The movie's own length field must agree with the length stored in front of it.
  if (movie_length < 8) r.Fail("movie too short to hold its header", length_at + 4);
  // The top byte is widened before its shift, since 0x80 << 24 does not fit a signed int.
  const uint32_t own = s.movie[4] | (s.movie[5] << 8) | (s.movie[6] << 16) |
                       (static_cast<uint32_t>(s.movie[7]) << 24);
  if (own != movie_length) {
    r.Fail("movie's own length " + std::to_string(own) + " disagrees with the stored length " +
               std::to_string(movie_length),
           length_at + 4 + 4);
  }
  const size_t opener_at = r.pos();
  if (r.U32("property block") != kPropertyBlockOpener)
    r.Fail("bad property block opener", opener_at);
  s.extent_x = r.U32("horizontal extent");
  s.extent_y = r.U32("vertical extent");
  PlayerProperties& p = s.properties;
  // Each read moves the cursor, so these calls must keep the stored order. The names serve error
  // messages only; the block is not checked for them.
  p.Movie = r.Text("Movie");
  p.Src = r.Text("Src");
  p.WMode = r.Text("WMode");
  p.Play = r.Bool("Play");
  p.Loop = r.Bool("Loop");
  p.Quality = r.Text("Quality");
  p.SAlign = r.Text("SAlign");
  p.Menu = r.Bool("Menu");
  p.Base = r.Text("Base");
  p.Scale = r.Text("Scale");
  p.DeviceFont = r.Bool("DeviceFont");
  p.EmbedMovie = r.Bool("EmbedMovie");
  p.BGColor = r.Text("BGColor");
  p.SWRemote = r.Text("SWRemote");
  if (r.pos() != block.size()) r.Fail("unexpected bytes after the last property", r.pos());
  return s;
}

}  // namespace ws::movie
