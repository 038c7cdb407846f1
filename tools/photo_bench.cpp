// The photographs on a 4K screen (a reference figure of watchsaver-tool bench): each watch's
// picture as the player enlarges it for a 3840x2160 screen, against the same watch drawn directly
// at that size by the picture painter that made it. The figure is the PSNR over the picture (red,
// green and blue), for bilinear resampling and for the filter the player uses.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "authoring/clock_movie/photos/photos.h"
#include "player/format/movie.h"
#include "player/player.h"
#include "saver/saver_program.h"
#include "tools/photo_bench.h"
#include "tools/tool_common.h"

namespace ws::tool {
namespace {

namespace photos = authoring::clock_movie::photos;

// The photographs are the movie's first four characters, in this order.
constexpr photos::Watch kByCharacter[] = {photos::Watch::Quenby, photos::Watch::Milrose,
                                          photos::Watch::Tarnvik, photos::Watch::Veloria};

// Screen pixels per photograph pixel on a 3840x2160 screen at 15 twips per pixel: the player
// is 10 layout units (of 10 twips) smaller than the screen each way, snapped to whole pixels;
// the whole 640x480 stage is shown in it; a watch clip shows its picture at half size.
double PhotoScaleOn4K() {
  const double player_w = std::round((3840.0 * 15 / 10 - 10) * 10 / 15);
  const double player_h = std::round((2160.0 * 15 / 10 - 10) * 10 / 15);
  return 0.5 * std::min(player_w / 640, player_h / 480);
}

// The picture `bitmap` enlarged `scale` times by our painter as the player keeps it (drawn three
// times, the way a photograph that stays put is drawn frame after frame).
// `filter`: the one to compare with; none: the painter's own.
std::vector<uint32_t> Enlarge(const std::shared_ptr<const player::Bitmap>& bitmap, double scale,
                              std::optional<player::UpscaleFilter> filter, int width, int height) {
  player::Shape shape;
  player::FillStyle fill;
  fill.kind = player::FillKind::Bitmap;
  fill.bitmap = bitmap;
  fill.bitmap_repeat = false;
  fill.matrix = player::Matrix::Scale(20, 20);
  shape.fills.push_back(fill);
  const float w = 20.0f * static_cast<float>(bitmap->width);
  const float h = 20.0f * static_cast<float>(bitmap->height);
  const float corners[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    player::Edge e;
    e.x0 = corners[i][0], e.y0 = corners[i][1];
    e.x1 = corners[i + 1][0], e.y1 = corners[i + 1][1];
    e.fill1 = 1;
    shape.edges.push_back(e);
  }
  shape.bounds = {0, static_cast<int>(w), 0, static_cast<int>(h)};
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  gfx::FrameBuffer fb{pixels.data(), width, height, width};
  auto painter = player::MakePainter(player::Quality::High);
  if (filter) painter->SetUpscaleFilter(*filter);
  const player::Matrix m = player::Matrix::Scale(scale / 20, scale / 20);
  for (int k = 0; k < 3; ++k) {
    painter->Begin(fb, {0, 0, width, height}, {255, 255, 255, 255});
    painter->DrawShape(shape, m, player::ColorTransform{});
    painter->End();
  }
  return pixels;
}

// Mean squared error per channel over red, green and blue.
double SquaredError(const std::vector<uint32_t>& ours, const std::vector<uint8_t>& rgb, int width,
                    int height, int ref_width) {
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p =
          ours[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      const uint8_t* q =
          &rgb[(static_cast<size_t>(y) * static_cast<size_t>(ref_width) + static_cast<size_t>(x)) *
               3];
      for (int c = 0; c < 3; ++c) {
        const double d = static_cast<double>((p >> (16 - 8 * c)) & 0xFF) - q[c];
        sum += d * d;
      }
    }
  }
  return sum / (3.0 * width * height);
}

double Psnr(double mse) {
  return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

}  // namespace

void PrintPhotoPsnr(std::ostream& out) {
  player::format::Movie movie = player::format::ReadMovie(saver::EmbeddedMovie());
  const double scale = PhotoScaleOn4K();
  double mse_bilinear = 0, mse_ours = 0;
  for (uint16_t id = 1; id <= 4; ++id) {
    player::format::Character& c = movie.dictionary.at(id);
    std::string error;
    if (c.kind != player::format::CharacterKind::Bitmap || !c.image ||
        !player::format::DecodeJpeg(*c.image, &error)) {
      throw ToolError("bench: the movie's photograph " + std::to_string(id) +
                      " cannot be read: " + error);
    }
    const std::shared_ptr<const player::Bitmap> bitmap = c.image->bitmap;
    const photos::Watch watch = kByCharacter[id - 1];
    const int ref_w = static_cast<int>(std::lround(photos::kWidth * scale));
    const int ref_h = static_cast<int>(std::lround(photos::kHeight * scale));
    const std::vector<uint8_t> reference = photos::DrawPhotoRgb(watch, scale);
    // The picture's area on screen, where both have whole pixels.
    const int w = std::min(ref_w, static_cast<int>(bitmap->width * scale));
    const int h = std::min(ref_h, static_cast<int>(bitmap->height * scale));
    mse_bilinear += SquaredError(Enlarge(bitmap, scale, player::UpscaleFilter::Bilinear, w, h),
                                 reference, w, h, ref_w);
    mse_ours += SquaredError(Enlarge(bitmap, scale, std::nullopt, w, h), reference, w, h, ref_w);
  }
  out << "photo_scale_3840x2160 " << scale << "\n";
  out << "photo_psnr_bilinear_3840x2160 " << Psnr(mse_bilinear / 4) << "\n";
  out << "photo_psnr_3840x2160 " << Psnr(mse_ours / 4) << "\n";
}

}  // namespace ws::tool
