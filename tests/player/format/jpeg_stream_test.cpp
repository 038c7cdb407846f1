// The movie's JPEG streams made whole for the platform's decoder: shared tables merged in,
// stray image markers dropped, the frame size read, and malformed streams refused with the
// stream and offset named.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/jpeg_decoder.h"
#include "player/format/jpeg_stream.h"
#include "testing/jpeg_bytes.h"

namespace ws::player::format {
namespace {

using test::Bytes;
using test::EncodeJpeg;
using test::JpegPair;

// The markers of a stream's segments up to its scan (the scan's marker included).
std::vector<uint8_t> Markers(const Bytes& s) {
  std::vector<uint8_t> out;
  size_t pos = 0;
  while (pos + 1 < s.size() && s[pos] == 0xFF) {
    const uint8_t m = s[pos + 1];
    out.push_back(m);
    if (m == 0xDA) break;
    pos += (m == 0xD8 || m == 0xD9) ? 2 : 2 + (static_cast<size_t>(s[pos + 2]) << 8 | s[pos + 3]);
  }
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(JpegStream, SharedTablesAreMergedBeforeTheImagesSegments) {
  const JpegPair jpeg = EncodeJpeg(24, 16, 200, 40, 60);
  const Bytes stray = {0xFF, 0xD9, 0xFF,
                       0xD8};  // an end and a start of image, as some writers leave
  struct Case {
    const char* name;
    Bytes tables, data;
  };
  const Case cases[] = {
      {"abbreviated image", jpeg.tables, jpeg.image},
      {"stray pair before the image", jpeg.tables, Concat({stray, jpeg.image})},
      {"tables inside the image's stream", {}, Concat({jpeg.tables, jpeg.image})},
      {"tables with a stray pair", Concat({stray, jpeg.tables}), jpeg.image},
  };
  Bytes first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes merged;
    std::string error;
    ASSERT_TRUE(MergeJpegTables(c.tables, c.data, merged, &error)) << error;
    // One start of image, the tables, then the image's own segments and its scan.
    const std::vector<uint8_t> markers = Markers(merged);
    ASSERT_GE(markers.size(), 4u);
    EXPECT_EQ(markers.front(), 0xD8);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xD8), 1);
    EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xD9), 0);
    const auto sof = std::find(markers.begin(), markers.end(), 0xC0);
    ASSERT_NE(sof, markers.end());
    EXPECT_NE(std::find(markers.begin(), sof, 0xDB), sof) << "quantisation tables after the frame";
    EXPECT_NE(std::find(markers.begin(), markers.end(), 0xC4), markers.end());
    EXPECT_EQ(markers.back(), 0xDA);
    EXPECT_EQ(merged[merged.size() - 2], 0xFF);
    EXPECT_EQ(merged.back(), 0xD9);
    int w = 0, h = 0;
    ASSERT_TRUE(JpegFrameSize(merged, w, h, &error)) << error;
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 16);
    std::vector<uint32_t> pixels(24 * 16);
    ASSERT_TRUE(gfx::DecodeJpegStream(merged, 24, 16, pixels.data(), &error)) << error;
    EXPECT_NEAR(static_cast<int>((pixels[100] >> 16) & 0xFF), 200, 6);
    if (first.empty()) {
      first = merged;
    } else {
      EXPECT_EQ(merged, first) << "the same image merges to the same stream";
    }
  }
}

TEST(JpegStream, MalformedStreamsAreRefusedWithStreamAndOffset) {
  const JpegPair jpeg = EncodeJpeg(8, 8, 10, 20, 30);
  Bytes cut_tables(jpeg.tables.begin(), jpeg.tables.begin() + 10);
  Bytes no_scan(jpeg.image.begin(), jpeg.image.begin() + 2);  // a start of image alone
  Bytes garbage = jpeg.image;
  garbage[2] = 0x12;  // where the second marker should be
  struct Case {
    const char* name;
    Bytes tables, data;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"tables cut inside a segment",
       cut_tables,
       jpeg.image,
       {"tables stream", "offset 2", "past the end"}},
      {"image without a scan", jpeg.tables, no_scan, {"image stream", "no scan"}},
      {"no marker where one belongs", jpeg.tables, garbage, {"image stream", "offset 2", "marker"}},
      {"empty image stream", jpeg.tables, {}, {"no scan"}},
      {"a lone marker byte", {}, {0xFF}, {"image stream", "offset 0", "ends inside a marker"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes merged;
    std::string error;
    EXPECT_FALSE(MergeJpegTables(c.tables, c.data, merged, &error));
    for (const std::string& word : c.words) EXPECT_NE(error.find(word), std::string::npos) << error;
  }
}

TEST(JpegStream, FrameSizeNeedsAFrameHeaderOfSomeSize) {
  const JpegPair jpeg = EncodeJpeg(8, 8, 10, 20, 30);
  Bytes merged;
  std::string error;
  ASSERT_TRUE(MergeJpegTables(jpeg.tables, jpeg.image, merged, &error)) << error;
  // The frame header's width, zeroed: two bytes from its marker's end.
  Bytes zero_width = merged;
  size_t sof = 0;
  for (size_t i = 0; i + 1 < zero_width.size(); ++i) {
    if (zero_width[i] == 0xFF && zero_width[i + 1] == 0xC0) {
      sof = i;
      break;
    }
  }
  ASSERT_NE(sof, 0u);
  zero_width[sof + 7] = 0;
  zero_width[sof + 8] = 0;
  int w = -1, h = -1;
  EXPECT_FALSE(JpegFrameSize(zero_width, w, h, &error));
  EXPECT_NE(error.find("empty image"), std::string::npos) << error;
  EXPECT_FALSE(JpegFrameSize(jpeg.tables, w, h, &error));
  EXPECT_NE(error.find("no frame header"), std::string::npos) << error;
  // A decoder asked for another size than the stream's refuses it.
  std::vector<uint32_t> pixels(9 * 8);
  EXPECT_FALSE(gfx::DecodeJpegStream(merged, 9, 8, pixels.data(), &error));
  EXPECT_NE(error.find("8x8"), std::string::npos) << error;
}

}  // namespace
}  // namespace ws::player::format
