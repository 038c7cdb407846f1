// PNG output: a round trip through libpng, and failures that leave nothing behind.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/png.h"

namespace ws::tool {
namespace {

using gfx::FrameBuffer;

// ReadPng's result: rgba holds four bytes a pixel in the order R, G, B, A, straight alpha, rows
// packed without padding.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Reads in two steps: the begin call parses the header and fills width and height, then the format
// set in between makes the finish call convert whatever the file holds to 8-bit RGBA. The format
// must be set before PNG_IMAGE_SIZE, which computes the buffer size from it. A row stride of 0
// means tightly packed rows.
bool ReadPng(const std::string& path, Decoded& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// The process id keeps test programs running at the same time out of each other's files. Each call
// creates the directory again if it is gone, so a test may remove it at its end and the next
// starts empty.
std::filesystem::path TempDir() {
  auto dir =
      std::filesystem::temp_directory_path() / ("raster_png_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(Png, RoundTripUnpremultipliesEveryPixel) {
  // 5 x 3 pixels inside a buffer of stride 7; straight colours chosen so that
  // premultiplying and dividing back is exact.
  struct Px {
    uint8_t r, g, b, a;
  };
  const Px straight[3][5] = {
      {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {10, 20, 30, 255}, {0, 0, 0, 0}},
      {{255, 255, 255, 51},
       {255, 0, 255, 85},
       {0, 0, 0, 128},
       {255, 255, 0, 15},
       {17, 34, 51, 255}},
      {{255, 255, 255, 255},
       {0, 0, 0, 255},
       {255, 0, 0, 1},
       {51, 102, 153, 255},
       {255, 255, 255, 170}}};
  // The filler stays in columns 5 and 6 of each row, so a writer that took the width for the
  // stride would put it in the picture.
  std::vector<uint32_t> buf(7 * 3, 0xDEADBEEFu);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const Px p = straight[y][x];
      // Adding 127 rounds to the nearest: 255 at alpha 51 gives (13005 + 127) / 255 = 51.
      auto pm = [&](uint32_t v) { return (v * p.a + 127) / 255; };
      buf[y * 7 + x] = (uint32_t{p.a} << 24) | (pm(p.r) << 16) | (pm(p.g) << 8) | pm(p.b);
    }
  }
  const FrameBuffer fb{buf.data(), 5, 3, 7};
  const auto path = (TempDir() / "round.png").string();
  std::string error;
  ASSERT_TRUE(WritePng(path, fb, &error)) << error;
  Decoded d;
  ASSERT_TRUE(ReadPng(path, d));
  ASSERT_EQ(d.width, 5);
  ASSERT_EQ(d.height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const uint8_t* q = &d.rgba[(y * 5 + x) * 4];
      const Px p = straight[y][x];
      EXPECT_EQ(q[3], p.a) << x << "," << y;
      // At alpha 0 every premultiplied channel is 0, so the colour cannot be recovered and only
      // alpha is compared.
      if (p.a == 0) continue;
      // Premultiplying loses precision at small alpha: allow what one rounding step costs.
      const int tol = (255 + p.a - 1) / p.a;
      // The tolerance is 255 / alpha rounded up: 1 for an opaque pixel, 2 at alpha 170, 5 at alpha
      // 51.
      EXPECT_NEAR(q[0], p.r, tol) << x << "," << y;
      EXPECT_NEAR(q[1], p.g, tol) << x << "," << y;
      EXPECT_NEAR(q[2], p.b, tol) << x << "," << y;
    }
  }
  std::filesystem::remove_all(TempDir());
}

TEST(Png, FailureNamesThePathAndLeavesNoFile) {
  std::vector<uint32_t> buf(4, 0xFF000000u);
  const FrameBuffer fb{buf.data(), 2, 2, 2};
  const auto dir = TempDir() / "no_such_dir";
  const auto path = (dir / "x.png").string();
  std::string error;
  EXPECT_FALSE(WritePng(path, fb, &error));
  EXPECT_NE(error.find("no_such_dir"), std::string::npos) << error;
  // The parent directory must not have been created to make room for the file.
  EXPECT_FALSE(std::filesystem::exists(dir));
  std::filesystem::remove_all(TempDir());
}

TEST(Png, RenamingOntoADirectoryFailsAndCleansUp) {
  std::vector<uint32_t> buf(4, 0xFF000000u);
  const FrameBuffer fb{buf.data(), 2, 2, 2};
  const auto dir = TempDir();
  const auto target = dir / "occupied";
  std::filesystem::create_directories(target / "child");  // rename cannot replace it
  std::string error;
  EXPECT_FALSE(WritePng(target.string(), fb, &error));
  EXPECT_NE(error.find("occupied"), std::string::npos) << error;
  size_t entries = 0;
  // The iterator does not descend, so child is not counted; any entry beside the target is a
  // leftover.
  for (const auto& e : std::filesystem::directory_iterator(dir)) entries += e.path() != target;
  EXPECT_EQ(entries, 0u) << "a temporary file was left behind";
  std::filesystem::remove_all(dir);
}

TEST(Png, RejectsMalformedBuffers) {
  std::vector<uint32_t> buf(4, 0);
  const auto path = (TempDir() / "bad.png").string();
  // In turn: no pixels, a width of 0, and a stride of 1 that is shorter than the width of 2.
  for (const FrameBuffer fb : {FrameBuffer{nullptr, 2, 2, 2}, FrameBuffer{buf.data(), 0, 2, 2},
                               FrameBuffer{buf.data(), 2, 2, 1}}) {
    std::string error;
    EXPECT_FALSE(WritePng(path, fb, &error));
    EXPECT_NE(error.find("bad.png"), std::string::npos) << error;
    // The directory exists here, so a missing file shows that the buffer was refused before
    // anything stayed on disk.
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  std::filesystem::remove_all(TempDir());
}

}  // namespace
}  // namespace ws::tool
