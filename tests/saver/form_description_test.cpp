/*
 * Builds a form description around a fake movie with WriteFormDescription and holds it against the
 * expected byte layout and against what ReadFormDescription makes of it. The first tests read raw
 * bytes at fixed offsets and then the parsed fields, so writer and reader cannot drift together
 * unnoticed. The later tests damage copies of the same block and expect a FormError that names the
 * failing check and an offset. Offsets and lengths depend on each other throughout: a change to
 * the layout has to be carried through the constants, the fixture and the damage cases together.
 */
#include "saver/form_description.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "authoring/form/form_writer.h"
#include "movie/player_record.h"

namespace ws::saver {
namespace {

// Where the checked fields lie: in the block's head, ...
constexpr size_t kHeaderByte = 4, kWindowNumber = 97, kWindowNameEnd = 114, kWindowKind = 115;
// ... in each record (from its marker), ...
constexpr size_t kRecordLength = 1;
// ... in the player's record, ...
constexpr size_t kPlayerKind = 16, kPlayerTypeName = 19, kTabOrderCode = 68, kStateCode = 71,
                 kStateLength = 76;
// ... in the timer's record, ...
constexpr size_t kTimerKind = 21, kTimerSettingCode = 22, kTimerInterval = 23;
// ... in the state block, and among the fourteen property values (each a 16-bit type, then
// Movie's 32-bit count and 126 bytes of text; Play the fourth, after three texts).
constexpr size_t kMovieLength = 4, kPropertyBlockOpener = 12, kMovieTextEnd = 6 + 125,
                 kPlayValue = 284;

using authoring::form::WriteFormDescription;

// The result has a consistent header and filler for the rest: the length is stored little-endian
// in bytes 4 to 7, so 5000 (0x1388) becomes 88 13 00 00. The length must be at least 8, since the
// header bytes are written without a check. The stored length has to equal the vector's size,
// because the reader compares it with the movie length in the state block.
std::vector<uint8_t> FakeMovie(uint32_t length) {
  std::vector<uint8_t> m(length, 0xAB);
  m[0] = 'F';
  m[1] = 'W';
  m[2] = 'S';
  m[3] = 4;
  for (int i = 0; i < 4; ++i)
    m[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
  return m;
}

// Reads little-endian with no bounds check, so all four bytes from `at` must exist. The top byte
// is widened to unsigned before the shift, which keeps a byte of 0x80 or more out of the sign bit
// of an int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
// Copies exactly n bytes, NULs included. Expected values that contain a NUL are therefore built
// with an explicit length, as a plain literal would stop at the first one.
std::string Chars(const std::vector<uint8_t>& b, size_t at, size_t n) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

// The test framework makes a new fixture for each test, so the block is written afresh every time.
// The members are const, and the damage tests work on copies.
class FormBlock : public ::testing::Test {
 protected:
  // Declaration order matters here: block is built from movie, and the offsets below it are
  // computed from members that must already be initialised.
  const std::vector<uint8_t> movie = FakeMovie(5000);
  const std::vector<uint8_t> block = WriteFormDescription(movie);
  // The window settings end here: their length field lies at 93 and holds 1206, and 93 + 1206 =
  // 1299.
  const size_t player_at = 1299;
  // The state block's bytes start after 80 bytes of player record, the last four of which (76 to
  // 79) hold the state block's length.
  const size_t state_at = player_at + 80;
  // Counted from the end, because the movie's length shifts everything behind it. The 40 bytes are
  // the timer's record of 38, from its marker to its closing 0xFF, and the two closing bytes of
  // the block.
  const size_t timer_at = block.size() - 40;
};

TEST_F(FormBlock, HeadAndWindowSettingsLieWhereTheyBelong) {
  EXPECT_EQ(Chars(block, 0, 4), std::string("\xFF\xCC\x31\x00", 4));
  EXPECT_EQ(block[4], 0x02);
  EXPECT_EQ(0, std::memcmp(&block[37], kWindowTypeId.data(), 16));
  // {33AD4F3A-6699-11CF-B70C-00AA0060D393} as stored.
  const uint8_t type_id[16] = {0x3A, 0x4F, 0xAD, 0x33, 0x99, 0x66, 0xCF, 0x11,
                               0xB7, 0x0C, 0x00, 0xAA, 0x00, 0x60, 0xD3, 0x93};
  // Comparing with bytes spelled out here pins the constant kWindowTypeId as well, which the check
  // above would simply follow if it changed. The first three groups of the identifier are stored
  // little-endian, the last eight bytes in reading order.
  EXPECT_EQ(0, std::memcmp(&block[37], type_id, 16));
  for (size_t i = 53; i < 89; ++i) EXPECT_EQ(block[i], 0) << i;
  // The length counts from its own first byte to the end of the block, so its own four bytes are
  // included. The settings length at 93 is measured in the same way.
  EXPECT_EQ(U32(block, 89), block.size() - 89);
  EXPECT_EQ(U32(block, 93), 1206u);
  EXPECT_EQ(block[97], 0);
  // The stored name length leaves out the terminating NUL: 14 characters at 100 to 113, the NUL at
  // 114, and the window's kind at 115.
  EXPECT_EQ(U16(block, 98), 14);
  EXPECT_EQ(Chars(block, 100, 15), std::string("frmScreenSaver\0", 15));
  EXPECT_EQ(block[115], 0x0D);
  EXPECT_EQ(block[116], 0x04);
  EXPECT_EQ(U32(block, 117), 0x80000008u);
  EXPECT_EQ(block[121], 0x19);
  // The scale width lies inside setting 0x19: its code is at 121, and 121 + 1 + 2 + 8 = 132. The
  // damage case for a scale that is not positive uses the same sum.
  EXPECT_EQ(std::bit_cast<float>(U32(block, 132)), 10.0f);
  EXPECT_EQ(U16(block, 140), 99);
  EXPECT_EQ(block[1298], 0xFF);
  EXPECT_EQ(block[player_at], 0x01);
  EXPECT_EQ(block[timer_at - 2 + 2], 0x03);
  EXPECT_EQ(block[block.size() - 2], 0x02);
  EXPECT_EQ(block[block.size() - 1], 0x04);

  // The raw bytes are settled by now, so a failure from here on points to the reader.
  const FormDescription d = ReadFormDescription(block);
  EXPECT_EQ(d.name, "frmScreenSaver");
  EXPECT_EQ(d.window.text, "Form1");
  EXPECT_EQ(d.window.font, FontSetting{});
  EXPECT_EQ(d.window.client_area, (std::array<int32_t, 4>{15, 15, 10005, 8325}));
  EXPECT_EQ(d.window.scale_width, 10.0f);
  EXPECT_EQ(d.window.scale_height, 10.0f);
}

TEST_F(FormBlock, PlayerRecordAndStateBlockAgreeWithTheirContents) {
  const FormDescription d = ReadFormDescription(block);
  // The property values take 374 bytes: the stored scale setting is "ShowAll" (7 characters).
  const size_t state_len = 8 + movie.size() + 12 + 374;
  // With the 5000-byte movie state_len is 8 + 5000 + 12 + 374 = 5394, and the record length is
  // 5474. Added to the marker's offset, that length gives the position of the record's closing
  // 0xFF, which is checked below.
  EXPECT_EQ(U32(block, player_at + 1), 80 + state_len);
  EXPECT_EQ(block[player_at + 5], 2);
  EXPECT_EQ(Chars(block, player_at + 8, 8), std::string("swfPlay\0", 8));
  EXPECT_EQ(block[player_at + 16], 0xFF);
  EXPECT_EQ(U16(block, player_at + 17), 39);
  EXPECT_EQ(Chars(block, player_at + 19, 39), "VectorMovieObjectsCtl.VectorMoviePlayer");
  EXPECT_EQ(block[player_at + 59], 0x03);
  EXPECT_EQ(U16(block, player_at + 60), 120);
  EXPECT_EQ(U16(block, player_at + 64), 6405);
  EXPECT_EQ(U16(block, player_at + 66), 4800);
  EXPECT_EQ(block[player_at + 68], 0x0F);
  EXPECT_EQ(block[player_at + 71], 0x2D);
  EXPECT_EQ(U32(block, player_at + 72), state_len + 20238);
  EXPECT_EQ(U32(block, player_at + 76), state_len);
  EXPECT_EQ(block[state_at + state_len], 0xFF);
  EXPECT_EQ(d.player.state_block.size(), state_len);
  // The reader reports the offset within the whole block, not within the player's record.
  EXPECT_EQ(d.player.state_block_offset, state_at);

  // State block: magic, the movie copied unchanged, the property block.
  EXPECT_EQ(Chars(block, state_at, 4), "fUfU");
  EXPECT_EQ(U32(block, state_at + 4), movie.size());
  EXPECT_EQ(0, std::memcmp(&block[state_at + 8], movie.data(), movie.size()));
  const size_t props = state_at + 8 + movie.size();
  EXPECT_EQ(U32(block, props), 0x300u);
  EXPECT_EQ(U32(block, props + 4), (0x0040u << 16) | 11289u);
  EXPECT_EQ(U32(block, props + 8), (0x0040u << 16) | 8467u);
  // The fourteen values: type and count of each, at the offsets that follow from them.
  struct Value {
    size_t offset;  // from the first value
    uint16_t type;
    // For a text this is the 32-bit byte count, for a boolean the 16-bit value itself.
    uint32_t count_or_value;
  };
  // A text takes 2 + 4 + count bytes and a boolean 2 + 2. The first text thus ends at 6 + 126 =
  // 132, the second at 264, the third at 264 + 6 + 14 = 284, where the first boolean starts. A
  // count of 2 is an empty text, holding its two-byte terminator alone; 0xFFFF is a boolean's
  // true.
  const Value values[] = {{0, 8, 126},       {132, 8, 126}, {264, 8, 14}, {284, 11, 0},
                          {288, 11, 0xFFFF}, {292, 8, 10},  {308, 8, 2},  {316, 11, 0},
                          {320, 8, 2},       {328, 8, 16},  {350, 11, 0}, {354, 11, 0xFFFF},
                          {358, 8, 2},       {366, 8, 2}};
  const size_t first = props + 12;
  for (const Value& v : values) {
    EXPECT_EQ(U16(block, first + v.offset), v.type) << v.offset;
    const uint32_t got =
        v.type == 8 ? U32(block, first + v.offset + 2) : U16(block, first + v.offset + 2);
    EXPECT_EQ(got, v.count_or_value) << v.offset;
  }
  // The last text starts at 366 and takes 6 + 2 bytes, so the values fill the state block exactly,
  // with nothing left over.
  EXPECT_EQ(first + 374, state_at + state_len);

  const movie::StateBlock s = movie::ReadStateBlock(d.player.state_block);
  EXPECT_EQ(s.properties, movie::PlayerProperties{});
  // 62 characters and a terminator at two bytes each make the count of 126 seen above.
  EXPECT_EQ(s.properties.Movie.size(), 62u);
  EXPECT_EQ(s.properties.Scale, "ShowAll");
  // Passing both end iterators makes a difference in length fail too, not just a difference in
  // content.
  EXPECT_TRUE(std::equal(s.movie.begin(), s.movie.end(), movie.begin(), movie.end()));
}

TEST_F(FormBlock, TimerRecordClosesTheBlock) {
  const FormDescription d = ReadFormDescription(block);
  EXPECT_EQ(block[timer_at], 0x03);
  // Measured like the player's record length: the closing 0xFF lies 37 bytes after the marker, and
  // the block's two closing bytes follow it.
  EXPECT_EQ(U32(block, timer_at + 1), 37u);
  EXPECT_EQ(block[timer_at + 5], 1);
  EXPECT_EQ(Chars(block, timer_at + 8, 13), std::string("tmrAnimation\0", 13));
  EXPECT_EQ(block[timer_at + 21], 0x0B);
  EXPECT_EQ(d.timer.name, "tmrAnimation");
  EXPECT_EQ(d.timer.interval, 100);
  EXPECT_EQ(d.timer.left, 120);
  EXPECT_EQ(d.timer.top, 7440);
}

TEST_F(FormBlock, IconIsASixteenColourIconFile) {
  const FormDescription d = ReadFormDescription(block);
  const std::vector<uint8_t>& icon = d.window.icon;
  ASSERT_EQ(icon.size(), 1078u);
  // The setting's length covers 8 bytes ahead of the icon file, a tag with flags and the file's
  // own length, so 8 + 1078 = 1086.
  EXPECT_EQ(U32(block, 147), 1086u);  // the length after code 0x23, at 146
  EXPECT_EQ(U16(icon, 0), 0);
  EXPECT_EQ(U16(icon, 2), 1);
  EXPECT_EQ(U16(icon, 4), 2);
  struct Entry {
    uint8_t size;
    uint32_t bytes, offset;
  };
  // The directory takes 6 + 2 * 16 = 38 bytes. The large image is a 40-byte header, 64 of palette,
  // 512 of pixels and 128 of mask, 744 in all, so the small one starts at 782. That one takes 40 +
  // 64 + 128 + 64 = 296 bytes and ends the file at 1078.
  const Entry entries[] = {{32, 744, 38}, {16, 296, 782}};
  for (size_t i = 0; i < 2; ++i) {
    const size_t e = 6 + 16 * i;
    EXPECT_EQ(icon[e], entries[i].size);
    EXPECT_EQ(icon[e + 1], entries[i].size);
    EXPECT_EQ(icon[e + 2], 16);
    EXPECT_EQ(U16(icon, e + 6), 4);
    EXPECT_EQ(U32(icon, e + 8), entries[i].bytes);
    EXPECT_EQ(U32(icon, e + 12), entries[i].offset);
    const size_t bmp = entries[i].offset;
    EXPECT_EQ(U32(icon, bmp), 40u);
    EXPECT_EQ(U32(icon, bmp + 4), entries[i].size);
    // An icon's bitmap header gives twice the picture's height, because the colour rows and the
    // mask rows are counted together.
    EXPECT_EQ(U32(icon, bmp + 8), 2u * entries[i].size);
    EXPECT_EQ(U16(icon, bmp + 14), 4);
  }
  // The picture is neither empty nor solid: some pixels are masked out, some are drawn.
  size_t masked = 0;
  // The mask of the 32-pixel image follows its header, palette and pixels. It has one bit per
  // pixel, 128 bytes for 1024 pixels, and a set bit marks a pixel that is masked out.
  const size_t mask_at = 38 + 40 + 64 + 512;
  for (size_t i = 0; i < 128; ++i) masked += static_cast<size_t>(std::popcount(icon[mask_at + i]));
  EXPECT_GT(masked, 200u);
  EXPECT_LT(masked, 900u);
}

TEST_F(FormBlock, WritingIsReproducible) {
  // A second run on the same movie must give identical bytes, which rules out anything in the
  // output that varies from call to call.
  EXPECT_EQ(WriteFormDescription(movie), block);
}

// Every damaged variant is refused with a message that names an offset.
TEST_F(FormBlock, MalformedBlocksAreRefusedWithTheirOffset) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* mentions;
  };
  // Overwrites four bytes in place, little-endian, and leaves the block's size alone. Other length
  // fields are not adjusted, so a case that needs them consistent must do that itself.
  auto set32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  const size_t player = player_at, timer = timer_at, state = state_at;
  // The length to cut to decides which check answers. At 60 bytes the description length at 89 is
  // gone, so reading runs past the end; at 700 the field is still there but disagrees with the
  // bytes that remain.
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "signature"},
      {"bad signature", [](auto& b) { b[1] = 0; }, "signature"},
      {"truncated in the head", [](auto& b) { b.resize(60); }, "past the end"},
      {"truncated in the settings", [](auto& b) { b.resize(700); }, "length"},
      {"truncated in the movie", [&](auto& b) { b.resize(state + 3000); }, "length"},
      {"truncated before the closing bytes", [](auto& b) { b.resize(b.size() - 1); }, "length"},
      {"description length off by one", [&](auto& b) { set32(b, 89, U32(b, 89) + 1); },
       "description length"},
      {"settings length too short", [&](auto& b) { set32(b, 93, 1205); }, "settings"},
      {"settings length past the end", [&](auto& b) { set32(b, 93, 0x7FFFFFFF); },
       "settings length"},
      {"player marker", [&](auto& b) { b[player] = 0x02; }, "player record marker"},
      {"player record length",
       [&](auto& b) { set32(b, player + kRecordLength, U32(b, player + kRecordLength) - 1); },
       "player record"},
      {"unknown type name", [&](auto& b) { b[player + 19] = 'X'; }, "component list"},
      {"state block length", [&](auto& b) { set32(b, player + 76, U32(b, player + 76) + 5); },
       "state block"},
      {"state magic", [&](auto& b) { b[state] = 'x'; }, "magic"},
      {"movie length disagrees", [&](auto& b) { set32(b, state + 4, 4999); }, "length"},
      {"movie's own length disagrees", [&](auto& b) { set32(b, state + 12, 4000); }, "own length"},
      {"text count odd", [&](auto& b) { set32(b, state + 8 + 5000 + 12 + 2, 125); }, "Movie"},
      {"boolean neither", [&](auto& b) { b[state + 8 + 5000 + 12 + 284 + 2] = 7; }, "Play"},
      {"timer marker", [&](auto& b) { b[timer] = 0x04; }, "timer record marker"},
      {"timer length", [&](auto& b) { set32(b, timer + 1, 36); }, "timer"},
      {"closing bytes", [](auto& b) { b[b.size() - 1] = 0x05; }, "closing byte"},
      {"trailing byte",
       [&](auto& b) {
         // The stated length is raised along with the added byte. Otherwise the description length
         // check would refuse the block first and the check for bytes after the closing would not
         // be reached.
         b.push_back(0);
         set32(b, 89, U32(b, 89) + 1);
       },
       "after the closing"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> damaged = block;
    c.damage(damaged);
    // Only FormError counts as a refusal. An exception of another type leaves the loop and fails
    // the test.
    try {
      ReadFormDescription(damaged);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const FormError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("offset"), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(c.mentions), std::string::npos) << c.name << ": " << what;
    }
  }
}

// The offset of window setting `code` in a block as the writer lays it out: the settings
// follow the window's kind byte at 115, each code followed by its value.
size_t SettingAt(const std::vector<uint8_t>& b, uint8_t code) {
  // Walks from code to code, since a setting's position depends on the sizes of those before it.
  // Code 0x04 at 116 takes 1 + 4 bytes, so 0x19 is found at 121. The block must still be intact up
  // to the wanted setting, as there are no bounds checks.
  size_t at = 116;
  while (b[at] != code) {
    switch (b[at]) {
      case 0x04:
        at += 1 + 4;
        break;
      case 0x19:
        at += 1 + 20;
        break;
      case 0x23:
        at += 1 + 4 + U32(b, at + 1);
        break;
      case 0x24:
        // A counted text: the code, a 16-bit length, the characters and a NUL that the length
        // leaves out.
        at += 1 + 2 + U16(b, at + 1) + 1;
        break;
      case 0x35:
        at += 1 + 16;
        break;
      case 0x40:
        // Ten fixed bytes follow the code, then a length byte at 11 and as many bytes as it says,
        // with no terminator.
        at += 1 + 10 + 1 + b[at + 11];
        break;
      default:  // one-byte settings
        // A setting of any other size that has no case above would be stepped over wrongly, and
        // the walk would then take value bytes for codes.
        at += 1 + 1;
        break;
    }
    // Reaching the closing 0xFF means the code is not there. The damage functions run outside the
    // try block, so this error fails the test and cannot pass for a refusal by the reader.
    if (b[at] == 0xFF) throw std::logic_error("no window setting " + std::to_string(code));
  }
  return at;
}

// One damaged block for every check of the two readers: each is refused by that check, which
// names what it refuses and where.
TEST_F(FormBlock, EveryCheckOfTheReadersIsReached) {
  struct Case {
    const char* mentions;  // what only that check says
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  auto set32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto set16 = [](std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  const size_t player = player_at, timer = timer_at, state = state_at;
  // For the 5000-byte movie this is 1379 + 8 + 5000 + 12 = 6399, the type field of the first
  // value, Movie.
  const size_t properties = state + 8 + movie.size() + 12;  // the fourteen values
  // Taken from the undamaged block, because the cases below use it to find the end of the state
  // block and to correct lengths.
  const uint32_t state_length = U32(block, player + kStateLength);
  // Each case must pass every check that comes before the one it aims at. Where bytes are added or
  // removed, the enclosing lengths are therefore changed by the same amount.
  const Case cases[] = {
      {"header byte is 0x03, expected 0x02", [](auto& b) { b[kHeaderByte] = 0x03; }},
      {"window type identifier", [](auto& b) { b[kOffsetTypeId] ^= 1; }},
      {"window component number", [](auto& b) { b[kWindowNumber] = 1; }},
      {"window name lacks its terminating NUL", [](auto& b) { b[kWindowNameEnd] = 'x'; }},
      {"window kind is 0x0C", [](auto& b) { b[kWindowKind] = 0x0C; }},
      {"window setting codes out of order", [](auto& b) { b[SettingAt(b, 0x19)] = 0x04; }},
      {"scale is not positive",
       [&](auto& b) { set32(b, SettingAt(b, 0x19) + 1 + 2 + 8, 0xBF800000u); }},  // -1.0f
      {"icon length out of range", [&](auto& b) { set32(b, SettingAt(b, 0x23) + 1, 3); }},
      {"icon picture tag", [](auto& b) { b[SettingAt(b, 0x23) + 5] = 'm'; }},
      {"icon picture flags not zero", [](auto& b) { b[SettingAt(b, 0x23) + 7] = 1; }},
      {"icon file length disagrees",
       [&](auto& b) { set32(b, SettingAt(b, 0x23) + 9, U32(b, SettingAt(b, 0x23) + 9) - 1); }},
      {"unknown window setting 0x1E", [](auto& b) { b[SettingAt(b, 0x1D)] = 0x1E; }},
      {"window setting codes out of order at offset",
       [&](auto& b) {  // the one-byte setting 0x1D twice, every length kept true
         const size_t at = SettingAt(b, 0x1D);
         // The two bytes are copied out first, because a vector's range insert must not be given
         // iterators into the vector itself.
         const uint8_t entry[2] = {b[at], b[at + 1]};
         b.insert(b.begin() + static_cast<long>(at + 2), entry, entry + 2);
         set32(b, kOffsetSettingsLength, U32(b, kOffsetSettingsLength) + 2);
         // The settings lie inside the description, so both lengths grow by 2. The two fields come
         // before the insertion point and keep their offsets.
         set32(b, kOffsetDescriptionLength, U32(b, kOffsetDescriptionLength) + 2);
       }},
      {"window settings run past their stated length",
       [&](auto& b) {
         // The stated end falls directly after the code byte 0x49, which leaves that setting's
         // value outside the settings.
         set32(b, kOffsetSettingsLength,
               static_cast<uint32_t>(SettingAt(b, 0x49) + 1 - kOffsetSettingsLength));
       }},
      {"not where their length says",
       [&](auto& b) { set32(b, kOffsetSettingsLength, U32(b, kOffsetSettingsLength) + 1); }},
      {"player record length 2147483647 runs past the end",
       [&](auto& b) { set32(b, player + kRecordLength, 0x7FFFFFFF); }},
      {"player record is not an external component",
       [&](auto& b) { b[player + kPlayerKind] = 0x0B; }},
      {"unknown player property 0x10", [&](auto& b) { b[player + kTabOrderCode] = 0x10; }},
      {"player record ends before its closing 0xFF",
       [&](auto& b) { set32(b, player + kRecordLength, U32(b, player + kRecordLength) - 1); }},
      {"player record's length disagrees with its contents",
       [&](auto& b) { set32(b, player + kRecordLength, U32(b, player + kRecordLength) + 1); }},
      {"player record holds no state block",
       [&](auto& b) {  // the state block property taken out, every length kept true
         // The property is its code at 71, two 32-bit fields at 72 and 76, and then the state
         // block: 9 + 5394 = 5403 bytes to remove.
         const uint32_t cut = 9 + state_length;
         b.erase(b.begin() + static_cast<long>(player + kStateCode),
                 b.begin() + static_cast<long>(player + kStateCode + cut));
         set32(b, player + kRecordLength, U32(b, player + kRecordLength) - cut);
         set32(b, kOffsetDescriptionLength, U32(b, kOffsetDescriptionLength) - cut);
       }},
      {"timer kind is 0x0C", [&](auto& b) { b[timer + kTimerKind] = 0x0C; }},
      {"unknown timer setting 0x04", [&](auto& b) { b[timer + kTimerSettingCode] = 0x04; }},
      {"timer record ends before its closing 0xFF",
       [&](auto& b) { set32(b, timer + kRecordLength, U32(b, timer + kRecordLength) - 1); }},
      {"timer record's length disagrees", [&](auto& b) { set32(b, timer + kRecordLength, 38); }},
      {"timer interval is not positive", [&](auto& b) { set32(b, timer + kTimerInterval, 0); }},
      {"movie length 99999 runs past the end of the block",
       [&](auto& b) { set32(b, state + kMovieLength, 99999); }},
      {"movie too short to hold its header", [&](auto& b) { set32(b, state + kMovieLength, 4); }},
      {"bad property block opener",
       [&](auto& b) { set32(b, properties - kPropertyBlockOpener, 0x301); }},
      {"Movie: not a text value", [&](auto& b) { set16(b, properties, 3); }},
      {"Movie: text lacks its terminator", [&](auto& b) { b[properties + kMovieTextEnd] = 'x'; }},
      {"Play: not a boolean value", [&](auto& b) { set16(b, properties + kPlayValue, 8); }},
      {"unexpected bytes after the last property",
       [&](auto& b) {  // one byte more in the state block, every length kept true
         // The extra byte goes behind the last property value and ahead of the record's closing
         // 0xFF. Three lengths enclose it: those of the state block, the player's record and the
         // whole description.
         b.insert(b.begin() + static_cast<long>(state + state_length), 0);
         set32(b, player + kStateLength, state_length + 1);
         set32(b, player + kRecordLength, U32(b, player + kRecordLength) + 1);
         set32(b, kOffsetDescriptionLength, U32(b, kOffsetDescriptionLength) + 1);
       }},
      // A name with a NUL byte: written escaped, so that the message keeps its offset.
      {"type name \"Vector\\x00ovieObjectsCtl",
       [&](auto& b) { b[player + kPlayerTypeName + 6] = 0; }},
  };
  for (const Case& c : cases) {
    // Names the case in every failure reported inside the loop, including those whose own message
    // shows only the exception's text.
    SCOPED_TRACE(c.mentions);
    std::vector<uint8_t> damaged = block;
    c.damage(damaged);
    try {
      ReadFormDescription(damaged);
      ADD_FAILURE() << "accepted";
    } catch (const FormError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
      EXPECT_NE(what.find(" at offset "), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace ws::saver
