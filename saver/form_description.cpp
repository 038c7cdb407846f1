// Reads the stored window description at start-up.
#include "saver/form_description.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "movie/player_record.h"
#include "movie/stored_bytes.h"
#include "saver/component_list.h"

namespace ws::saver {

// Turns the stored block into a FormDescription in one forward pass, throwing FormError where the
// bytes don't fit the expected layout. ReadFormDescription drives it: the fixed header, the window
// settings, one player record, one timer record, then the closing bytes, always in that order. The
// helpers share one Reader, whose position is the only link between them, so each must consume
// exactly its own part. Stated lengths are checked against the position actually reached.
// ParseGuid and Printable stand apart from the pass: one turns identifier text into bytes, the
// other makes a stored name fit to show in a message.
Guid ParseGuid(const char* text) {
  unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
  // Fixed text compiled into the program; a malformed one is a programming error.
  if (std::sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &d1, &d2, &d3, &b[0], &b[1],
                  &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]) != 11) {
    throw FormError(std::string("malformed identifier ") + text);
  }
  // The first three fields are laid out low byte first, the last eight bytes as written:
  // "{6B1E42A7-3C9D-11D1-A5F0-...}" starts A7 42 1E 6B 9D 3C D1 11 A5 F0.
  Guid g{};
  for (int i = 0; i < 4; ++i) g[static_cast<size_t>(i)] = static_cast<uint8_t>(d1 >> (8 * i));
  g[4] = static_cast<uint8_t>(d2);
  g[5] = static_cast<uint8_t>(d2 >> 8);
  g[6] = static_cast<uint8_t>(d3);
  g[7] = static_cast<uint8_t>(d3 >> 8);
  for (int i = 0; i < 8; ++i) g[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(b[i]);
  return g;
}

// Escapes everything outside printable ASCII as \xNN, so a newline comes out as \x0A. The
// backslash is escaped too (\x5C); otherwise a name holding the four characters \x0A would look
// the same as one holding a newline.
std::string Printable(std::string_view name) {
  std::string out;
  for (const char c : name) {
    // Through unsigned char, a byte such as 0xE9 prints as two hex digits and is not sign-extended
    // where char is signed.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out.push_back(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

namespace {

class Reader : public movie::ByteReader<FormError> {
 public:
  explicit Reader(std::span<const uint8_t> bytes)
      : ByteReader(bytes, "stored window description") {}

  // 16-bit length, the characters, a NUL.
  std::string Name16(std::string_view what) {
    const uint16_t n = U16(what);
    auto chars = Bytes(n, what);
    // Taken before the read, so that the error points at the byte that should have been NUL. An
    // empty name still carries its NUL, three bytes in all.
    const size_t nul_at = pos();
    if (U8(what) != 0) Fail(std::string(what) + " lacks its terminating NUL", nul_at);
    return std::string(chars.begin(), chars.end());
  }
  void Expect(uint8_t want, std::string_view what) {
    const size_t at = pos();
    const uint8_t got = U8(what);
    if (got != want) {
      char buf[64];
      std::snprintf(buf, sizeof buf, " is 0x%02X, expected 0x%02X", got, want);
      Fail(std::string(what) + buf, at);
    }
  }
};

// The icon setting's picture (code at `at`): its tag, then the icon file, whose bytes it returns.
std::vector<uint8_t> ReadIcon(Reader& r, size_t at) {
  const uint32_t length = r.U32("icon length");
  const size_t picture_at = r.pos();
  // The length covers the 8 bytes before the file (two tag letters, 16-bit flags, 32-bit file
  // length) plus the file itself. Refusing less than 8 here also keeps `length - 8` below from
  // wrapping. `at + 1` is the length field, just past the setting's code byte.
  if (length < 8 || length > r.size() - r.pos()) r.Fail("icon length out of range", at + 1);
  r.Expect('l', "icon picture tag");
  r.Expect('t', "icon picture tag");
  if (r.U16("icon picture") != 0) r.Fail("icon picture flags not zero", picture_at + 2);
  const uint32_t file_length = r.U32("icon file length");
  if (file_length != length - 8) {
    r.Fail("icon file length disagrees with the picture's length", picture_at + 4);
  }
  auto file = r.Bytes(file_length, "icon file");
  return {file.begin(), file.end()};
}

FontSetting ReadFont(Reader& r) {
  FontSetting f;
  f.version = r.U8("font");
  f.charset = r.U16("font");
  f.style = r.U8("font");
  f.weight = r.U16("font");
  f.size = r.U32("font");
  const uint8_t n = r.U8("font name length");
  auto chars = r.Bytes(n, "font name");
  f.name.assign(chars.begin(), chars.end());
  return f;
}

// Reads code-and-value settings up to the end code. A setting that is absent leaves its member of
// `w` as it was. Values have no common length prefix, so an unknown code cannot be skipped and has
// to fail.
void ReadWindowSettings(Reader& r, WindowSettings& w, size_t settings_end) {
  // An int starting below every byte value, so the first code always passes the order test. Codes
  // must rise strictly, which also rules out duplicates: 0x04 followed by 0x04 fails.
  int last_code = -1;
  while (true) {
    const size_t at = r.pos();
    const uint8_t code = r.U8("window setting code");
    if (code == kEndOfSettings) break;
    if (code <= last_code) r.Fail("window setting codes out of order", at);
    last_code = code;
    switch (code) {
      case 0x04:
        w.color = r.U32("colour setting");
        break;
      case 0x19:
        w.scale_mode = r.U16("scale setting");
        w.scale_left = r.F32("scale setting");
        w.scale_top = r.F32("scale setting");
        w.scale_width = r.F32("scale setting");
        w.scale_height = r.F32("scale setting");
        w.scale_trailer = r.U16("scale setting");
        // Written as !(x > 0) rather than x <= 0 so that a NaN is refused as well.
        if (!(w.scale_width > 0) || !(w.scale_height > 0)) r.Fail("scale is not positive", at);
        break;
      case 0x1D:
        w.border_style = r.U8("border style (0x1D)");
        break;
      case 0x22:
        w.control_box = r.U8("control box (0x22)");
        break;
      case 0x23:
        w.icon = ReadIcon(r, at);
        break;
      case 0x24:
        w.text = r.Name16("text setting");
        break;
      case 0x26:
        w.max_button = r.U8("maximise button (0x26)");
        break;
      case 0x27:
        w.min_button = r.U8("minimise button (0x27)");
        break;
      case 0x28:
        w.show_in_taskbar = r.U8("taskbar setting (0x28)");
        break;
      case 0x35:
        for (int32_t& v : w.client_area) v = r.I32("client area");
        break;
      case 0x40:
        w.font = ReadFont(r);
        break;
      case 0x46:
        w.window_state = r.U8("window state (0x46)");
        break;
      case 0x49:
        w.start_up_position = r.U8("start-up position (0x49)");
        break;
      default: {
        char buf[48];
        std::snprintf(buf, sizeof buf, "unknown window setting 0x%02X", code);
        r.Fail(buf, at);
      }
    }
    if (r.pos() > settings_end) r.Fail("window settings run past their stated length", at);
  }
  // The check in the loop catches settings that run too far; this one also catches an end code
  // that comes too early.
  if (r.pos() != settings_end) {
    r.Fail("window settings end at offset " + std::to_string(r.pos()) +
               ", not where their length says",
           kOffsetSettingsLength);
  }
}

// The record's length field counts from itself through the record's closing 0xFF.
size_t RecordEnd(Reader& r, std::string_view what) {
  // Where the count starts: with the length field at offset 100 and a length of 20, the record
  // ends at 120. The smallest length is 5, the field's own four bytes and the closing 0xFF.
  const size_t length_at = r.pos();
  const uint32_t length = r.U32(what);
  if (length < 5 || length > r.size() - length_at) {
    r.Fail(std::string(what) + " " + std::to_string(length) + " runs past the end of the block",
           length_at);
  }
  return length_at + length;
}

void ReadPlayerRecord(Reader& r, PlayerRecord& p) {
  r.Expect(kPlayerRecordMarker, "player record marker");
  const size_t end = RecordEnd(r, "player record length");
  p.number = r.U8("player component number");
  p.name = r.Name16("player name");
  const size_t kind_at = r.pos();
  if (r.U8("player kind") != kKindExternal)
    r.Fail("player record is not an external component", kind_at);
  const size_t type_at = r.pos();
  p.type_name = r.Name16("player type name");
  // The match is exact, case included. The name comes from the block, hence Printable in the
  // message.
  if (FindComponent(p.type_name) == nullptr) {
    r.Fail("type name \"" + Printable(p.type_name) + "\" is not in the component list", type_at);
  }
  bool have_state = false;
  // Unlike the window settings, properties may come in any order, and a repeated one overwrites
  // the earlier value. The closing code must lie before `end`, and the position after it must
  // equal `end`.
  while (true) {
    const size_t at = r.pos();
    if (at >= end) r.Fail("player record ends before its closing 0xFF", at);
    const uint8_t code = r.U8("player property code");
    if (code == kEndOfSettings) break;
    switch (code) {
      case 0x03:
        // Stored as 16 bits but signed: 0xFFF1 becomes -15.
        p.left = static_cast<int16_t>(r.U16("player position"));
        p.top = static_cast<int16_t>(r.U16("player position"));
        p.width = static_cast<int16_t>(r.U16("player size"));
        p.height = static_cast<int16_t>(r.U16("player size"));
        break;
      case 0x0F:
        p.tab_index = r.U16("player tab order");
        break;
      case 0x2D: {
        p.first_count = r.U32("player state count");
        const size_t length_at = r.pos();
        const uint32_t length = r.U32("player state length");
        if (length > end - r.pos()) {
          r.Fail("player state block length " + std::to_string(length) +
                     " runs past the end of its record",
                 length_at);
        }
        // Must be noted before Bytes moves the position on; ReadStateBlock is given it below as
        // the state's place in the whole block.
        p.state_block_offset = r.pos();
        p.state_block = r.Bytes(length, "player state block");
        have_state = true;
        break;
      }
      default: {
        char buf[48];
        std::snprintf(buf, sizeof buf, "unknown player property 0x%02X", code);
        r.Fail(buf, at);
      }
    }
  }
  if (r.pos() != end) r.Fail("player record's length disagrees with its contents", end);
  if (!have_state) r.Fail("player record holds no state block", end);
  // The state block is the player's to read, but a block whose state does not hold together is
  // refused here already.
  try {
    // The result is dropped; the call is made only for its checks. Its RecordError is turned into
    // a FormError, so the caller meets the same error type as for the rest of the block.
    movie::ReadStateBlock(p.state_block, p.state_block_offset);
  } catch (const movie::RecordError& e) {
    throw FormError(std::string("stored window description: ") + e.what());
  }
}

// Same framing as the player record, with its own codes: here left and top are separate 32-bit
// settings, not 16-bit fields of one.
void ReadTimerRecord(Reader& r, TimerRecord& t) {
  r.Expect(kTimerRecordMarker, "timer record marker");
  const size_t end = RecordEnd(r, "timer record length");
  t.number = r.U8("timer component number");
  t.name = r.Name16("timer name");
  r.Expect(kKindTimer, "timer kind");
  while (true) {
    const size_t at = r.pos();
    if (at >= end) r.Fail("timer record ends before its closing 0xFF", at);
    const uint8_t code = r.U8("timer setting code");
    if (code == kEndOfSettings) break;
    switch (code) {
      case 0x03:
        t.interval = r.I32("timer interval");
        break;
      case 0x07:
        t.left = r.I32("timer left");
        break;
      case 0x08:
        t.top = r.I32("timer top");
        break;
      default: {
        char buf[48];
        std::snprintf(buf, sizeof buf, "unknown timer setting 0x%02X", code);
        r.Fail(buf, at);
      }
    }
  }
  if (r.pos() != end) r.Fail("timer record's length disagrees with its contents", end);
  // Tested after the loop, so it judges the value finally left in `t`, whichever settings were
  // present.
  if (t.interval <= 0) r.Fail("timer interval is not positive", end);
}

}  // namespace

FormDescription ReadFormDescription(std::span<const uint8_t> block) {
  Reader r(block);
  FormDescription f;
  auto signature = r.Bytes(4, "signature");
  if (!std::equal(signature.begin(), signature.end(), kFormSignature.begin())) {
    r.Fail("bad signature (expected FF CC 31 00)", 0);
  }
  r.Expect(kFormHeaderByte, "header byte");
  auto guid = [&](Guid& g) {
    auto b = r.Bytes(16, "identifier");
    std::copy(b.begin(), b.end(), g.begin());
  };
  guid(f.class_id);
  guid(f.interface_id);
  guid(f.type_id);
  // The identifiers are copied byte for byte, so this compares them in stored order.
  if (f.type_id != kWindowTypeId)
    r.Fail("window type identifier is not the standard window's", kOffsetTypeId);
  // Skipped without looking at their values.
  r.Bytes(36, "reserved bytes");

  const uint32_t description_length = r.U32("description length");
  // The length counts from its own field to the end of the block. The reads above take 4 + 1 + 3 *
  // 16 + 36 = 89 bytes, so a 1000-byte block must state 911. kOffsetDescriptionLength has to agree
  // with those reads if the header's layout changes.
  if (description_length != block.size() - kOffsetDescriptionLength) {
    r.Fail("description length " + std::to_string(description_length) + " disagrees with the " +
               std::to_string(block.size()) + "-byte block",
           kOffsetDescriptionLength);
  }
  const uint32_t settings_length = r.U32("settings length");
  if (settings_length > block.size() - kOffsetSettingsLength) {
    r.Fail("settings length runs past the end of the block", kOffsetSettingsLength);
  }
  // Also counted from its own field, so it includes the component number, name and kind read next.
  // A length too short for them passes here and fails in ReadWindowSettings.
  const size_t settings_end = kOffsetSettingsLength + settings_length;
  r.Expect(0, "window component number");
  f.name = r.Name16("window name");
  r.Expect(kKindWindow, "window kind");
  ReadWindowSettings(r, f.window, settings_end);
  ReadPlayerRecord(r, f.player);
  ReadTimerRecord(r, f.timer);
  for (uint8_t want : kClosingBytes) r.Expect(want, "closing byte");
  // Nothing may follow the closing bytes; the parts read must account for the whole block.
  if (r.pos() != block.size()) r.Fail("unexpected bytes after the closing bytes", r.pos());
  return f;
}

}  // namespace ws::saver
