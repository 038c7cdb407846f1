// Reads the clock movie that the build wrote and checks its structure: header, dictionary,
// placements, clips, texts, fonts, the button and every script.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "tests/authoring/swf_test_reader.h"

namespace ws::swftest {
namespace {

// Tag codes as the SWF format numbers them. The enum is unscoped so that its values compare
// directly with the plain number in Tag::code and convert to the uint16_t keys and fields of the
// tables below.
enum Code : uint16_t {
  kEnd = 0,
  kShowFrame = 1,
  kDefineShape = 2,
  kDefineBits = 6,
  kJPEGTables = 8,
  kSetBackgroundColor = 9,
  kDefineFont = 10,
  kDefineText = 11,
  kDoAction = 12,
  kDefineFontInfo = 13,
  kDefineShape2 = 22,
  kPlaceObject2 = 26,
  kRemoveObject2 = 28,
  kDefineShape3 = 32,
  kDefineText2 = 33,
  kDefineButton2 = 34,
  kDefineSprite = 39,
  kFrameLabel = 43,
  kDefineMorphShape = 46,
};

// True for the tags whose body opens with a new character id. kDefineFontInfo stays out although
// its body opens with an id too: that id refers to a font defined elsewhere, and counting it would
// report the font as defined twice.
bool Defines(uint16_t code) {
  switch (code) {
    case kDefineShape:
    case kDefineShape2:
    case kDefineShape3:
    case kDefineMorphShape:
    case kDefineSprite:
    case kDefineBits:
    case kDefineFont:
    case kDefineText:
    case kDefineText2:
    case kDefineButton2:
      return true;
    default:
      return false;
  }
}

// The id is stored low byte first, so the bytes 5D 00 give 93. The body must hold at least two
// bytes.
uint16_t IdOf(const Tag& t) {
  return static_cast<uint16_t>(t.body[0] | t.body[1] << 8);
}

struct Loaded {
  std::vector<uint8_t> file;
  Movie movie;
  std::map<uint16_t, Tag> defs;  // by character id
  // What the reader threw, or empty after a good read; SetUp turns it into a failure of the test.
  std::string error;
};

// Reads and indexes the movie once, on the first call, and shares the result between the tests.
// The exception is kept as text because a throw out of a static's initializer would leave it
// uninitialized, and each later call would read the file again.
const Loaded& Clock() {
  static const Loaded kLoaded = [] {
    Loaded l;
    std::ifstream f(WS_CLOCK_SWF, std::ios::binary);
    l.file.assign(std::istreambuf_iterator<char>(f), {});
    try {
      l.movie = ReadMovie(l.file);
      // emplace keeps the first tag of a repeated id, so the map alone would hide a duplicate;
      // DictionaryKindsAndOrder looks for those in the tags themselves.
      for (const auto& t : l.movie.tags)
        if (Defines(t.code)) l.defs.emplace(IdOf(t), t);
    } catch (const std::exception& e) {
      l.error = e.what();
    }
    return l;
  }();
  return kLoaded;
}

class ClockMovie : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the helpers below can count on a
  // movie that was read.
  void SetUp() override {
    ASSERT_FALSE(Clock().file.empty()) << "cannot read " << WS_CLOCK_SWF;
    ASSERT_EQ(Clock().error, "");
  }
  const Movie& movie() const { return Clock().movie; }
  // Throws for an unknown id instead of returning something empty; GoogleTest reports the
  // exception as a failure of the running test. The reference points into the shared Loaded and
  // stays valid for the whole run.
  const Tag& Def(uint16_t id) const {
    const auto it = Clock().defs.find(id);
    if (it == Clock().defs.end()) throw ReadError("no character " + std::to_string(id));
    return it->second;
  }
  uint16_t KindOf(uint16_t id) const { return Def(id).code; }
  // The kind check is non-fatal: after a mismatch it has recorded the id, and ReadSprite still
  // gets the tag.
  Sprite SpriteOf(uint16_t id) const {
    EXPECT_EQ(KindOf(id), kDefineSprite) << id;
    return ReadSprite(Def(id));
  }
  std::vector<std::vector<Tag>> MainFrames() const { return Frames(movie().tags); }
  // The placements of main frame 1, in order.
  std::vector<Place> MainPlaced() const {
    std::vector<Place> out;
    // Kept in a local because MainFrames returns by value: a loop straight over MainFrames()[0]
    // would walk a vector whose owner is already destroyed.
    const auto frames = MainFrames();
    for (const auto& t : frames[0])
      if (t.code == kPlaceObject2) out.push_back(ReadPlace2(t.body));
    return out;
  }
  // The placement of `name` in main frame 1.
  Place MainPlace(const std::string& name) const {
    // An unnamed placement has no name to compare and never equals the wanted one, so it is passed
    // over.
    for (const Place& p : MainPlaced())
      if (p.name == name) return p;
    throw ReadError("main frame 1 places no " + name);
  }
  // Goes from the instance name to its placement in main frame 1, from there to the character id,
  // and from the id to the parsed sprite.
  Sprite Watch(const std::string& name) const { return SpriteOf(*MainPlace(name).character); }
  // Placements of a watch clip's frame 1, by depth.
  std::map<uint16_t, Place> WatchContent(const std::string& name) const {
    std::map<uint16_t, Place> out;
    const auto frames = Frames(Watch(name).tags);
    for (const auto& t : frames[0])
      if (t.code == kPlaceObject2) {
        Place p = ReadPlace2(t.body);
        // Keyed by depth, so a second placement at the same depth would replace the first. The map
        // is copied out, and callers may keep it.
        out[p.depth] = p;
      }
    return out;
  }
};

// ---- expected action encodings, spelled out ----

Action Op(uint8_t code) {
  return {code, {}};
}
// The payload is the text and its closing zero; the reader's actions are compared with it byte for
// byte.
Action WithString(uint8_t code, const std::string& s) {
  Action a{code, {}};
  a.payload.assign(s.begin(), s.end());
  a.payload.push_back(0);
  return a;
}
// Type byte 0 marks a string, so PushStr("4") has the payload 00 34 00. Each push here carries a
// single value; a movie that packed two values into one push would not compare equal.
Action PushStr(const std::string& s) {
  Action a = WithString(0x96, s);
  a.payload.insert(a.payload.begin(), 0);
  return a;
}
// Type byte 1 marks a float, followed by its four bytes, lowest first. 7 is 0x40E00000 as a float,
// so PushNum(7) has the payload 01 00 00 E0 40.
Action PushNum(float f) {
  uint32_t bits;
  // Copying the bytes gets the bit pattern without reading a float through an integer pointer,
  // which the language does not define.
  std::memcpy(&bits, &f, 4);
  return {0x96,
          {1, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
           static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)}};
}
// Both strings share one payload, each with its own closing zero, so the target begins right after
// the zero of the url.
Action GetURL(const std::string& url, const std::string& target) {
  Action a = WithString(0x83, url);
  a.payload.insert(a.payload.end(), target.begin(), target.end());
  a.payload.push_back(0);
  return a;
}
const Action kStop = Op(0x07), kNextFrame = Op(0x04), kGetProperty = Op(0x22),
             kSetProperty = Op(0x23), kMultiply = Op(0x0C), kSubtract = Op(0x0B),
             kCall = {0x9E, {}};

// The script in each addressable frame of a hand clip. It leaves the target name and property 10,
// the rotation, on the stack, reads property 4, the current frame, and works out frame * 6 - 6 for
// the final set. Frame 1 gives 0 degrees and frame 16 gives 16 * 6 - 6 = 90.
const std::vector<Action>& RotationScript() {
  // Built on first use, after the constants above, and kept, as the hand test asks for it once per
  // scripted frame.
  static const std::vector<Action> kScript = {
      PushStr("aiguille"), PushNum(10), PushStr(""),  PushStr("4"), kGetProperty,
      PushStr("6"),        kMultiply,   PushStr("6"), kSubtract,    kSetProperty};
  return kScript;
}

// Joins the actions of every DoAction tag in the frame in file order, so it makes no difference
// whether a script is split over several tags. A frame without one gives an empty list.
std::vector<Action> ScriptOf(const std::vector<Tag>& frame) {
  std::vector<Action> all;
  for (const auto& t : frame)
    if (t.code == kDoAction) {
      const auto a = ReadActions(t.body);
      all.insert(all.end(), a.begin(), a.end());
    }
  return all;
}

// The stored label ends in a zero byte, which the - 1 drops. A frame without a label gives an
// empty string, which the tests use to say that a frame has none.
std::string LabelOf(const std::vector<Tag>& frame) {
  for (const auto& t : frame)
    if (t.code == kFrameLabel) return std::string(t.body.begin(), t.body.end() - 1);
  return "";
}

// ---- header and dictionary ----

TEST_F(ClockMovie, HeaderAndBackground) {
  EXPECT_EQ(movie().signature, "FWS");
  EXPECT_EQ(movie().version, 4);
  // The file is uncompressed, so the length in its header has to count every byte of it, header
  // included.
  EXPECT_EQ(movie().length, Clock().file.size());
  EXPECT_EQ(movie().stage.xmin, 0);
  // The stage is measured in twips, 20 to a pixel: 12800 by 9600 is 640 by 480 pixels.
  EXPECT_EQ(movie().stage.xmax, 12800);
  EXPECT_EQ(movie().stage.ymin, 0);
  EXPECT_EQ(movie().stage.ymax, 9600);
  // The rate is 8.8 fixed point: 0x1900 / 256 = 25 frames per second.
  EXPECT_EQ(movie().rate, 0x1900);
  EXPECT_EQ(movie().frames, 11);
  // The header merely states a frame count; this counts the frames that the tags really make up.
  EXPECT_EQ(MainFrames().size(), 11u);
  ASSERT_FALSE(movie().tags.empty());
  EXPECT_EQ(movie().tags[0].code, kSetBackgroundColor);
  EXPECT_EQ(movie().tags[0].body, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(movie().tags.back().code, kEnd);
}

// Walks the tags once in file order, so that at any point the set of defined ids is what a player
// reading the file would know by then. A placement of an id outside that set is a reference to a
// character that comes too late.
TEST_F(ClockMovie, DictionaryKindsAndOrder) {
  std::map<uint16_t, int> kinds;
  std::set<uint16_t> defined;
  int tables = 0;
  std::vector<std::string> problems;
  auto check_ref = [&](uint16_t id, const std::string& where) {
    if (!defined.count(id))
      problems.push_back(where + " uses character " + std::to_string(id) + " before it is defined");
  };
  for (const auto& t : movie().tags) {
    if (t.code == kJPEGTables) ++tables;
    // The JPEG tables have to come first because DefineBits streams are stored without their own
    // tables.
    if (t.code == kDefineBits && tables != 1) problems.push_back("DefineBits before JPEGTables");
    if (t.code == kPlaceObject2) {
      const Place p = ReadPlace2(t.body);
      if (p.character) check_ref(*p.character, "main timeline");
    }
    if (!Defines(t.code)) continue;
    const uint16_t id = IdOf(t);
    EXPECT_TRUE(defined.insert(id).second) << "character " << id << " defined twice";
    ++kinds[t.code];
    if (t.code == kDefineSprite) {
      // Placements inside a sprite are checked when the sprite is defined, since its contents must
      // already exist then, not when it is first placed.
      for (const auto& st : ReadSprite(t).tags)
        if (st.code == kPlaceObject2) {
          const Place p = ReadPlace2(st.body);
          if (p.character) check_ref(*p.character, "sprite " + std::to_string(id));
        }
    }
  }
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(problems, std::vector<std::string>{});
  // 93 distinct ids with 1 as the lowest and 93 as the highest leave no room for a gap in the
  // numbering.
  ASSERT_EQ(defined.size(), 93u);
  EXPECT_EQ(*defined.begin(), 1);
  EXPECT_EQ(*defined.rbegin(), 93);
  // The counts add up to the 93 ids. The 30 sprites are the four watches, eleven hand clips, the
  // eleven drawings inside them, the date wheel, the timer clip and the two fades. Comparing whole
  // maps also catches a kind that is not listed.
  const std::map<uint16_t, int> expected = {
      {kDefineBits, 4},       {kDefineShape, 12},  {kDefineShape2, 7}, {kDefineShape3, 1},
      {kDefineMorphShape, 4}, {kDefineSprite, 30}, {kDefineFont, 2},   {kDefineText, 31},
      {kDefineText2, 1},      {kDefineButton2, 1}};
  EXPECT_EQ(kinds, expected);
}

TEST_F(ClockMovie, FontsCarryTheirNamesAndCodes) {
  std::map<std::string, std::string> fonts;  // name -> codes
  for (const auto& t : movie().tags) {
    if (t.code != kDefineFontInfo) continue;
    // Reads the tag in the order of its fields: font id, name length, name, flags, and then one
    // code per glyph up to the end of the body.
    Reader r(t.body.data(), t.body.size());
    const uint16_t id = r.U16();
    EXPECT_EQ(KindOf(id), kDefineFont);
    const uint8_t len = r.U8();
    const auto name = r.Take(len);
    const uint8_t flags = r.U8();
    EXPECT_EQ(flags & 0x01, 0) << "8-bit codes";
    const auto codes = r.Take(r.left());
    fonts[std::string(name.begin(), name.end())] = std::string(codes.begin(), codes.end());
    // One glyph per code.
    const Tag& font = Def(id);
    // The font's glyph offset table follows its id, and its first entry is the size of the table
    // itself, two bytes per glyph: 20 for the ten digits and 10 for the five letters.
    EXPECT_EQ(font.body[2] | font.body[3] << 8, 2 * static_cast<int>(codes.size()));
  }
  // The order of the codes matters as well: texts refer to glyphs by index, and the date test
  // relies on glyph n being the digit n.
  EXPECT_EQ(fonts, (std::map<std::string, std::string>{{"Times New Roman", "0123456789"},
                                                       {"Arial Black", "eimrt"}}));
}

// ---- main timeline ----

TEST_F(ClockMovie, MainFrameOnePlacements) {
  struct Row {
    uint16_t depth;
    uint16_t kind;
    const char* name;
    // Position in twips and scale in 16.16 fixed point, where 32768 is one half. A button's 8 and
    // 6 stretch its 800 twip square to 6400 by 4800, so the one centred on (3200, 2400) covers
    // exactly the upper left quarter of the stage.
    int32_t x, y, a, d;
  } rows[] = {
      {1, kDefineSprite, "Quenby", 7415, 3510, 32768, 32768},
      {16, kDefineSprite, "Milrose", 215, 281, 32768, 32768},
      {27, kDefineSprite, "Tarnvik", 7415, 310, 32768, 32768},
      {44, kDefineSprite, "Veloria", 215, 3510, 32768, 32768},
      {86, kDefineShape, nullptr, 8576, 3663, 65536, 65536},
      {87, kDefineSprite, nullptr, 16169, 4511, 65536, 65536},
      {89, kDefineButton2, nullptr, 3200, 2400, 8 * 65536, 6 * 65536},
      {91, kDefineButton2, nullptr, 9600, 2400, 8 * 65536, 6 * 65536},
      {93, kDefineButton2, nullptr, 3200, 7200, 8 * 65536, 6 * 65536},
      {95, kDefineButton2, nullptr, 9600, 7200, 8 * 65536, 6 * 65536},
  };
  // The order counts beyond this test: others take the wordmark, the timer clip and the button as
  // entries 4, 5 and 6 of this list.
  const std::vector<Place> placed = MainPlaced();
  ASSERT_EQ(placed.size(), std::size(rows));
  for (size_t i = 0; i < placed.size(); ++i) {
    const Row& r = rows[i];
    const Place& p = placed[i];
    SCOPED_TRACE("depth " + std::to_string(r.depth));
    EXPECT_EQ(p.depth, r.depth);
    EXPECT_FALSE(p.move);
    ASSERT_TRUE(p.character && p.matrix);
    EXPECT_EQ(KindOf(*p.character), r.kind);
    EXPECT_EQ(p.name, r.name ? std::optional<std::string>(r.name) : std::nullopt);
    EXPECT_EQ(p.matrix->tx, r.x);
    EXPECT_EQ(p.matrix->ty, r.y);
    EXPECT_EQ(p.matrix->a, r.a);
    EXPECT_EQ(p.matrix->d, r.d);
    EXPECT_EQ(p.matrix->b, 0);
    EXPECT_EQ(p.matrix->c, 0);
    EXPECT_FALSE(p.cx);
  }
  // The four buttons are one character; the timer clip is 660 frames.
  EXPECT_EQ(placed[6].character, placed[9].character);
  EXPECT_EQ(SpriteOf(*placed[5].character).frames, 660);
}

TEST_F(ClockMovie, MainTimelineScripts) {
  const auto frames = MainFrames();
  // Builds the script that changes watches: property 7, the visibility, is set to 1 for one watch
  // and 0 for the others, then the outgoing watch is sent to its "fade-out" frame and the incoming
  // one to "fade-in". The lists are compared action by action, so the order of the hidden names is
  // part of the expectation.
  auto show = [](const char* visible, std::vector<const char*> hidden, const char* out,
                 const char* in) {
    std::vector<Action> a;
    a.insert(a.end(), {PushStr(visible), PushNum(7), PushStr("1"), kSetProperty});
    for (const char* h : hidden)
      a.insert(a.end(), {PushStr(h), PushNum(7), PushStr("0"), kSetProperty});
    a.insert(a.end(), {WithString(0x8B, out), WithString(0x8C, "fade-out"), WithString(0x8B, ""),
                       WithString(0x8B, in), WithString(0x8C, "fade-in")});
    return a;
  };
  std::vector<Action> first = {kStop, GetURL("FSCommand:fullscreen", "true")};
  const auto rest = show("/Veloria", {"/Tarnvik", "/Milrose", "/Quenby"}, "/Quenby", "/Veloria");
  first.insert(first.end(), rest.begin(), rest.end());
  // The outgoing watch is always the one before in the round Veloria, Tarnvik, Milrose, Quenby.
  // Frame 5 goes back to frame 1, which closes the round, and frame 6 holds the single step that
  // the timer clip calls.
  const std::vector<std::vector<Action>> expected = {
      first,
      show("/Tarnvik", {"/Milrose", "/Quenby", "/Veloria"}, "/Veloria", "/Tarnvik"),
      show("/Milrose", {"/Quenby", "/Veloria", "/Tarnvik"}, "/Tarnvik", "/Milrose"),
      show("/Quenby", {"/Veloria", "/Tarnvik", "/Milrose"}, "/Milrose", "/Quenby"),
      {{0x81, {0, 0}}},  // GotoFrame 0
      {kNextFrame},
      {},
      {},
      {},
      {},
      {}};
  ASSERT_EQ(frames.size(), expected.size());
  for (size_t f = 0; f < frames.size(); ++f)
    EXPECT_EQ(ScriptOf(frames[f]), expected[f]) << "main frame " << f + 1;
  // Index 5 is frame 6. The timer clip calls it by this label, so the label and the name in that
  // call have to change together.
  EXPECT_EQ(LabelOf(frames[5]), "timer");
  for (size_t f = 0; f < frames.size(); ++f)
    if (f != 5) {
      EXPECT_EQ(LabelOf(frames[f]), "") << "main frame " << f + 1;
    }
}

TEST_F(ClockMovie, MainTimelineMovesAndRemoves) {
  const auto frames = MainFrames();
  const int32_t wordmark_at[3][2] = {{6000, 800}, {5695, 8849}, {3838, 1885}};
  // f is a zero-based index: 1 to 3 are main frames 2 to 4, and row f - 1 holds where the wordmark
  // goes in each.
  for (int f = 1; f <= 3; ++f) {
    std::vector<Place> moves;
    for (const auto& t : frames[f]) {
      EXPECT_NE(t.code, kRemoveObject2);
      if (t.code == kPlaceObject2) moves.push_back(ReadPlace2(t.body));
    }
    ASSERT_EQ(moves.size(), 1u) << "main frame " << f + 1;
    // A move without a character keeps the wordmark that frame 1 placed at depth 86 and changes
    // its matrix alone.
    EXPECT_TRUE(moves[0].move);
    EXPECT_EQ(moves[0].depth, 86);
    EXPECT_FALSE(moves[0].character);
    ASSERT_TRUE(moves[0].matrix);
    EXPECT_EQ(moves[0].matrix->tx, wordmark_at[f - 1][0]);
    EXPECT_EQ(moves[0].matrix->ty, wordmark_at[f - 1][1]);
    EXPECT_EQ(moves[0].matrix->a, 65536);
    EXPECT_EQ(moves[0].matrix->d, 65536);
  }
  std::vector<uint16_t> removed;
  for (const auto& t : frames[4]) {
    if (t.code == kRemoveObject2)
      removed.push_back(static_cast<uint16_t>(t.body[0] | t.body[1] << 8));
    EXPECT_NE(t.code, kPlaceObject2);
  }
  // Frame 5 takes away the wordmark and the timer clip and nothing else, so the watches and
  // buttons stay on the display list.
  EXPECT_EQ(removed, (std::vector<uint16_t>{86, 87}));
  // Frames 6 to 11 leave the display list alone; they may hold scripts and the one label.
  for (size_t f = 5; f < frames.size(); ++f)
    for (const auto& t : frames[f])
      EXPECT_TRUE(t.code == kDoAction || t.code == kFrameLabel) << "main frame " << f + 1;
}

// ---- watch clips ----

TEST_F(ClockMovie, WatchClipContent) {
  // The role of a placement. A hand and its shadow have the same slot, which is how the test knows
  // that they must be one character.
  enum Slot { kPhoto, kHour, kMinute, kSeconds, kDate, kVignette, kCover };
  struct Row {
    const char* watch;
    uint16_t depth;
    const char* name;
    Slot slot;
    int32_t x, y;
    // Colour factors count in 256ths. A shadow multiplies its colours by 0 and adds add_rgb, which
    // makes it one flat black or grey, and mult_a sets its opacity: 102 / 256 is about 40 percent.
    int32_t mult_rgb, add_rgb, mult_a;  // -1: no colour transform
  };
  const Row rows[] = {
      {"Quenby", 1, nullptr, kPhoto, 0, 0, -1, 0, 0},
      {"Quenby", 2, "heure shadow", kHour, 4474, 5188, 0, 0, 102},
      {"Quenby", 4, "minute shadow", kMinute, 4474, 5188, 0, 0, 51},
      {"Quenby", 6, "seconde shadow", kSeconds, 3615, 6095, 0, 0, 102},
      {"Quenby", 8, "heure", kHour, 4438, 5152, -1, 0, 0},
      {"Quenby", 10, "minute", kMinute, 4402, 5116, -1, 0, 0},
      {"Quenby", 12, "seconde", kSeconds, 3584, 6064, -1, 0, 0},
      {"Quenby", 14, nullptr, kCover, 0, 0, -1, 0, 0},
      {"Milrose", 1, nullptr, kPhoto, 0, 0, -1, 0, 0},
      {"Milrose", 2, "minute shadow", kMinute, 3310, 5600, 0, 0, 51},
      {"Milrose", 4, "heure shadow", kHour, 3310, 5600, 0, 0, 102},
      {"Milrose", 6, "heure", kHour, 3283, 5600, -1, 0, 0},
      {"Milrose", 8, "minute", kMinute, 3256, 5600, -1, 0, 0},
      {"Milrose", 10, nullptr, kCover, 0, 0, -1, 0, 0},
      {"Tarnvik", 1, nullptr, kPhoto, 0, 0, -1, 0, 0},
      {"Tarnvik", 2, "date", kDate, 6148, 4796, 0, 124, 256},
      {"Tarnvik", 4, "seconde shadow", kSeconds, 4084, 4994, 0, 0, 26},
      {"Tarnvik", 6, "minute shadow", kMinute, 4084, 4994, 0, 0, 51},
      {"Tarnvik", 8, "heure shadow", kHour, 4084, 4994, 0, 0, 102},
      {"Tarnvik", 10, "heure", kHour, 4000, 4926, -1, 0, 0},
      {"Tarnvik", 12, "minute", kMinute, 3953, 4888, -1, 0, 0},
      {"Tarnvik", 14, "seconde", kSeconds, 3898, 4843, -1, 0, 0},
      {"Tarnvik", 16, nullptr, kCover, 0, 0, -1, 0, 0},
      {"Veloria", 1, nullptr, kPhoto, 0, 0, -1, 0, 0},
      {"Veloria", 2, "seconde shadow", kSeconds, 3789, 5434, 0, 51, 26},
      {"Veloria", 4, "heure shadow", kHour, 3789, 5434, 0, 51, 77},
      {"Veloria", 6, "minute shadow", kMinute, 3789, 5434, 0, 51, 51},
      {"Veloria", 8, "heure", kHour, 3704, 5391, -1, 0, 0},
      {"Veloria", 10, "minute", kMinute, 3623, 5351, -1, 0, 0},
      {"Veloria", 12, "seconde", kSeconds, 3495, 5288, -1, 0, 0},
      {"Veloria", 14, nullptr, kVignette, 0, 0, -1, 0, 0},
      {"Veloria", 15, nullptr, kCover, 0, 0, -1, 0, 0},
  };
  // The a, b, c and d of each watch's dial in 16.16 fixed point. Hands, shadows and date of a
  // watch all share it: a hand turns flat inside its own clip, and this matrix then slants the
  // turned hand onto the pictured dial.
  const std::map<std::string, std::array<int32_t, 4>> dial = {
      {"Quenby", {28782, 25024, -30257, 33397}},
      {"Milrose", {22115, 8910, -9238, 27636}},
      {"Tarnvik", {47761, -6709, -6920, 50365}},
      {"Veloria", {35405, 26529, -29518, 60455}}};

  std::map<std::string, std::map<uint16_t, Place>> content;
  std::map<std::string, std::map<Slot, uint16_t>> slot_char;  // a slot is one character
  std::set<uint16_t> covers;
  for (const auto& [name, _] : dial) content[name] = WatchContent(name);
  std::map<std::string, size_t> expected_count;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.watch) + " depth " + std::to_string(r.depth));
    // Counts the rows per watch; the comparison after the loop uses it to find placements that no
    // row describes.
    ++expected_count[r.watch];
    const auto& placed = content[r.watch];
    const auto it = placed.find(r.depth);
    ASSERT_NE(it, placed.end());
    const Place& p = it->second;
    ASSERT_TRUE(p.character);
    EXPECT_EQ(p.name, r.name ? std::optional<std::string>(r.name) : std::nullopt);
    // emplace stores the character for the first row of a slot and leaves it for later ones. For
    // Quenby, depth 2 records the hour clip and depth 8, the hand itself, is then compared with
    // it.
    const auto [known, fresh] = slot_char[r.watch].emplace(r.slot, *p.character);
    EXPECT_EQ(known->second, *p.character) << "hand and shadow are the same clip";
    const Matrix m = p.matrix.value_or(Matrix{});
    EXPECT_EQ(m.tx, r.x);
    EXPECT_EQ(m.ty, r.y);
    const bool on_dial =
        r.slot == kHour || r.slot == kMinute || r.slot == kSeconds || r.slot == kDate;
    const auto& dm = dial.at(r.watch);
    const std::array<int32_t, 4> abcd = {m.a, m.b, m.c, m.d};
    const std::array<int32_t, 4> identity = {65536, 0, 0, 65536};
    EXPECT_EQ(abcd, on_dial ? dm : identity);
    if (r.mult_rgb < 0) {
      EXPECT_TRUE(!p.cx || p.cx->identity());
    } else {
      ASSERT_TRUE(p.cx);
      for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(p.cx->mult[ch], r.mult_rgb);
        EXPECT_EQ(p.cx->add[ch], r.add_rgb);
      }
      EXPECT_EQ(p.cx->mult[3], r.mult_a);
      EXPECT_EQ(p.cx->add[3], 0);
    }
    const uint16_t kind = KindOf(*p.character);
    switch (r.slot) {
      case kPhoto:
        EXPECT_EQ(kind, kDefineShape);
        break;
      case kVignette:
        EXPECT_EQ(kind, kDefineShape3);
        break;
      case kCover:
        EXPECT_EQ(kind, kDefineShape);
        covers.insert(*p.character);
        break;
      case kHour:
        EXPECT_EQ(SpriteOf(*p.character).frames, 1440);
        break;
      case kMinute:
      case kSeconds:
        EXPECT_EQ(SpriteOf(*p.character).frames, 60);
        break;
      case kDate:
        EXPECT_EQ(SpriteOf(*p.character).frames, 31);
        break;
    }
  }
  // The rows prove that every expected depth is there; equal sizes prove that there is no further
  // one.
  for (const auto& [name, placed] : content) EXPECT_EQ(placed.size(), expected_count[name]) << name;
  EXPECT_EQ(covers.size(), 1u) << "one white cover for all four watches";
  // Each watch has its own hand clips.
  std::set<uint16_t> hour_clips;
  for (const auto& [name, slots] : slot_char) hour_clips.insert(slots.at(kHour));
  EXPECT_EQ(hour_clips.size(), 4u);
}

TEST_F(ClockMovie, WatchClipFadeFrames) {
  // The depth of the white cover in each watch clip, its topmost one, where the fade clips take
  // the cover's place.
  const std::map<std::string, uint16_t> cover_slot = {
      {"Quenby", 14}, {"Milrose", 10}, {"Tarnvik", 16}, {"Veloria", 15}};
  std::set<uint16_t> reveal, cover;
  for (const auto& [name, top] : cover_slot) {
    SCOPED_TRACE(name);
    const Sprite s = Watch(name);
    EXPECT_EQ(s.frames, 3);
    const auto frames = Frames(s.tags);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(ScriptOf(frames[0]), std::vector<Action>{kStop});
    EXPECT_EQ(LabelOf(frames[0]), "");
    const char* labels[2] = {"fade-in", "fade-out"};
    for (int f = 1; f <= 2; ++f) {
      EXPECT_EQ(LabelOf(frames[f]), labels[f - 1]);
      EXPECT_EQ(ScriptOf(frames[f]), std::vector<Action>{});
      std::vector<uint16_t> removed;
      std::vector<Place> placed;
      for (const auto& t : frames[f]) {
        if (t.code == kRemoveObject2)
          removed.push_back(static_cast<uint16_t>(t.body[0] | t.body[1] << 8));
        if (t.code == kPlaceObject2) placed.push_back(ReadPlace2(t.body));
      }
      // Each fade frame removes what stands at the cover's depth and places a new clip there
      // rather than moving the old one, so the watch beneath is untouched and the fade starts as a
      // fresh instance.
      EXPECT_EQ(removed, std::vector<uint16_t>{top});
      ASSERT_EQ(placed.size(), 1u);
      const Place& p = placed[0];
      EXPECT_EQ(p.depth, top);
      EXPECT_FALSE(p.move);
      ASSERT_TRUE(p.character && p.cx);
      EXPECT_EQ(SpriteOf(*p.character).frames, 12);
      (f == 1 ? reveal : cover).insert(*p.character);
      const Matrix m = p.matrix.value_or(Matrix{});
      EXPECT_EQ(m.a, 65536);
      EXPECT_EQ(m.d, 65536);
      EXPECT_EQ(m.tx, 0);
      EXPECT_EQ(m.ty, 0);
      for (int ch = 0; ch < 3; ++ch) {
        // Multiplying by 0 and adding 255 turns the fade's bars white whatever colour their shapes
        // have.
        EXPECT_EQ(p.cx->mult[ch], 0);
        EXPECT_EQ(p.cx->add[ch], 255);
      }
      EXPECT_EQ(p.cx->mult[3], 256);
      EXPECT_EQ(p.cx->add[3], 0);
    }
  }
  // One id in each set after four watches means that all of them share a single reveal clip and a
  // single cover clip.
  ASSERT_EQ(reveal.size(), 1u);
  ASSERT_EQ(cover.size(), 1u);
  EXPECT_NE(*reveal.begin(), *cover.begin());
}

// ---- fade clips ----

constexpr int32_t kBarTops[18] = {0,    637,  1274, 1912, 2549, 3186, 3825, 4461,  5098,
                                  5737, 6374, 7010, 7649, 8286, 8923, 9561, 10198, 10835};

// Replays the display lists of the two fade clips frame by frame and compares all 18 bars with a
// table of expected states. Replaying is needed because a frame stores just its changes: what a
// bar shows may come from several earlier tags.
TEST_F(ClockMovie, FadeClipsBarsAndRatios) {
  // The clips that a watch clip places in its "fade-in" and "fade-out" frames.
  const auto watch_frames = Frames(Watch("Veloria").tags);
  auto placed_in = [&](size_t frame) {
    for (const auto& t : watch_frames.at(frame))
      if (t.code == kPlaceObject2) return ReadPlace2(t.body).character.value_or(0);
    // Typed as uint16_t because both returns of the lambda must deduce the same type; 0 is no
    // character id in this movie.
    return uint16_t{0};
  };
  const uint16_t reveal_id = placed_in(1), cover_id = placed_in(2);

  // Per frame: what each bar shows. kind 0 = nothing, else the defining tag; ratio -1 = none.
  struct Expect {
    uint16_t kind;
    int ratio;
    int morph;  // which morph (to tell the two apart), 0 when not a morph
  };
  // Ratios are parts of 65535. The first morph passes 0, 0.36, 0.64, 0.84 and 0.96, in shrinking
  // steps, and the second 0, 0.04, 0.16, 0.36 and 0.64, in growing ones. A plain shape follows in
  // frame 11, and in frame 12 the bars are gone.
  const std::vector<Expect> reveal = {
      {kDefineMorphShape, 0, 1},     {kDefineMorphShape, 23593, 1}, {kDefineMorphShape, 41943, 1},
      {kDefineMorphShape, 55051, 1}, {kDefineMorphShape, 62915, 1}, {kDefineMorphShape, 0, 2},
      {kDefineMorphShape, 2621, 2},  {kDefineMorphShape, 10485, 2}, {kDefineMorphShape, 23593, 2},
      {kDefineMorphShape, 41943, 2}, {kDefineShape, -1, 0},         {0, -1, 0}};
  // The same ten morph steps as the reveal, one frame later: the clip starts empty and ends on the
  // full bars, where it stops.
  const std::vector<Expect> cover = {{0, -1, 0},
                                     {kDefineMorphShape, 0, 1},
                                     {kDefineMorphShape, 23593, 1},
                                     {kDefineMorphShape, 41943, 1},
                                     {kDefineMorphShape, 55051, 1},
                                     {kDefineMorphShape, 62915, 1},
                                     {kDefineMorphShape, 0, 2},
                                     {kDefineMorphShape, 2621, 2},
                                     {kDefineMorphShape, 10485, 2},
                                     {kDefineMorphShape, 23593, 2},
                                     {kDefineMorphShape, 41943, 2},
                                     {kDefineShape, -1, 0}};

  std::set<uint16_t> morphs;
  for (auto [id, table] : {std::pair{reveal_id, &reveal}, std::pair{cover_id, &cover}}) {
    const Sprite s = SpriteOf(id);
    EXPECT_EQ(s.frames, 12);
    const auto frames = Frames(s.tags);
    ASSERT_EQ(frames.size(), 12u);
    // Replays the display list of each bar depth.
    std::map<uint16_t, Place> list;
    std::vector<uint16_t> morph_ids;
    for (size_t f = 0; f < 12; ++f) {
      for (const auto& t : frames[f]) {
        if (t.code == kRemoveObject2) list.erase(static_cast<uint16_t>(t.body[0] | t.body[1] << 8));
        if (t.code != kPlaceObject2) continue;
        const Place p = ReadPlace2(t.body);
        Place& cur = list[p.depth];
        // A fresh placement starts from nothing, while a move keeps whatever it does not carry
        // itself.
        if (!p.move) cur = Place{};
        cur.depth = p.depth;
        if (p.character) {
          cur.character = p.character;
          // A new character drops the old ratio. Otherwise the plain shape that replaces a morph
          // would seem to keep the morph's last ratio and fail the expected -1.
          cur.ratio.reset();
        }
        if (p.matrix) cur.matrix = p.matrix;
        if (p.ratio) cur.ratio = p.ratio;
      }
      const Expect& e = (*table)[f];
      SCOPED_TRACE("clip " + std::to_string(id) + " frame " + std::to_string(f + 1));
      // The stop in frame 12 holds the clip on its last state; without it the clip would start
      // over.
      EXPECT_EQ(ScriptOf(frames[f]), f == 11 ? std::vector<Action>{kStop} : std::vector<Action>{});
      if (e.kind == 0) {
        EXPECT_TRUE(list.empty());
        continue;
      }
      ASSERT_EQ(list.size(), 18u);
      // With exactly 18 entries, finding depths 1 to 18 filled leaves no bar elsewhere. A missing
      // depth would be created empty by the lookup and fail the next check.
      for (uint16_t depth = 1; depth <= 18; ++depth) {
        const Place& p = list[depth];
        ASSERT_TRUE(p.character && p.matrix);
        EXPECT_EQ(KindOf(*p.character), e.kind);
        EXPECT_EQ(p.ratio ? int{*p.ratio} : -1, e.ratio);
        if (e.morph) {
          // Learns the ids instead of fixing them: the first bar of frames with morph 1, and later
          // of those with morph 2, adds its character, and the other bars and frames must then
          // show the same one.
          if (morph_ids.size() < static_cast<size_t>(e.morph)) morph_ids.push_back(*p.character);
          EXPECT_EQ(*p.character, morph_ids[static_cast<size_t>(e.morph) - 1]);
          morphs.insert(*p.character);
        }
        const Matrix& m = *p.matrix;
        if (id == cover_id && f == 11) {
          // The square, scaled to a full bar.
          EXPECT_EQ(m.a, 13 * 65536);
          // Half the scale of the other bars. With a centred square of 800 twips, 400 * 62662 /
          // 65536 is about 382, the amount added to the bar's top below, and 13 * 400 = 5200 puts
          // its left edge at 0.
          EXPECT_EQ(m.d, 62662);
          EXPECT_EQ(m.tx, 5200);
          EXPECT_EQ(m.ty, kBarTops[depth - 1] + 382);
        } else {
          EXPECT_EQ(m.a, 65536);
          EXPECT_EQ(m.d, 125324);
          EXPECT_EQ(m.tx, 0);
          EXPECT_EQ(m.ty, kBarTops[depth - 1]);
        }
        EXPECT_EQ(m.b, 0);
        EXPECT_EQ(m.c, 0);
      }
    }
    ASSERT_EQ(morph_ids.size(), 2u);
    EXPECT_NE(morph_ids[0], morph_ids[1]);
  }
  // Two morphs per clip and four in all: the reveal and the cover share none.
  EXPECT_EQ(morphs.size(), 4u);
}

// ---- hand clips ----

TEST_F(ClockMovie, HandClipsCarryTheRotationScriptOnAddressableFrames) {
  struct Row {
    const char* watch;
    const char* hand;
    // An hour clip is addressed at 5 steps an hour plus a twelfth of the minutes. 23:59 gives 115
    // + 59 / 12 = 119.9, so the highest index is 120 and the first 121 frames need the script;
    // minutes and seconds use all 60.
    int frames, scripted;
  } rows[] = {
      {"Quenby", "heure", 1440, 121},  {"Quenby", "minute", 60, 60},
      {"Quenby", "seconde", 60, 60},   {"Milrose", "heure", 1440, 121},
      {"Milrose", "minute", 60, 60},   {"Tarnvik", "heure", 1440, 121},
      {"Tarnvik", "minute", 60, 60},   {"Tarnvik", "seconde", 60, 60},
      {"Veloria", "heure", 1440, 121}, {"Veloria", "minute", 60, 60},
      {"Veloria", "seconde", 60, 60},
  };
  std::set<uint16_t> graphics;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.watch) + "/" + r.hand);
    uint16_t clip = 0;
    for (const auto& [depth, p] : WatchContent(r.watch))
      if (p.name == r.hand) clip = *p.character;
    ASSERT_NE(clip, 0);
    const Sprite s = SpriteOf(clip);
    EXPECT_EQ(s.frames, r.frames);
    const auto frames = Frames(s.tags);
    ASSERT_EQ(frames.size(), static_cast<size_t>(r.frames));
    int places = 0;
    int wrong_scripts = 0;
    for (int f = 0; f < r.frames; ++f) {
      const auto script = ScriptOf(frames[static_cast<size_t>(f)]);
      // The conditional yields a temporary list, and binding it to a const reference keeps it
      // alive to the end of the loop body.
      const auto& expected = f < r.scripted ? RotationScript() : std::vector<Action>{};
      // Counted and checked once after the loop, so a broken script gives one failure instead of
      // up to 1440.
      if (script != expected) ++wrong_scripts;
      for (const auto& t : frames[static_cast<size_t>(f)]) {
        EXPECT_NE(t.code, kRemoveObject2);
        if (t.code != kPlaceObject2) continue;
        ++places;
        EXPECT_EQ(f, 0) << "only frame 1 places";
        const Place p = ReadPlace2(t.body);
        EXPECT_EQ(p.depth, 1);
        EXPECT_EQ(p.name, std::optional<std::string>("aiguille"));
        // No matrix and an identity matrix are both fine: the drawing must start unturned with its
        // pivot on the clip's origin, because the script sets the rotation about that point.
        EXPECT_TRUE(!p.matrix ||
                    (p.matrix->a == 65536 && p.matrix->d == 65536 && p.matrix->b == 0 &&
                     p.matrix->c == 0 && p.matrix->tx == 0 && p.matrix->ty == 0));
        ASSERT_TRUE(p.character);
        // The drawing is wrapped in a sprite of one frame because a script can address and rotate
        // a named clip, but not a bare shape.
        const Sprite g = SpriteOf(*p.character);
        EXPECT_EQ(g.frames, 1);
        graphics.insert(*p.character);
        const Place drawing = ReadPlace2(Frames(g.tags).at(0).at(0).body);
        const uint16_t kind = KindOf(*drawing.character);
        EXPECT_TRUE(kind == kDefineShape || kind == kDefineShape2) << kind;
      }
    }
    EXPECT_EQ(wrong_scripts, 0);
    EXPECT_EQ(places, 1);
  }
  // Eleven rows and eleven different drawings: no two hands share one.
  EXPECT_EQ(graphics.size(), 11u);
}

// The drawings' extent: width, length above the pivot and tail below it, in twips.
TEST_F(ClockMovie, HandDrawingsHaveTheirSizes) {
  struct Row {
    const char* watch;
    const char* hand;
    int width, above, below;
    // An outline reaches half its width past the shape on all sides. Veloria's second hand is 400
    // wide, so with 20 here its bounds run from -220 to 220 across and from -3440 to 1380 down.
    int grow;  // half the outline width
  } rows[] = {
      {"Quenby", "heure", 640, 1584, 320, 0},      {"Quenby", "minute", 400, 2400, 200, 0},
      {"Quenby", "seconde", 288, 720, 144, 0},     {"Milrose", "heure", 864, 2000, 800, 0},
      {"Milrose", "minute", 800, 3000, 800, 0},    {"Tarnvik", "heure", 578, 2400, 210, 0},
      {"Tarnvik", "minute", 614, 3072, 308, 0},    {"Tarnvik", "seconde", 400, 3400, 1210, 0},
      {"Veloria", "heure", 400, 2400, 200, 0},     {"Veloria", "minute", 400, 3400, 200, 0},
      {"Veloria", "seconde", 400, 3420, 1360, 20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.watch) + "/" + r.hand);
    uint16_t clip = 0;
    for (const auto& [depth, p] : WatchContent(r.watch))
      if (p.name == r.hand) clip = *p.character;
    const Sprite s = SpriteOf(clip);
    const Place g = ReadPlace2(Frames(s.tags)[0][0].body);
    // Two levels down: the hand clip places the drawing's sprite, and that sprite places the shape
    // whose bounds are measured.
    const Place d = ReadPlace2(Frames(SpriteOf(*g.character).tags)[0][0].body);
    const Tag& shape = Def(*d.character);
    Reader rd(shape.body.data(), shape.body.size());
    rd.U16();
    const Rect b = ReadRect(rd);
    EXPECT_EQ(b.xmin, -r.width / 2 - r.grow);
    EXPECT_EQ(b.xmax, r.width / 2 + r.grow);
    // The pivot is the origin and y grows downwards, so the length above it is negative.
    EXPECT_EQ(b.ymin, -r.above - r.grow);
    EXPECT_EQ(b.ymax, r.below + r.grow);
  }
}

// ---- date wheel, timer, button ----

struct TextInfo {
  Rect bounds;
  uint16_t font = 0, height = 0;
  std::vector<uint8_t> color;
  int16_t y = 0;
  std::vector<uint32_t> glyphs;
  std::vector<int32_t> advances;
};

// Decodes a text character into one flat record. Glyphs and advances of all its runs are appended
// in order, while font, height, colour and y keep the value of the last run that sets them.
TextInfo ReadText(const Tag& t) {
  const bool alpha = t.code == kDefineText2;
  Reader r(t.body.data(), t.body.size());
  TextInfo x;
  r.U16();
  x.bounds = ReadRect(r);
  // Read just to move past it; the bounds and the records are what the tests use.
  ReadMatrix(r);
  // Bit widths of a glyph index and of an advance, valid for every run of this text.
  const int gb = r.U8(), ab = r.U8();
  for (;;) {
    const uint8_t flags = r.U8();
    if (flags == 0) break;
    // The stored order is font, colour, x, y, height. Flag 0x08 announces both the font and the
    // height, which is why it is tested here and again after the offsets; joining the two would
    // misread the bytes between them.
    if (flags & 0x08) x.font = r.U16();
    if (flags & 0x04) x.color = r.Take(alpha ? 4 : 3);
    if (flags & 0x01) r.S16();
    if (flags & 0x02) x.y = r.S16();
    if (flags & 0x08) x.height = r.U16();
    const uint8_t n = r.U8();
    for (int i = 0; i < n; ++i) {
      x.glyphs.push_back(r.Bits(gb));
      x.advances.push_back(r.SBits(ab));
    }
    // The glyph entries are packed bits and may end inside a byte, but the next run starts on a
    // whole one.
    r.Align();
  }
  EXPECT_TRUE(r.done());
  return x;
}

// Looks the name up in the font info tags, where byte 2 is its length and the text starts at byte
// 3, and returns the font's id. 0 means no such font.
uint16_t FontNamed(const Movie& m, const std::string& name) {
  for (const auto& t : m.tags)
    if (t.code == kDefineFontInfo &&
        std::string(t.body.begin() + 3, t.body.begin() + 3 + t.body[2]) == name)
      return static_cast<uint16_t>(t.body[0] | t.body[1] << 8);
  return 0;
}

TEST_F(ClockMovie, DateWheelShowsDaysOneToThirtyOne) {
  const Sprite wheel = SpriteOf(*WatchContent("Tarnvik").at(2).character);
  EXPECT_EQ(wheel.frames, 31);
  const auto frames = Frames(wheel.tags);
  ASSERT_EQ(frames.size(), 31u);
  const uint16_t digits = FontNamed(movie(), "Times New Roman");
  ASSERT_NE(digits, 0);
  std::set<uint16_t> texts;
  for (int day = 1; day <= 31; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    const auto& frame = frames[static_cast<size_t>(day - 1)];
    EXPECT_EQ(ScriptOf(frame), std::vector<Action>{});
    // One placement and nothing else in each frame, so a day can neither leave an older number
    // behind nor add a second.
    ASSERT_EQ(frame.size(), 1u);
    ASSERT_EQ(frame[0].code, kPlaceObject2);
    const Place p = ReadPlace2(frame[0].body);
    EXPECT_EQ(p.depth, 1);
    // Day 1 places the text; each later day swaps the character at the same depth, hence a move
    // that carries a character.
    EXPECT_EQ(p.move, day > 1);
    ASSERT_TRUE(p.character && p.matrix);
    texts.insert(*p.character);
    // A single digit needs less of a shift to the left than two. 11 has its own value because its
    // digits stand closer, as the advances below show.
    EXPECT_EQ(p.matrix->tx, day <= 9 ? -162 : day == 11 ? -273 : -282);
    EXPECT_EQ(p.matrix->ty, -310);
    EXPECT_EQ(p.matrix->a, 65536);
    ASSERT_EQ(KindOf(*p.character), kDefineText);
    const TextInfo t = ReadText(Def(*p.character));
    EXPECT_EQ(t.font, digits);
    EXPECT_EQ(t.height, 560);
    EXPECT_EQ(t.color, (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(t.y, 499);
    std::string spelled;
    for (uint32_t g : t.glyphs) spelled.push_back(static_cast<char>('0' + g));
    EXPECT_EQ(spelled, std::to_string(day));
    std::vector<int32_t> advances(spelled.size(), 280);
    // The first 1 of 11 advances by 259 instead of 280, which brings the second 21 twips nearer.
    if (day == 11) advances[0] = 259;
    EXPECT_EQ(t.advances, advances);
    EXPECT_LT(t.bounds.xmin, t.bounds.xmax);
    EXPECT_LE(t.bounds.ymax, 499 + 20);  // digits stand on the baseline
  }
  EXPECT_EQ(texts.size(), 31u);
}

TEST_F(ClockMovie, TimerClipCallsTheMainTimeline) {
  const Sprite timer = SpriteOf(*MainPlaced().at(5).character);
  ASSERT_EQ(timer.frames, 660);
  const auto frames = Frames(timer.tags);
  ASSERT_EQ(frames.size(), 660u);
  const Place p = ReadPlace2(frames[0][0].body);
  EXPECT_EQ(p.depth, 1);
  ASSERT_TRUE(p.matrix && p.character);
  EXPECT_EQ(p.matrix->tx, -2890);
  EXPECT_EQ(p.matrix->ty, -1410);
  ASSERT_EQ(KindOf(*p.character), kDefineText2);
  const TextInfo t = ReadText(Def(*p.character));
  EXPECT_EQ(t.font, FontNamed(movie(), "Arial Black"));
  EXPECT_EQ(t.height, 2000);
  EXPECT_EQ(t.color, (std::vector<uint8_t>{255, 0, 0, 128}));
  EXPECT_EQ(t.glyphs, (std::vector<uint32_t>{4, 1, 2, 0, 3}));  // "timer" in "eimrt"
  for (size_t f = 0; f < 660; ++f) {
    const auto script = ScriptOf(frames[f]);
    // The last frame runs the script of the main frame labelled "timer", which steps the main
    // timeline on by one. With 660 frames at 25 a second, a watch stays for 26.4 seconds.
    if (f == 659) {
      EXPECT_EQ(script, (std::vector<Action>{PushStr("/:timer"), kCall}));
    } else {
      EXPECT_TRUE(script.empty()) << "frame " << f + 1;
      // Past frame 1, which places the text, the frames before the last hold no tags at all.
      if (f > 0) {
        EXPECT_TRUE(frames[f].empty()) << "frame " << f + 1;
      }
    }
  }
}

TEST_F(ClockMovie, QuadrantButtonSendsQuitOnEntryAndPress) {
  const uint16_t id = *MainPlaced().at(6).character;
  const Tag& b = Def(id);
  ASSERT_EQ(b.code, kDefineButton2);
  Reader r(b.body.data(), b.body.size());
  r.U16();
  EXPECT_EQ(r.U8(), 0) << "a push button";
  const uint16_t action_offset = r.U16();
  const size_t records_at = r.pos();
  const uint8_t states = r.U8();
  // With no up, over or down state the button draws nothing and still reacts to the pointer.
  EXPECT_EQ(states, 0x08) << "hit area only";
  const uint16_t square = r.U16();
  EXPECT_EQ(r.U16(), 1);
  const Matrix m = ReadMatrix(r);
  EXPECT_EQ(m.a, 65536);
  EXPECT_EQ(m.tx, 0);
  EXPECT_TRUE(ReadCx(r, true).identity());
  EXPECT_EQ(r.U8(), 0) << "one record";
  // The offset counts from its own field, which starts two bytes before the records, and must lead
  // to the point where the record list has just ended.
  EXPECT_EQ(records_at - 2 + action_offset, r.pos());
  EXPECT_EQ(r.U16(), 0) << "one action record";
  // Two transitions share the one action list, so entering a quarter and pressing in it each send
  // the command.
  EXPECT_EQ(r.U8(), 0x05);  // IdleToOverUp | OverUpToOverDown
  EXPECT_EQ(r.U8(), 0x00);
  EXPECT_EQ(ReadActions(r), std::vector<Action>{GetURL("FSCommand:Quit", "")});
  EXPECT_TRUE(r.done());
  // The hit area: the 800 x 800 square centred on the origin.
  const Tag& s = Def(square);
  Reader sr(s.body.data(), s.body.size());
  sr.U16();
  const Rect sb = ReadRect(sr);
  EXPECT_EQ(sb.xmin, -400);
  EXPECT_EQ(sb.xmax, 400);
  EXPECT_EQ(sb.ymin, -400);
  EXPECT_EQ(sb.ymax, 400);
}

TEST_F(ClockMovie, ShapesHaveTheirExtents) {
  // The wordmark, and the photo rectangles with their clipped bitmap fills at 20 twips a pixel.
  const Tag& wordmark = Def(*MainPlaced().at(4).character);
  Reader wr(wordmark.body.data(), wordmark.body.size());
  wr.U16();
  const Rect wb = ReadRect(wr);
  EXPECT_EQ(wb.xmax - wb.xmin, 4537);
  EXPECT_EQ(wb.ymax - wb.ymin, 556);
  // An odd width of 4537 cannot be split evenly in whole twips, so the two sides may differ by
  // one; the height of 556 splits into 278 and 278.
  EXPECT_LE(std::abs(wb.xmax + wb.xmin), 1);
  EXPECT_EQ(wb.ymax + wb.ymin, 0);

  std::set<uint16_t> bitmaps;
  for (const char* name : {"Quenby", "Milrose", "Tarnvik", "Veloria"}) {
    SCOPED_TRACE(name);
    const Tag& photo = Def(*WatchContent(name).at(1).character);
    Reader r(photo.body.data(), photo.body.size());
    r.U16();
    const Rect b = ReadRect(r);
    EXPECT_EQ(b.xmin, 0);
    // At 20 twips a pixel the photograph is 10340 / 20 = 517 pixels wide and 11560 / 20 = 578
    // high.
    EXPECT_EQ(b.xmax, 10340);
    EXPECT_EQ(b.ymin, 0);
    EXPECT_EQ(b.ymax, 11560);
    EXPECT_EQ(r.U8(), 1);     // one fill style
    EXPECT_EQ(r.U8(), 0x41);  // clipped bitmap
    const uint16_t bitmap = r.U16();
    EXPECT_EQ(KindOf(bitmap), kDefineBits);
    bitmaps.insert(bitmap);
    const Matrix m = ReadMatrix(r);
    EXPECT_EQ(m.a, 20 * 65536);
    EXPECT_EQ(m.d, 20 * 65536);
    const Tag& jpeg = Def(bitmap);
    // The stream starts after the two id bytes, so its first bytes are body[2] and body[3]; the
    // size check keeps those reads in range.
    ASSERT_GT(jpeg.body.size(), 6u);
    EXPECT_EQ(jpeg.body[2], 0xFF);  // starts with SOI
    EXPECT_EQ(jpeg.body[3], 0xD8);
  }
  EXPECT_EQ(bitmaps.size(), 4u);
}

}  // namespace
}  // namespace ws::swftest
