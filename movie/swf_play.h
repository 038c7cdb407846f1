// swfPlay: the movie player component on the saver window.
//
// It is created from its stored record (the state block carries the movie and the player's
// settings), draws in a child window of its own, takes its size and position in the window's
// layout units (snapped to whole pixels, as a real child window is), moves named clips on
// TGotoFrame and raises FSCommand to the window when the movie sends a command.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "movie/automation.h"
#include "movie/player_clock.h"
#include "movie/player_record.h"
#include "platform/platform.h"
#include "player/player.h"

namespace ws::movie {

// The engine's settings as the player's stored properties give them: Play, Loop, Quality,
// Scale, DeviceFont and BGColor ("#RRGGBB"; any other text keeps the movie's own background).
player::Settings EngineSettings(const PlayerProperties& properties);

class swfPlay final : public Automation, public platform::ChildWindow {
 public:
  // Reads the state block, loads the embedded movie (frame 1 and its script run now; the
  // commands they raise wait in the event queue) and starts the frame clock. `twips_per_unit`
  // is the window's layout unit. Throws RecordError or player::MovieError.
  swfPlay(platform::Platform& platform, EventSink& window, std::span<const uint8_t> state_block,
          size_t state_block_offset, float twips_per_unit);
  ~swfPlay() override;

  // Container properties, in layout units.
  void SetLeft(float units);
  void SetTop(float units);
  void SetWidth(float units);
  void SetHeight(float units);
  float Left() const;
  float Top() const;
  float Width() const;
  float Height() const;

  // Moves the clip at `target` to frame `frame` + 1 and rests it there; targets and frames
  // that the movie lacks are ignored.
  void TGotoFrame(std::string_view target, int32_t frame);

  Variant Invoke(int32_t dispid, std::span<const Variant> args) override;

  const PlayerProperties& properties() const { return properties_; }
  // The engine, caught up with the frame intervals that its sleeping clock has let pass.
  player::Player& engine() {
    CatchUp();
    return *engine_;
  }
  const player::Player& engine() const {
    CatchUp();
    return *engine_;
  }

  // platform::ChildWindow
  void PointerMove(float x, float y) override;
  void PointerDown(float x, float y) override;
  void PointerUp(float x, float y) override;
  void PointerLeave() override;
  // Only the stage takes pointer input; the bands beside it are the window's.
  bool TakesPointerAt(float x, float y) const override;
  void Paint(gfx::FrameBuffer& target, bool fresh, std::vector<gfx::IntRect>& dirty) override;
  std::optional<uint32_t> BackgroundRgb() const override;
  std::optional<gfx::IntRect> PaintedArea() const override;
  void PaintOverBackground(gfx::FrameBuffer& target, std::vector<gfx::IntRect>& dirty) override;
  // Whether the go-tos since BeginCalls would change nothing made again.
  void BeginCalls() override;
  bool RepeatChangesNothing() override;

 private:
  int ToPixelsX(float units) const;
  int ToPixelsY(float units) const;
  void UpdateBounds();
  void OnCommand(const std::string& command, const std::string& args);
  // The frame clock sleeps while nothing can change (movie/player_clock.h): before any call
  // from outside the engine catches up with the intervals its ticks skipped; after any call it
  // is told when the next change can come, and the child window is invalidated when the
  // picture may have changed.
  void CatchUp() const;
  void AfterEngine();
  void NoteChanges();

  platform::Platform& platform_;
  EventSink& window_;
  float twips_per_unit_;
  PlayerProperties properties_;
  std::unique_ptr<player::Player> engine_;
  std::unique_ptr<player::Painter> painter_;
  std::unique_ptr<PlayerClock> clock_;
  int left_px_ = 0, top_px_ = 0, width_px_ = 0, height_px_ = 0;
};

}  // namespace ws::movie
