// The photographs of the movie that the saver carries decode through the Windows Imaging
// Component to the pixels that libjpeg-turbo gives on Linux. The Linux pixels come from
// ws_jpeg_reference, in the file named by WS_JPEG_REFERENCE.
//
// The photographs carry their colour at half resolution each way (4:2:0), and the two codecs
// enlarge it with different filters, so they agree exactly only where the colour is flat.
// What both must give alike: the brightness of every pixel (stored at full resolution) within
// 2 levels, and the colour within a small mean, nowhere further off than the step between two
// neighbouring stored colour samples can make it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gfx/jpeg_decoder.h"
#include "player/format/movie.h"
#include "saver/saver_program.h"

namespace ws::player::format {
namespace {

struct Reference {
  uint16_t id = 0;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

uint32_t Get32(const std::vector<uint8_t>& b, size_t& pos) {
  if (pos + 4 > b.size()) throw std::runtime_error("reference file cut short");
  const uint32_t v =
      b[pos] | b[pos + 1] << 8 | b[pos + 2] << 16 | static_cast<uint32_t>(b[pos + 3]) << 24;
  pos += 4;
  return v;
}

std::vector<Reference> ReadReference(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  if (b.size() < 8 || std::memcmp(b.data(), "WSJR", 4) != 0)
    throw std::runtime_error(std::string(path) + " is no reference file");
  size_t pos = 4;
  std::vector<Reference> out(Get32(b, pos));
  for (Reference& r : out) {
    if (pos + 2 > b.size()) throw std::runtime_error("reference file cut short");
    r.id = static_cast<uint16_t>(b[pos] | b[pos + 1] << 8);
    pos += 2;
    r.width = static_cast<int>(Get32(b, pos));
    r.height = static_cast<int>(Get32(b, pos));
    r.pixels.resize(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
    for (uint32_t& p : r.pixels) p = Get32(b, pos);
  }
  return out;
}

// Brightness (luma, as the codecs' colour conversion defines it) of a 0xAARRGGBB pixel.
double Luma(uint32_t p) {
  return 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
}

int ChannelDifference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    most = std::max(most, d < 0 ? -d : d);
  }
  return most;
}

TEST(WicJpeg, ThePhotographsDecodeToTheLinuxPixels) {
  EXPECT_STREQ(gfx::JpegDecoderName(), "WIC");
  const char* path = std::getenv("WS_JPEG_REFERENCE");
  ASSERT_NE(path, nullptr) << "WS_JPEG_REFERENCE names no file";
  const std::vector<Reference> references = ReadReference(path);
  ASSERT_EQ(references.size(), 4u) << "the movie carries four photographs";

  Movie movie = ReadMovie(saver::EmbeddedMovie());
  for (const Reference& ref : references) {
    SCOPED_TRACE("image " + std::to_string(ref.id));
    const Character* c = movie.Find(ref.id);
    ASSERT_TRUE(c && c->kind == CharacterKind::Bitmap && c->image);
    std::string error;
    ASSERT_TRUE(DecodeJpeg(*c->image, &error)) << error;
    const Bitmap& bmp = *c->image->bitmap;
    ASSERT_EQ(bmp.width, ref.width);
    ASSERT_EQ(bmp.height, ref.height);
    double worst_luma = 0, channel_sum = 0;
    int worst_channel = 0;
    size_t luma_off = 0, first_off = bmp.pixels.size();
    for (size_t i = 0; i < bmp.pixels.size(); ++i) {
      const double dl = std::abs(Luma(bmp.pixels[i]) - Luma(ref.pixels[i]));
      worst_luma = std::max(worst_luma, dl);
      if (dl > 2.0) {
        ++luma_off;
        if (first_off == bmp.pixels.size()) first_off = i;
      }
      const int dc = ChannelDifference(bmp.pixels[i], ref.pixels[i]);
      worst_channel = std::max(worst_channel, dc);
      channel_sum += dc;
    }
    EXPECT_EQ(luma_off, 0u) << luma_off << " pixels' brightness differs by more than 2 (at most "
                            << worst_luma << "), the first at x "
                            << first_off % static_cast<size_t>(ref.width) << ", y "
                            << first_off / static_cast<size_t>(ref.width);
    const double mean = channel_sum / static_cast<double>(bmp.pixels.size());
    EXPECT_LT(mean, 1.0) << "mean of the largest channel difference per pixel";
    EXPECT_LE(worst_channel, 32) << "largest channel difference";
    std::printf("image %u: brightness within %.2f, channels within %d, mean %.3f\n",
                static_cast<unsigned>(ref.id), worst_luma, worst_channel, mean);
  }
}

}  // namespace
}  // namespace ws::player::format
