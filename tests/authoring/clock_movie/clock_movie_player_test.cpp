// The built clock movie played by the engine: the clips that the clock driver addresses exist
// with their frame counts, hands turn 6 degrees per frame index, and the timer clip moves the
// main timeline through the four watches and back.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "player/budgets.h"
#include "player/player.h"
#include "tools/cost_cases.h"

namespace ws::player {
namespace {

std::vector<uint8_t> ClockBytes() {
  std::ifstream f(WS_CLOCK_SWF, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

class ClockMoviePlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto bytes = ClockBytes();
    ASSERT_FALSE(bytes.empty()) << "cannot read " << WS_CLOCK_SWF;
    player_ = Player::Create(bytes, Settings{}, [this](const std::string& c, const std::string& a) {
      commands_.emplace_back(c, a);
    });
  }
  double AngleOf(const std::string& hand_path) const {
    const auto hand = player_->Find(hand_path + "/aiguille");
    EXPECT_TRUE(hand) << hand_path;
    return hand ? hand->rotation : NAN;
  }
  std::string ShownWatch() const {
    std::string shown;
    for (const char* w : {"Veloria", "Tarnvik", "Milrose", "Quenby"})
      if (player_->IsShown(w).value_or(false)) shown += shown.empty() ? w : std::string("+") + w;
    return shown;
  }
  std::unique_ptr<Player> player_;
  std::vector<std::pair<std::string, std::string>> commands_;
};

// Angles compared on the circle, in degrees.
double Turn(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360;
  return r;
}

TEST_F(ClockMoviePlayer, LoadsAndSendsFullscreen) {
  EXPECT_DOUBLE_EQ(player_->FrameRate(), 25.0);
  EXPECT_EQ(player_->StageWidthTwips(), 12800);
  EXPECT_EQ(player_->StageHeightTwips(), 9600);
  const RGBA bg = player_->Background();
  EXPECT_EQ((std::vector<int>{bg.r, bg.g, bg.b}), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(commands_, (std::vector<std::pair<std::string, std::string>>{{"fullscreen", "true"}}));
  EXPECT_EQ(ShownWatch(), "Veloria");
}

TEST_F(ClockMoviePlayer, DriverPathsResolveWithTheirFrameCounts) {
  struct Row {
    const char* path;
    int frames;  // 0: no such clip
  } rows[] = {
      {"Veloria/heure", 1440},
      {"Veloria/heure shadow", 1440},
      {"Veloria/minute", 60},
      {"Veloria/minute shadow", 60},
      {"Veloria/seconde", 60},
      {"Veloria/seconde shadow", 60},
      {"Tarnvik/heure", 1440},
      {"Tarnvik/minute", 60},
      {"Tarnvik/seconde", 60},
      {"Tarnvik/seconde shadow", 60},
      {"Tarnvik/date", 31},
      {"Milrose/heure", 1440},
      {"Milrose/heure shadow", 1440},
      {"Milrose/minute", 60},
      {"Milrose/seconde", 0},
      {"Milrose/seconde shadow", 0},
      {"Quenby/heure", 1440},
      {"Quenby/minute shadow", 60},
      {"Quenby/seconde", 60},
      {"Veloria2/seconde", 0},
      {"Veloria/date", 0},
  };
  for (const Row& r : rows) {
    const auto info = player_->Find(r.path);
    if (r.frames == 0) {
      EXPECT_FALSE(info) << r.path;
      player_->GotoFrame(r.path, 5);  // ignored, not an error
      continue;
    }
    ASSERT_TRUE(info) << r.path;
    EXPECT_EQ(info->kind, "sprite") << r.path;
    EXPECT_EQ(info->frame_count, r.frames) << r.path;
  }
}

TEST_F(ClockMoviePlayer, HandsTurnSixDegreesPerIndex) {
  struct Row {
    const char* path;
    int index;
    double degrees;
  } rows[] = {
      {"Veloria/seconde", 0, 0},         {"Veloria/seconde", 59, 354}, {"Quenby/minute", 15, 90},
      {"Quenby/minute shadow", 30, 180}, {"Tarnvik/heure", 66, 396},   {"Tarnvik/heure", 120, 720},
      {"Milrose/heure", 61, 366},        {"Milrose/minute", 7, 42},
  };
  for (const Row& r : rows) {
    player_->GotoFrame(r.path, r.index);
    EXPECT_EQ(player_->Find(r.path)->current_frame, r.index + 1) << r.path;
    EXPECT_NEAR(Turn(AngleOf(r.path)), Turn(r.degrees), 1e-6) << r.path << " " << r.index;
    // The host repeats its command ten times a second: the hand stays put.
    player_->GotoFrame(r.path, r.index);
    player_->Tick();
    EXPECT_NEAR(Turn(AngleOf(r.path)), Turn(r.degrees), 1e-6) << r.path << " again";
  }
  player_->GotoFrame("Tarnvik/date", 30);
  EXPECT_EQ(player_->Find("Tarnvik/date")->current_frame, 31);
}

TEST_F(ClockMoviePlayer, TimerClipStepsThroughTheWatches) {
  struct Step {
    int ticks;  // frame intervals since start
    const char* shown;
    size_t commands;
  } steps[] = {{658, "Veloria", 1}, {659, "Tarnvik", 1}, {1319, "Milrose", 1},
               {1979, "Quenby", 1}, {2638, "Quenby", 1}, {2639, "Veloria", 2}};
  int done = 0;
  for (const Step& s : steps) {
    for (; done < s.ticks; ++done) player_->Tick();
    EXPECT_EQ(ShownWatch(), s.shown) << "after " << s.ticks << " intervals";
    EXPECT_EQ(commands_.size(), s.commands) << "after " << s.ticks << " intervals";
  }
  ASSERT_EQ(commands_.size(), 2u);
  EXPECT_EQ(commands_[1], (std::pair<std::string, std::string>{"fullscreen", "true"}));
}

TEST_F(ClockMoviePlayer, QuadrantButtonsSendQuit) {
  player_->SetViewSize(640, 480);
  player_->PointerMove(100, 100);
  player_->PointerMove(120, 110);  // same quarter: nothing more
  player_->PointerMove(500, 100);  // next quarter
  player_->PointerDown(500, 100);
  player_->PointerUp(500, 100);
  std::vector<std::string> got;
  for (size_t i = 1; i < commands_.size(); ++i)
    got.push_back(commands_[i].first + ":" + commands_[i].second);
  EXPECT_EQ(got, (std::vector<std::string>{"Quit:", "Quit:", "Quit:"}));
}

// On a view of the stage's own shape the whole stage fills the view exactly, so showing all of
// it draws the very pixels that covering the view drew.
TEST(ClockMovieScale, ShowAllAndNoBorderAgreeOnViewsOfTheStagesShape) {
  const auto bytes = ClockBytes();
  ASSERT_FALSE(bytes.empty()) << "cannot read " << WS_CLOCK_SWF;
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1024, 768}, std::pair{1600, 1200}}) {
    std::vector<std::vector<uint32_t>> drawn;
    for (ScaleMode mode : {ScaleMode::NoBorder, ScaleMode::ShowAll}) {
      Settings settings;
      settings.scale = mode;
      auto player = Player::Create(bytes, settings, [](const std::string&, const std::string&) {});
      player->SetViewSize(w, h);
      for (int i = 0; i < 12; ++i) player->Tick();  // Veloria fully revealed
      std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
      FrameBuffer fb{pixels.data(), w, h, w};
      auto painter = MakePainter(Quality::High);
      std::vector<IntRect> dirty;
      player->Render(fb, *painter, dirty);
      drawn.push_back(std::move(pixels));
    }
    EXPECT_TRUE(drawn[0] == drawn[1]) << w << "x" << h;
  }
}

// The clock movie is far inside every budget: played with go-tos to the first and last frame of
// every named clip, pointer moves and presses, at a small and a large size, it uses at most an
// eighth of each.
TEST(ClockMovieBudgets, FarInsideEveryBudget) {
  namespace b = budget;
  const auto bytes = ClockBytes();
  for (const auto& [w, h, frames] : {std::tuple{320, 240, 30}, std::tuple{1920, 1080, 3}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const costs::Played p = costs::PlayMovie(bytes, frames, w, h);
    EXPECT_TRUE(p.diagnostics.empty()) << p.diagnostics.front();
    const BudgetUse& u = p.usage;
    EXPECT_LE(u.model_bytes * 8, b::kModelBytes);
    EXPECT_LE(u.instances * 8, b::kInstances);
    EXPECT_EQ(u.clones, 0u);
    EXPECT_LE(u.burst_steps * 8, b::kBurstSteps);
    EXPECT_LE(u.stack_values * 8, b::kStackValues);
    EXPECT_LE(u.string_bytes * 8, b::kStringBytes);
    EXPECT_LE(u.burst_string_bytes * 8, b::kBurstStringBytes);
    EXPECT_LE(u.variable_bytes * 8, b::kVariableBytes);
    EXPECT_LE(u.decoded_pixels * 8, b::kDecodedPixels);
    EXPECT_LE(u.frame_work * 8, p.frame_budget);
    EXPECT_LE(u.hit_test_edges * 8, b::kHitTestEdges);
    EXPECT_GT(u.frame_work, 0u);  // it was drawn
  }
}

}  // namespace
}  // namespace ws::player
