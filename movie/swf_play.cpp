/*
 * Hosts the movie player as a child window: turns stored properties into engine settings, layout
 * units into pixels, and the window's calls into engine calls. Go-tos and pointer input take the
 * same path: CatchUp gives the engine the frames its sleeping clock let pass, the engine acts,
 * then AfterEngine sets the next wake-up and invalidates the child if something changed. Painting
 * is a separate step that renders what is pending. Commands go the other way, from the engine
 * through the platform's event queue to the window.
 */
#include "movie/swf_play.h"

#include <cmath>
#include <stdexcept>

namespace ws::movie {

player::Settings EngineSettings(const PlayerProperties& p) {
  player::Settings s;
  s.play = p.Play;
  s.loop = p.Loop;
  // Any text other than "Low", an empty one included, gives High.
  s.quality = (p.Quality == "Low") ? player::Quality::Low : player::Quality::High;
  if (p.Scale == "ShowAll") {
    s.scale = player::ScaleMode::ShowAll;
  } else if (p.Scale == "ExactFit") {
    s.scale = player::ScaleMode::ExactFit;
  } else if (p.Scale == "NoScale") {
    s.scale = player::ScaleMode::NoScale;
  } else {
    // An unknown or empty scale name ends up here, not at ShowAll.
    s.scale = player::ScaleMode::NoBorder;
  }
  s.device_font = p.DeviceFont;
  // Takes exactly seven characters: #FF8000 gives v = 0xFF8000, whose bytes are 255, 128 and 0.
  // Any other length leaves the background as Settings has it.
  if (p.BGColor.size() == 7 && p.BGColor[0] == '#') {
    const unsigned long v = std::strtoul(p.BGColor.c_str() + 1, nullptr, 16);
    s.background = player::RGBA{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                                static_cast<uint8_t>(v), 255};
  }
  return s;
}

namespace {

std::string QuoteEmpty(const std::string& s) {
  return s.empty() ? "\"\"" : s;
}

}  // namespace

swfPlay::swfPlay(platform::Platform& platform, EventSink& window,
                 std::span<const uint8_t> state_block, size_t state_block_offset,
                 float twips_per_unit)
    : platform_(platform), window_(window), twips_per_unit_(twips_per_unit) {
  const StateBlock state = ReadStateBlock(state_block, state_block_offset);
  properties_ = state.properties;
  const player::Settings settings = EngineSettings(properties_);
  // The engine may raise a command while Create still runs, before engine_ is set; OnCommand
  // therefore uses only platform_ and window_.
  engine_ = player::Player::Create(
      state.movie, settings,
      [this](const std::string& command, const std::string& args) { OnCommand(command, args); });
  painter_ = player::MakePainter(settings.quality);
  platform_.SetChildWindow(this);
  // The clock must exist before its timer, which needs the period and calls Tick.
  clock_ = std::make_unique<PlayerClock>(*engine_, [this] { NoteChanges(); });
  clock_->Start(
      platform_.StartFrameTimer(clock_->period_ms(), [this](int64_t n) { clock_->Tick(n); }));
  NoteChanges();
}

void swfPlay::CatchUp() const {
  clock_->CatchUp();
}

void swfPlay::NoteChanges() {
  if (engine_->HasChanges()) platform_.InvalidateChild();
}

void swfPlay::AfterEngine() {
  clock_->Reschedule();
  NoteChanges();
}

swfPlay::~swfPlay() {
  // The platform was given a plain pointer to this object, so it has to be withdrawn here.
  platform_.SetChildWindow(nullptr);
}

// A child window lies on whole pixels: a size or position in layout units is rounded to the
// nearest pixel, and reads back as that pixel count in units.
int swfPlay::ToPixelsX(float units) const {
  // With 20 twips to the unit and 15 to the pixel, 101 units are 2020 / 15 = 134.67, so 135
  // pixels; Left then reports 135 * 15 / 20 = 101.25.
  return static_cast<int>(std::lround(units * twips_per_unit_ / platform_.TwipsPerPixelX()));
}
int swfPlay::ToPixelsY(float units) const {
  return static_cast<int>(std::lround(units * twips_per_unit_ / platform_.TwipsPerPixelY()));
}

void swfPlay::SetLeft(float units) {
  left_px_ = ToPixelsX(units);
  UpdateBounds();
}
void swfPlay::SetTop(float units) {
  top_px_ = ToPixelsY(units);
  UpdateBounds();
}
void swfPlay::SetWidth(float units) {
  width_px_ = std::max(0, ToPixelsX(units));
  UpdateBounds();
}
void swfPlay::SetHeight(float units) {
  height_px_ = std::max(0, ToPixelsY(units));
  UpdateBounds();
}
float swfPlay::Left() const {
  return static_cast<float>(left_px_) * platform_.TwipsPerPixelX() / twips_per_unit_;
}
float swfPlay::Top() const {
  return static_cast<float>(top_px_) * platform_.TwipsPerPixelY() / twips_per_unit_;
}
float swfPlay::Width() const {
  return static_cast<float>(width_px_) * platform_.TwipsPerPixelX() / twips_per_unit_;
}
float swfPlay::Height() const {
  return static_cast<float>(height_px_) * platform_.TwipsPerPixelY() / twips_per_unit_;
}

void swfPlay::UpdateBounds() {
  platform_.SetChildBounds(left_px_, top_px_, width_px_, height_px_);
  // Each setter changes one value, so a side may still be zero during layout; the engine then
  // keeps its former size until both are positive.
  if (width_px_ > 0 && height_px_ > 0) engine_->SetViewSize(width_px_, height_px_);
  platform_.InvalidateChild();
}

void swfPlay::TGotoFrame(std::string_view target, int32_t frame) {
  if (platform_.TracesGotos()) {
    platform_.Trace("goto " + std::string(target) + " " + std::to_string(frame));
  }
  CatchUp();
  engine_->GotoFrame(target, frame);
  AfterEngine();
}

void swfPlay::BeginCalls() {
  engine_->BeginHostGotos();
}

bool swfPlay::RepeatChangesNothing() {
  return engine_->HostGotosWouldRest();
}

Variant swfPlay::Invoke(int32_t dispid, std::span<const Variant> args) {
  if (dispid == kDispidTGotoFrame) {
    const TGotoFrameArgs a = UnpackTGotoFrame(args);
    TGotoFrame(a.target, a.frame);
    return {};
  }
  throw std::invalid_argument("the player has no member " + std::to_string(dispid));
}

// The posted lambda copies both texts, since it may run after the engine's call has returned.
void swfPlay::OnCommand(const std::string& command, const std::string& args) {
  // Raised from inside the engine (at creation, or while a frame runs); the window hears of it
  // through the event loop.
  platform_.PostEvent([this, command, args] {
    platform_.Trace("fscommand " + QuoteEmpty(command) + " " + QuoteEmpty(args));
    const Variant event_args[2] = {command, args};
    window_.RaiseEvent(kDispidFSCommand, event_args);
  });
}

void swfPlay::PointerMove(float x, float y) {
  CatchUp();
  engine_->PointerMove(x, y);
  AfterEngine();
}
void swfPlay::PointerDown(float x, float y) {
  CatchUp();
  engine_->PointerDown(x, y);
  AfterEngine();
}
void swfPlay::PointerUp(float x, float y) {
  CatchUp();
  engine_->PointerUp(x, y);
  AfterEngine();
}
void swfPlay::PointerLeave() {
  CatchUp();
  engine_->PointerLeave();
  AfterEngine();
}

// Tests the stage, not the child's bounds, so a point beside the stage gets false.
bool swfPlay::TakesPointerAt(float x, float y) const {
  return gfx::Contains(engine_->StageArea(), x, y);
}

void swfPlay::Paint(gfx::FrameBuffer& target, bool fresh, std::vector<gfx::IntRect>& dirty) {
  // Cleared before the early return, so the caller does not see rectangles of an earlier call.
  dirty.clear();
  if (width_px_ <= 0 || height_px_ <= 0 || !target.pixels) return;
  if (fresh) engine_->ForceRedraw();
  if (engine_->HasChanges()) engine_->Render(target, *painter_, dirty);
}

std::optional<uint32_t> swfPlay::BackgroundRgb() const {
  return player::OpaqueRgb(engine_->Background());
}

std::optional<gfx::IntRect> swfPlay::PaintedArea() const {
  if (!BackgroundRgb()) return std::nullopt;
  return engine_->StageArea();
}

void swfPlay::PaintOverBackground(gfx::FrameBuffer& target, std::vector<gfx::IntRect>& dirty) {
  dirty.clear();
  if (width_px_ <= 0 || height_px_ <= 0 || !target.pixels) return;
  // Unlike Paint, this renders without asking HasChanges.
  engine_->RedrawOverBackground();
  engine_->Render(target, *painter_, dirty);
}

}  // namespace ws::movie
