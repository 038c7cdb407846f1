/*
 * Plays the watch movie inside a host's loop, which supplies the size, the time and the image. The
 * first Advance sets the hands, starts the clock driver's tick and then the frame clock; later
 * calls record the time and run what has come due. Timers live in one queue that moves only when
 * Advance runs it. Setting the hands and each frame tick end in NoteChanges, which tells the
 * hack's own clock, where it has one, that the player holds something undrawn. Draw then renders
 * it.
 */
#include "hack/watch_hack.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>

#include "clock/update_clocks.h"
#include "movie/automation.h"
#include "movie/player_record.h"
#include "movie/swf_play.h"
#include "saver/form_description.h"
#include "saver/saver_program.h"

namespace ws::hack {
namespace {

// The player's go-to-frame, reached the way the clock driver calls it.
class GotoFrameSurface final : public movie::Automation {
 public:
  explicit GotoFrameSurface(player::Player& player) : player_(player) {}
  movie::Variant Invoke(int32_t dispid, std::span<const movie::Variant> args) override {
    if (dispid != movie::kDispidTGotoFrame) {
      throw std::invalid_argument("the hack's player takes only TGotoFrame(path, index)");
    }
    const movie::TGotoFrameArgs a = movie::UnpackTGotoFrame(args);
    player_.GotoFrame(a.target, a.frame);
    return {};
  }

 private:
  player::Player& player_;
};

movie::StateBlock StoredPlayerState() {
  const saver::FormDescription form = saver::ReadFormDescription(saver::EmbeddedForm());
  // The block's offset goes along so that a RecordError names a position in the whole window
  // description.
  return movie::ReadStateBlock(form.player.state_block, form.player.state_block_offset);
}

}  // namespace

WatchHack::WatchHack(platform::ClockTicks::WallClock wall)
    : WatchHack(nullptr, wall, StoredPlayerState()) {}

WatchHack::WatchHack(platform::Clock& clock) : WatchHack(&clock, nullptr, StoredPlayerState()) {}

WatchHack::WatchHack(platform::Clock& clock, std::span<const uint8_t> movie,
                     const player::Settings& settings)
    : WatchHack(&clock, nullptr, movie, settings) {}

WatchHack::WatchHack(platform::Clock* clock, platform::ClockTicks::WallClock wall,
                     const movie::StateBlock& stored)
    : WatchHack(clock, wall, stored.movie, movie::EngineSettings(stored.properties)) {}

// Without a clock passed in, the hack makes its own, which reads now_ms_. own_clock_ is declared
// before time_source_, so it already exists when the reference binds to it.
WatchHack::WatchHack(platform::Clock* clock, platform::ClockTicks::WallClock wall,
                     std::span<const uint8_t> movie, const player::Settings& settings)
    : own_clock_(clock ? nullptr
                       : std::make_unique<platform::ClockTicks>(
                             timers_, [this] { return now_ms_; }, wall)),
      time_source_(clock ? *clock : *own_clock_) {
  player_ = player::Player::Create(movie, settings, [](const std::string&, const std::string&) {});
  painter_ = player::MakePainter(settings.quality);
  clock_ = std::make_unique<movie::PlayerClock>(*player_, [this] { NoteChanges(); });
}

// The engine must take the passed frames before the go-tos, or these would act on an older state.
// Afterwards the frame clock needs a new wake-up time, since a go-to can bring the next change
// nearer. On the first call clock_ has no timer yet, so both clock steps do nothing.
void WatchHack::SetHands() {
  CatchUp();
  GotoFrameSurface surface(*player_);
  clock::UpdateClocks(time_source_, surface);
  clock_->Reschedule();
  NoteChanges();
}

void WatchHack::NoteChanges() {
  // What the last Draw has not drawn yet may be this tick's doing: changed, to be safe.
  if (own_clock_ && player_->HasChanges()) own_clock_->NoteChildChange();
}

void WatchHack::CatchUp() const {
  clock_->CatchUp();
}

void WatchHack::Reshape(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (sized_ && width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  player_->SetViewSize(width, height);
  sized_ = true;
}

void WatchHack::Advance(uint64_t now_ms) {
  // Stored first, because the callbacks used below read it.
  now_ms_ = now_ms;
  if (!started_) {
    started_ = true;
    SetHands();
    const platform::ClockTicks::ChildCalls calls{[this] { player_->BeginHostGotos(); },
                                                 [this] { return player_->HostGotosWouldRest(); }};
    if (own_clock_) {
      own_clock_->Start(
          kClockPeriodMs, [this] { SetHands(); }, calls);
    } else {
      timers_.Add(now_ms, kClockPeriodMs, [this] { SetHands(); });
    }
    const platform::TimerQueue::Id frames =
        timers_.AddGrid(now_ms, clock_->period_ms(), [this](int64_t n) { clock_->Tick(n); });
    // Started after the first go-tos, so the first wake-up is reckoned with the hands already set.
    clock_->Start(
        std::make_unique<platform::QueueFrameTimer>(timers_, frames, [this] { return now_ms_; }));
  }
  if (own_clock_) own_clock_->CatchUp();
  timers_.RunDue(now_ms);
}

void WatchHack::Draw(gfx::FrameBuffer& target, bool fresh, std::vector<gfx::IntRect>& dirty) {
  dirty.clear();
  if (!sized_ || !target.pixels) return;
  // Comes before the HasChanges test, which could otherwise skip a fresh image while the movie
  // stands still.
  if (fresh) player_->ForceRedraw();
  if (player_->HasChanges()) player_->Render(target, *painter_, dirty);
}

std::optional<uint32_t> WatchHack::BackgroundRgb() const {
  return player::OpaqueRgb(player_->Background());
}

std::optional<gfx::IntRect> WatchHack::PaintedArea() const {
  if (!sized_ || !BackgroundRgb()) return std::nullopt;
  return player_->StageArea();
}

}  // namespace ws::hack
