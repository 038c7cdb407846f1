// The stored form of the photographs: one shared tables stream and four abbreviated images.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "authoring/clock_movie/photos/jpeg_encode.h"
#include "authoring/clock_movie/photos/photos.h"
#include "tests/authoring/clock_movie/photos/jpeg_test_support.h"

namespace ws::authoring::clock_movie::photos {
namespace {

using testing::Decode;
using testing::Segment;
using testing::Segments;

constexpr uint8_t kSOI = 0xD8, kEOI = 0xD9, kAPP0 = 0xE0, kSOF0 = 0xC0, kSOS = 0xDA, kDQT = 0xDB,
                  kDHT = 0xC4;

const Watch kWatches[] = {Watch::Quenby, Watch::Milrose, Watch::Tarnvik, Watch::Veloria};

std::vector<uint8_t> Markers(const std::vector<Segment>& segs) {
  std::vector<uint8_t> m;
  for (const Segment& s : segs) m.push_back(s.marker);
  return m;
}

// A Huffman table as stored: 16 code-length counts, then the symbols.
struct HuffTable {
  // Entry k counts the codes that are k + 1 bits long.
  std::array<uint8_t, 16> counts;
  std::vector<uint8_t> symbols;
  // Compares counts and symbols, order included, which lets whole maps of tables be compared with
  // EXPECT_EQ.
  friend bool operator==(const HuffTable&, const HuffTable&) = default;
};

// The AC tables of the JPEG standard list their short codes' symbols by hand; the 16-bit codes
// then take every remaining run/size symbol in ascending order.
HuffTable AcTable(std::array<uint8_t, 16> counts, std::vector<uint8_t> head) {
  HuffTable t{counts, head};
  // The symbols already listed are remembered so that the loops below add each missing one just
  // once.
  std::set<uint8_t> used(head.begin(), head.end());
  for (int run = 0; run < 16; ++run) {
    for (int size = 1; size <= 10; ++size) {
      // The high four bits hold the run of zeros and the low four the size, so run 1 with size 2
      // gives 0x12.
      const auto sym = static_cast<uint8_t>(run << 4 | size);
      if (!used.count(sym)) t.symbols.push_back(sym);
    }
  }
  // End of block (0x00) and the run of sixteen zeros (0xF0) have size 0, so the loop above cannot
  // produce them. With its 16 * 10 symbols they make up the 162.
  for (uint8_t sym : {uint8_t{0x00}, uint8_t{0xF0}}) {
    if (!used.count(sym)) t.symbols.push_back(sym);
  }
  return t;
}

// Keys are (class, id) as in a DHT segment: class 0 is DC and class 1 is AC. Both DC tables share
// the symbols 0 to 11 and differ only in their code lengths.
std::map<std::pair<int, int>, HuffTable> StandardTables() {
  std::vector<uint8_t> dc_symbols;
  for (uint8_t i = 0; i < 12; ++i) dc_symbols.push_back(i);
  return {
      {{0, 0}, HuffTable{{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, dc_symbols}},
      {{0, 1}, HuffTable{{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, dc_symbols}},
      {{1, 0},
       AcTable({0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
               {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13,
                0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42,
                0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82})},
      {{1, 1},
       AcTable({0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
               {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12,
                0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14,
                0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15,
                0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1})},
  };
}

// Every Huffman table of every DHT segment, keyed by (class, id).
std::map<std::pair<int, int>, HuffTable> HuffTables(const std::vector<Segment>& segs) {
  std::map<std::pair<int, int>, HuffTable> out;
  for (const Segment& s : segs) {
    if (s.marker != kDHT) continue;
    size_t i = 0;
    // One DHT segment may hold several tables back to back. Each takes an id byte, 16 counts and
    // its symbols, so a table of 12 symbols is 17 + 12 = 29 bytes long.
    while (i < s.body.size()) {
      EXPECT_LE(i + 17, s.body.size()) << "DHT at byte " << s.offset << " is cut short";
      // EXPECT_LE records a failure but lets the function run on, so the break is what prevents
      // reading past the body. The same pairing guards the symbols below.
      if (i + 17 > s.body.size()) break;
      HuffTable t{};
      size_t n = 0;
      // Each count is stored and added to n in one step; n is then the number of symbols that
      // follow.
      for (int k = 0; k < 16; ++k) n += t.counts[k] = s.body[i + 1 + k];
      EXPECT_LE(i + 17 + n, s.body.size());
      if (i + 17 + n > s.body.size()) break;
      t.symbols.assign(s.body.begin() + static_cast<ptrdiff_t>(i + 17),
                       s.body.begin() + static_cast<ptrdiff_t>(i + 17 + n));
      // The byte 0x11, for example, splits into class 1 and id 1.
      const auto key = std::make_pair(s.body[i] >> 4, s.body[i] & 15);
      EXPECT_FALSE(out.count(key)) << "table defined twice";
      out[key] = t;
      i += 17 + n;
    }
  }
  return out;
}

TEST(JpegTables, HoldsTwoUnitQuantTablesAndTheStandardHuffmanTables) {
  const std::vector<Segment> segs = Segments(JpegTables());
  const std::vector<uint8_t> markers = Markers(segs);
  // Needed before front() and back(), and it ensures that SOI and EOI are two separate entries.
  ASSERT_GE(markers.size(), 2u);
  EXPECT_EQ(markers.front(), kSOI);
  EXPECT_EQ(markers.back(), kEOI);
  // The bounds skip the first and last markers. DQT and DHT segments may come in any order and
  // number.
  for (size_t i = 1; i + 1 < markers.size(); ++i) {
    EXPECT_TRUE(markers[i] == kDQT || markers[i] == kDHT)
        << "unexpected marker 0x" << std::hex << int{markers[i]} << " at byte " << std::dec
        << segs[i].offset;
  }

  std::set<int> quant_ids;
  for (const Segment& s : segs) {
    if (s.marker != kDQT) continue;
    // An 8-bit table is one id byte and 64 factors. This stops the test on any other length,
    // because the loop below reads 65 bytes at a time.
    ASSERT_EQ(s.body.size() % 65, 0u) << "DQT at byte " << s.offset << " is not 8-bit tables";
    for (size_t t = 0; t < s.body.size(); t += 65) {
      EXPECT_EQ(s.body[t] >> 4, 0) << "16-bit quantisation table";
      quant_ids.insert(s.body[t] & 15);
      for (size_t k = 1; k <= 64; ++k) EXPECT_EQ(s.body[t + k], 1) << "factor " << k - 1;
    }
  }
  EXPECT_EQ(quant_ids, (std::set<int>{0, 1}));
  // Map equality also fails on a missing or an additional table.
  EXPECT_EQ(HuffTables(segs), StandardTables());
}

TEST(JpegTables, TheExpectedStandardTablesAreWellFormed) {
  // Guards the expectations above: each table holds as many symbols as its counts say, the
  // AC tables all 162 run/size symbols.
  for (const auto& [key, t] : StandardTables()) {
    size_t n = 0;
    for (uint8_t c : t.counts) n += c;
    EXPECT_EQ(n, t.symbols.size());
    EXPECT_EQ(t.symbols.size(), key.first == 0 ? 12u : 162u);
  }
}

// The fixture holds no state; the parameter is the watch, and each TEST_P below runs once for each
// entry of kWatches.
class EncodedPhoto : public ::testing::TestWithParam<Watch> {};

TEST_P(EncodedPhoto, IsAnAbbreviatedBaseline420Image) {
  const std::vector<uint8_t> jpeg = EncodePhoto(GetParam());
  const std::vector<Segment> segs = Segments(jpeg);
  // The exact list is what proves the image abbreviated: neither DQT nor DHT appears in it.
  EXPECT_EQ(Markers(segs), (std::vector<uint8_t>{kSOI, kAPP0, kSOF0, kSOS, kEOI}));
  ASSERT_EQ(segs.size(), 5u);

  const std::vector<uint8_t>& app0 = segs[1].body;
  ASSERT_GE(app0.size(), 5u);
  EXPECT_EQ(std::vector<uint8_t>(app0.begin(), app0.begin() + 5),
            (std::vector<uint8_t>{'J', 'F', 'I', 'F', 0}));

  // Precision, height, width, then (id, sampling, quant table) per component.
  const std::vector<uint8_t> sof{8,           kHeight >> 8,  kHeight & 0xff,
                                 kWidth >> 8, kWidth & 0xff, 3,
                                 1,           0x22,          0,
                                 2,           0x11,          1,
                                 3,           0x11,          1};
  // Sampling 0x22 for the first component against 0x11 for the other two halves the colour
  // resolution both ways, which is 4:2:0. Height and width are stored high byte first.
  EXPECT_EQ(segs[2].body, sof);
  // Components 1..3 with DC/AC tables 0/0, 1/1, 1/1; full spectrum, no approximation.
  const std::vector<uint8_t> sos{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
  EXPECT_EQ(segs[3].body, sos);
  // The offset is that of the 0xFF, so the two marker bytes must be the last of the stream.
  EXPECT_EQ(segs.back().offset + 2, jpeg.size()) << "bytes after EOI";
}

TEST_P(EncodedPhoto, DecodesWithTheSharedTablesToTheDrawnPicture) {
  const std::vector<uint8_t> tables = JpegTables();
  const testing::Decoded d = Decode(&tables, EncodePhoto(GetParam()));
  ASSERT_EQ(d.width, kWidth);
  ASSERT_EQ(d.height, kHeight);
  EXPECT_EQ(d.components, 3);
  const std::vector<uint8_t> drawn = DrawPhotoRgb(GetParam());
  // Must hold before the loop, which indexes both buffers by the same i.
  ASSERT_EQ(drawn.size(), d.rgb.size());
  double sum = 0;
  // Widening to int keeps negative differences. The mean over all channel bytes tolerates larger
  // errors at a few sharp colour edges.
  for (size_t i = 0; i < drawn.size(); ++i) sum += std::abs(int{drawn[i]} - int{d.rgb[i]});
  // Unit quantisation leaves only the colour subsampling and rounding.
  EXPECT_LT(sum / static_cast<double>(drawn.size()), 1.5);
}

TEST_P(EncodedPhoto, CannotBeDecodedWithoutTheTables) {
  // The frame refers to quantisation tables 0 and 1, which the image does not define. Decode turns
  // the resulting libjpeg error into a runtime_error.
  EXPECT_THROW(Decode(nullptr, EncodePhoto(GetParam())), std::runtime_error);
}

TEST_P(EncodedPhoto, IsTheSameBytesEachTime) {
  // Two separate calls must agree, so the drawing and encoding may not depend on anything that
  // changes between calls.
  EXPECT_EQ(EncodePhoto(GetParam()), EncodePhoto(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(AllWatches, EncodedPhoto, ::testing::ValuesIn(kWatches));

TEST(EncodedPhotos, AreFourDifferentPictures) {
  std::vector<std::vector<uint8_t>> photos;
  for (Watch w : kWatches) photos.push_back(EncodePhoto(w));
  for (size_t i = 0; i < photos.size(); ++i) {
    // Starting at i + 1 compares each pair once, six in all, and never a picture with itself.
    for (size_t j = i + 1; j < photos.size(); ++j)
      EXPECT_NE(photos[i], photos[j]) << i << ", " << j;
  }
}

TEST(JpegEncoder, RejectsAPictureOfTheWrongSize) {
  // One byte short of the 300 that a 10 by 10 picture needs.
  const std::vector<uint8_t> rgb(10 * 10 * 3 - 1, 0);
  EXPECT_THROW(EncodeAbbreviated(rgb, 10, 10), std::runtime_error);
  // An empty buffer does match 0 * 0 * 3 bytes, so a length check alone would accept it; the zero
  // dimensions must be refused as such.
  EXPECT_THROW(EncodeAbbreviated({}, 0, 0), std::runtime_error);
}

TEST(JpegEncoder, KeepsFlatColoursThroughTheRoundTrip) {
  // A picture of four flat quarters comes back within a step or two of each colour.
  const int w = 32, h = 32;
  const uint8_t colours[4][3] = {{255, 255, 255}, {200, 150, 60}, {20, 40, 200}, {0, 0, 0}};
  std::vector<uint8_t> rgb(w * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Row and column of the quarter pick the colour: the pixel x = 20, y = 5 gives 0 * 2 + 1 =
      // 1.
      const uint8_t* c = colours[(y / 16) * 2 + x / 16];
      std::copy(c, c + 3, &rgb[(y * w + x) * 3]);
    }
  }
  const std::vector<uint8_t> tables = JpegTables();
  const testing::Decoded d = Decode(&tables, EncodeAbbreviated(rgb, w, h));
  ASSERT_EQ(d.width, w);
  ASSERT_EQ(d.height, h);
  for (int q = 0; q < 4; ++q) {
    // Samples the middle of each quarter, (24, 24) for the last, away from the seams where colour
    // upsampling may blend neighbours.
    const int x = (q % 2) * 16 + 8, y = (q / 2) * 16 + 8;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(d.rgb[(y * w + x) * 3 + c], colours[q][c], 3) << "quarter " << q;
    }
  }
}

}  // namespace
}  // namespace ws::authoring::clock_movie::photos
