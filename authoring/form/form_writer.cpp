// Builds the stored window description at build time.

#include "authoring/form/form_writer.h"

#include "authoring/byte_writer.h"
#include "authoring/form/icon.h"
#include "movie/player_record.h"
#include "saver/form_description.h"

namespace ws::authoring::form {

using namespace ws::saver;  // the description's layout: codes, identifiers, settings
namespace {

// Serialises the window as one packed byte stream: identifiers, the window's settings, the player
// record carrying the movie, the timer record, then the closing bytes. A setting is a code byte
// followed by a value whose width and layout depend on that code, so widths and order must match
// what the reader expects. Lengths that depend on later content are written as a zero U32 at a
// remembered offset and patched once that content is complete.
class Out : public ByteWriter {
 public:
  void Name16(std::string_view s) {  // 16-bit length, the characters, a NUL
    U16(static_cast<uint32_t>(s.size()));
    for (char c : s) U8(static_cast<uint8_t>(c));
    U8(0);
  }
};

void WriteWindowSettings(Out& o, const WindowSettings& w) {
  o.U8(0x04);
  o.U32(w.color);
  o.U8(0x19);
  o.U16(w.scale_mode);
  o.F32(w.scale_left);
  o.F32(w.scale_top);
  o.F32(w.scale_width);
  o.F32(w.scale_height);
  o.U16(w.scale_trailer);
  o.U8(0x1D);
  o.U8(w.border_style);
  o.U8(0x22);
  o.U8(w.control_box);
  o.U8(0x23);  // the icon: a picture holding the icon file
  // The outer count covers the eight bytes of 'l', 't', the zero U16 and the inner count as well
  // as the icon, so a 1078-byte icon gives 1086 here and 1078 below.
  o.U32(static_cast<uint32_t>(8 + w.icon.size()));
  o.U8('l');
  o.U8('t');
  o.U16(0);
  o.U32(static_cast<uint32_t>(w.icon.size()));
  o.Raw(w.icon);
  o.U8(0x24);
  o.Name16(w.text);
  o.U8(0x26);
  o.U8(w.max_button);
  o.U8(0x27);
  o.U8(w.min_button);
  o.U8(0x28);
  o.U8(w.show_in_taskbar);
  o.U8(0x35);
  for (int32_t v : w.client_area) o.I32(v);
  o.U8(0x40);
  o.U8(w.font.version);
  o.U16(w.font.charset);
  o.U8(w.font.style);
  o.U16(w.font.weight);
  o.U32(w.font.size);
  // Unlike Name16, the font name has a one-byte length and no closing NUL.
  o.U8(static_cast<uint32_t>(w.font.name.size()));
  for (char c : w.font.name) o.U8(static_cast<uint8_t>(c));
  o.U8(0x46);
  o.U8(w.window_state);
  o.U8(0x49);
  o.U8(w.start_up_position);
}

void WritePlayerRecord(Out& o, std::span<const uint8_t> movie) {
  const std::vector<uint8_t> state = WriteStateBlock(movie, movie::PlayerProperties{});
  o.U8(kPlayerRecordMarker);
  const size_t length_at = o.Size();
  o.U32(0);  // record length, below
  o.U8(2);   // component number
  o.Name16("swfPlay");
  o.U8(kKindExternal);
  o.Name16("VectorMovieObjectsCtl.VectorMoviePlayer");
  o.U8(0x03);  // position and size, twips
  o.U16(120);
  o.U16(120);
  o.U16(6405);
  o.U16(4800);
  o.U8(0x0F);  // place in the tab order
  o.U16(0);
  o.U8(0x2D);  // persisted state
  // Two counts precede the state: the first is larger by kStateCountExcess, the second is the
  // exact number of bytes that follow.
  o.U32(static_cast<uint32_t>(state.size()) + kStateCountExcess);
  o.U32(static_cast<uint32_t>(state.size()));
  o.Raw(state);
  o.U8(kEndOfSettings);
  o.PatchU32(length_at, static_cast<uint32_t>(o.Size() - length_at));
}

void WriteTimerRecord(Out& o) {
  o.U8(kTimerRecordMarker);
  const size_t length_at = o.Size();
  o.U32(0);
  o.U8(1);  // component number
  o.Name16("tmrAnimation");
  o.U8(kKindTimer);
  o.U8(0x03);  // Interval
  o.I32(100);
  o.U8(0x07);  // Left
  o.I32(120);
  o.U8(0x08);  // Top
  o.I32(7440);
  o.U8(kEndOfSettings);
  // The length counts its own four bytes but not the marker before it: 4 + 1 + 15 for the name + 1
  // + 15 for three settings + 1 = 37.
  o.PatchU32(length_at, static_cast<uint32_t>(o.Size() - length_at));
}

}  // namespace

std::vector<uint8_t> WriteFormDescription(std::span<const uint8_t> movie) {
  Out o;
  o.Raw(kFormSignature);
  o.U8(kFormHeaderByte);
  o.Raw(kWindowClassId);
  o.Raw(kWindowInterfaceId);
  o.Raw(kWindowTypeId);
  for (int i = 0; i < 36; ++i) o.U8(0);
  const size_t description_at = o.Size();
  o.U32(0);  // description length, below
  const size_t settings_at = o.Size();
  o.U32(0);  // settings length, below
  o.U8(0);   // component number: the window itself
  o.Name16("frmScreenSaver");
  o.U8(kKindWindow);
  WindowSettings settings;
  settings.icon = MakeWatchIcon();
  WriteWindowSettings(o, settings);
  o.U8(kEndOfSettings);
  // Patched before the player and timer records are added, so this length ends with the window's
  // own end marker, while the description length runs on through the closing bytes.
  o.PatchU32(settings_at, static_cast<uint32_t>(o.Size() - settings_at));
  WritePlayerRecord(o, movie);
  WriteTimerRecord(o);
  o.Raw(kClosingBytes);
  o.PatchU32(description_at, static_cast<uint32_t>(o.Size() - description_at));
  // bytes is a member of o, not a local, so without the move it would be copied.
  return std::move(o.bytes);
}

}  // namespace ws::authoring::form
