// The engine's settings derived from the player's stored properties.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "movie/swf_play.h"

namespace ws::movie {
namespace {

// Runs EngineSettings over a table of property changes and compares the six settings it returns.
// Each row takes a default PlayerProperties, lets its function alter at most one property, and
// lists the complete expected result, so a change that spills over into another setting fails too.
// The first row alters nothing and pins down the defaults that the other rows build on.
TEST(EngineSettings, FromTheStoredProperties) {
  using player::Quality;
  using player::RGBA;
  using player::ScaleMode;
  struct Case {
    const char* name;
    std::function<void(PlayerProperties&)> change;
    bool play, loop;
    ScaleMode scale;
    Quality quality;
    bool device_font;
    // Empty when no usable colour is stored. The rows want a '#' and six hex digits: "#336699"
    // gives 0x33, 0x66, 0x99 with alpha 255, while "336699" and "#33669" leave it empty.
    std::optional<RGBA> background;
  };
  // An unrecognised scale is not treated like an untouched one: "Stretch" must give NoBorder,
  // although the stored default gives ShowAll. "AutoHigh" must come out as plain High.
  const Case cases[] = {
      {"as stored", [](PlayerProperties&) {}, false, true, ScaleMode::ShowAll, Quality::High, false,
       std::nullopt},
      {"Play", [](PlayerProperties& p) { p.Play = true; }, true, true, ScaleMode::ShowAll,
       Quality::High, false, std::nullopt},
      {"no Loop", [](PlayerProperties& p) { p.Loop = false; }, false, false, ScaleMode::ShowAll,
       Quality::High, false, std::nullopt},
      {"NoBorder", [](PlayerProperties& p) { p.Scale = "NoBorder"; }, false, true,
       ScaleMode::NoBorder, Quality::High, false, std::nullopt},
      {"ShowAll", [](PlayerProperties& p) { p.Scale = "ShowAll"; }, false, true, ScaleMode::ShowAll,
       Quality::High, false, std::nullopt},
      {"ExactFit", [](PlayerProperties& p) { p.Scale = "ExactFit"; }, false, true,
       ScaleMode::ExactFit, Quality::High, false, std::nullopt},
      {"NoScale", [](PlayerProperties& p) { p.Scale = "NoScale"; }, false, true, ScaleMode::NoScale,
       Quality::High, false, std::nullopt},
      {"an unknown scale", [](PlayerProperties& p) { p.Scale = "Stretch"; }, false, true,
       ScaleMode::NoBorder, Quality::High, false, std::nullopt},
      {"Low quality", [](PlayerProperties& p) { p.Quality = "Low"; }, false, true,
       ScaleMode::ShowAll, Quality::Low, false, std::nullopt},
      {"AutoHigh quality", [](PlayerProperties& p) { p.Quality = "AutoHigh"; }, false, true,
       ScaleMode::ShowAll, Quality::High, false, std::nullopt},
      {"DeviceFont", [](PlayerProperties& p) { p.DeviceFont = true; }, false, true,
       ScaleMode::ShowAll, Quality::High, true, std::nullopt},
      {"BGColor", [](PlayerProperties& p) { p.BGColor = "#336699"; }, false, true,
       ScaleMode::ShowAll, Quality::High, false, RGBA{0x33, 0x66, 0x99, 255}},
      {"BGColor without #", [](PlayerProperties& p) { p.BGColor = "336699"; }, false, true,
       ScaleMode::ShowAll, Quality::High, false, std::nullopt},
      {"BGColor too short", [](PlayerProperties& p) { p.BGColor = "#33669"; }, false, true,
       ScaleMode::ShowAll, Quality::High, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so that no row sees the change made by an earlier one.
    PlayerProperties p;
    c.change(p);
    const player::Settings s = EngineSettings(p);
    EXPECT_EQ(s.play, c.play) << c.name;
    EXPECT_EQ(s.loop, c.loop) << c.name;
    EXPECT_EQ(s.scale, c.scale) << c.name;
    EXPECT_EQ(s.quality, c.quality) << c.name;
    EXPECT_EQ(s.device_font, c.device_font) << c.name;
    EXPECT_EQ(s.background, c.background) << c.name;
  }
}

}  // namespace
}  // namespace ws::movie
