// Writes the player's state block at build time: the movie and the fourteen settings.
#include <cmath>

#include "authoring/byte_writer.h"
#include "authoring/form/form_writer.h"
#include "movie/player_record.h"

namespace ws::authoring::form {
namespace {

using movie::kBool;
using movie::kBstr;

// The length counts bytes, terminator included: "abc" gives 3 * 2 + 2 = 8, and an empty text gives
// 2.
void PutText(ByteWriter& out, std::string_view text) {
  out.U16(kBstr);
  out.U32(static_cast<uint32_t>(text.size() * 2 + 2));
  // Going through uint8_t stops a char from 0x80 up being sign-extended: 0xE9 becomes 0x00E9, not
  // 0xFFE9.
  for (char c : text) out.U16(static_cast<uint8_t>(c));
  out.U16(0);
}
void PutBool(ByteWriter& out, bool v) {
  out.U16(kBool);
  out.U16(v ? 0xFFFF : 0);
}

}  // namespace

// An inch is 1440 twips or 2540 hundredths of a millimetre, so 6400 twips give 11289. Only the low
// 16 bits carry the size.
uint32_t ExtentWord(int twips) {
  const auto hundredths_mm = static_cast<uint32_t>(std::lround(twips * 2540.0 / 1440.0));
  return (hundredths_mm & 0xFFFF) | (uint32_t{movie::kExtentHighHalf} << 16);
}

std::vector<uint8_t> WriteStateBlock(std::span<const uint8_t> movie,
                                     const movie::PlayerProperties& p) {
  ByteWriter out;
  out.bytes.reserve(movie.size() + 512);
  out.U32(movie::kStateMagic);
  out.U32(static_cast<uint32_t>(movie.size()));
  out.Raw(movie);
  out.U32(movie::kPropertyBlockOpener);
  out.U32(ExtentWord(6400));
  out.U32(ExtentWord(4800));
  // The properties carry no names, so their order alone identifies them.
  PutText(out, p.Movie);
  PutText(out, p.Src);
  PutText(out, p.WMode);
  PutBool(out, p.Play);
  PutBool(out, p.Loop);
  PutText(out, p.Quality);
  PutText(out, p.SAlign);
  PutBool(out, p.Menu);
  PutText(out, p.Base);
  PutText(out, p.Scale);
  PutBool(out, p.DeviceFont);
  PutBool(out, p.EmbedMovie);
  PutText(out, p.BGColor);
  PutText(out, p.SWRemote);
  // The explicit move is needed because a member of a local object would otherwise be copied on
  // return.
  return std::move(out.bytes);
}

}  // namespace ws::authoring::form
