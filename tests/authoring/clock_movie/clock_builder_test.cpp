// The clock movie builder in process: the same inputs give the same bytes, each watch's
// photograph lands in that watch's clip, and a missing font is named in the error.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "authoring/clock_movie/clock_movie.h"
#include "authoring/clock_movie/glyphs.h"
#include "tests/authoring/swf_test_reader.h"

namespace ws::authoring::clock_movie {
namespace {

MovieInputs Inputs() {
  MovieInputs in;
  in.jpeg_tables = {0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9};
  for (size_t w = 0; w < 4; ++w)  // stand-ins: the builder stores the streams as they are
    in.photos[w] = {0xFF, 0xD8, static_cast<uint8_t>(0xA0 + w), 0x55, 0xFF, 0xD9};
  in.digits_font_file = WS_DIGITS_FONT_FILE;
  in.letters_font_file = WS_LETTERS_FONT_FILE;
  return in;
}

TEST(ClockMovieBuilder, SameInputsSameBytes) {
  const swf::Bytes a = BuildClockMovie(Inputs());
  const swf::Bytes b = BuildClockMovie(Inputs());
  ASSERT_GT(a.size(), 1000u);
  EXPECT_EQ(a, b);
  MovieInputs other = Inputs();
  other.photos[2][2] = 0x77;
  EXPECT_NE(BuildClockMovie(other), a);
}

TEST(ClockMovieBuilder, EachWatchShowsItsOwnPhotograph) {
  const MovieInputs in = Inputs();
  const swftest::Movie m = swftest::ReadMovie(BuildClockMovie(in));
  std::map<uint16_t, std::vector<uint8_t>> bits;  // DefineBits id -> stream
  std::map<uint16_t, swftest::Tag> defs;
  int tables = 0;
  for (const auto& t : m.tags) {
    if (t.code == 8) {
      ++tables;
      EXPECT_EQ(t.body, in.jpeg_tables);
    }
    if (t.code == 6)
      bits[static_cast<uint16_t>(t.body[0] | t.body[1] << 8)] =
          std::vector<uint8_t>(t.body.begin() + 2, t.body.end());
    if (t.code == 2 || t.code == 39)
      defs.emplace(static_cast<uint16_t>(t.body[0] | t.body[1] << 8), t);
  }
  EXPECT_EQ(tables, 1);
  ASSERT_EQ(bits.size(), 4u);
  const auto main = swftest::Frames(m.tags)[0];
  for (const auto& t : main) {
    if (t.code != 26) continue;
    const auto p = swftest::ReadPlace2(t.body);
    if (!p.name) continue;
    const size_t w = p.name == "Quenby" ? 0 : p.name == "Milrose" ? 1 : p.name == "Tarnvik" ? 2 : 3;
    SCOPED_TRACE(*p.name);
    // Depth 1 of the watch clip: the photo rectangle; its fill names the bitmap.
    const auto clip = swftest::ReadSprite(defs.at(*p.character));
    const auto photo = swftest::ReadPlace2(swftest::Frames(clip.tags)[0][0].body);
    ASSERT_EQ(photo.depth, 1);
    const auto& shape = defs.at(*photo.character).body;
    swftest::Reader r(shape.data(), shape.size());
    r.U16();
    swftest::ReadRect(r);
    ASSERT_EQ(r.U8(), 1);
    ASSERT_EQ(r.U8(), 0x41);
    EXPECT_EQ(bits.at(r.U16()), in.photos[w]);
  }
}

TEST(ClockMovieBuilder, MissingFontIsNamed) {
  MovieInputs in = Inputs();
  in.letters_font_file = "/nonexistent/NoSuchFont.ttf";
  try {
    BuildClockMovie(in);
    FAIL() << "built without its letters font";
  } catch (const FontError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/NoSuchFont.ttf"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace ws::authoring::clock_movie
