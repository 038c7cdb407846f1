// The watch movie as an XScreenSaver hack, without the display: it plays the movie that the
// saver carries, with the settings of the player's stored record, steps it at its frame rate
// and sets the watches' hands every 100 ms, and draws into the host's image of the window's
// size. The host (the X11 platform's embedded mode, or a test) owns the window, the image, the
// loop and the time.
//
// The saver window's logic (the activity watch) is XScreenSaver's business here, and the
// movie's commands are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "movie/player_clock.h"
#include "movie/player_record.h"
#include "platform/clock_ticks.h"
#include "platform/hack.h"
#include "platform/platform.h"
#include "platform/timer_queue.h"
#include "player/player.h"

namespace ws::hack {

class WatchHack final : public platform::Hack {
 public:
  static constexpr int kClockPeriodMs = 100;  // the clock driver's tick

  // Plays the movie of the stored window description that the program carries. Throws
  // saver::FormError, movie::RecordError or player::MovieError. With a clock of its own (the
  // local clock, read through `wall`), it sleeps through the clock driver's ticks that find no
  // hand to move, as the saver's platforms do (platform/clock_ticks.h).
  explicit WatchHack(platform::ClockTicks::WallClock wall = &platform::ReadLocalClock);
  explicit WatchHack(platform::Clock& clock);
  // Plays `movie` with `settings`.
  WatchHack(platform::Clock& clock, std::span<const uint8_t> movie,
            const player::Settings& settings);

  // Sizes below one pixel count as one.
  void Reshape(int width, int height) override;
  // The first call sets the hands at once and starts the frame clock (its first frame one
  // period later) and the clock driver's tick.
  void Advance(uint64_t now_ms) override;
  void Draw(gfx::FrameBuffer& target, bool fresh, std::vector<gfx::IntRect>& dirty) override;
  std::optional<uint32_t> BackgroundRgb() const override;
  // The stage, once Reshape has sized the view.
  std::optional<gfx::IntRect> PaintedArea() const override;
  std::optional<uint64_t> NextDeadline() const override { return timers_.NextDeadline(); }

  int frame_period_ms() const { return clock_->period_ms(); }
  // The player, caught up with the frame intervals that its sleeping clock let pass.
  const player::Player& player() const {
    CatchUp();
    return *player_;
  }

 private:
  WatchHack(platform::Clock* clock, platform::ClockTicks::WallClock wall,
            const movie::StateBlock& stored);
  WatchHack(platform::Clock* clock, platform::ClockTicks::WallClock wall,
            std::span<const uint8_t> movie, const player::Settings& settings);
  // Something the clock driver's go-tos may find has changed in the player.
  void NoteChanges();
  void SetHands();
  // The frame clock sleeps through the intervals in which nothing can change
  // (movie/player_clock.h): the player catches up with them before the clock driver's go-tos.
  void CatchUp() const;

  mutable platform::TimerQueue timers_;
  std::unique_ptr<platform::ClockTicks> own_clock_;  // when the hack reads the clock itself
  platform::Clock& time_source_;  // the time and date that the clock driver reads
  std::unique_ptr<player::Player> player_;
  std::unique_ptr<player::Painter> painter_;
  std::unique_ptr<movie::PlayerClock> clock_;
  uint64_t now_ms_ = 0;  // the time of the last Advance
  bool started_ = false;
  bool sized_ = false;  // Reshape has given the view its size
  int width_ = 0, height_ = 0;
};

}  // namespace ws::hack
