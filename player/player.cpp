// The engine behind Player: creation, the view, ticks and the host's go-to, and the burst of
// script running that wraps every outside event.
//
// Order of a tick: the main timeline steps first (if playing), then its child clips in depth
// order, each stepping before its own children; clips created during this tick (by a frame
// just entered) do not step until the next tick. Display-list changes happen while stepping;
// the frame scripts they queue run afterwards, in the order they were queued (parents before
// children; a new sprite's frame-1 scripts right after those of the frame that placed it).
// A script's go-to queues the destination frame's scripts behind the running ones.
#include "player/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "player/player_impl.h"

namespace ws::player {

using timeline::Instance;

PlayerImpl::PlayerImpl(std::shared_ptr<format::Movie> movie, const Settings& settings,
                       CommandHandler on_command)
    : movie_(std::move(movie)),
      settings_(settings),
      on_command_(std::move(on_command)),
      stage_(movie_),
      machine_(stage_, Hooks(), movie_->version),
      diagnostics_(settings.on_diagnostic),
      redraw_(stage_, *movie_, view_, diagnostics_, Background()) {
  machine_.high_quality = settings_.quality == Quality::High;
  stage_.set_report([this](const std::string& m) { Diagnose(m); });
}

void PlayerImpl::Start() {
  RunBurst([&] { stage_.Start(settings_.play); });
}

void PlayerImpl::SetViewSize(int width_px, int height_px) {
  view_.width = std::max(0, width_px);
  view_.height = std::max(0, height_px);
  const double sw = static_cast<double>(StageWidthTwips()) / kTwipsPerPixel,
               sh = static_cast<double>(StageHeightTwips()) / kTwipsPerPixel;
  double sx = 1, sy = 1;
  if (sw > 0 && sh > 0) {
    const double fx = view_.width / sw, fy = view_.height / sh;
    switch (settings_.scale) {
      case ScaleMode::NoBorder:
        sx = sy = std::max(fx, fy);
        break;
      case ScaleMode::ShowAll:
        sx = sy = std::min(fx, fy);
        break;
      case ScaleMode::ExactFit:
        sx = fx, sy = fy;
        break;
      case ScaleMode::NoScale:
        sx = sy = 1;
        break;
    }
  }
  Matrix& m = view_.to_view;
  m.a = sx / kTwipsPerPixel;
  m.d = sy / kTwipsPerPixel;
  m.b = m.c = 0;
  m.tx = (view_.width - sw * sx) / 2.0 - movie_->stage.xmin * m.a;
  m.ty = (view_.height - sh * sy) / 2.0 - movie_->stage.ymin * m.d;
  if (!m.Invert(view_inverse_)) view_inverse_ = Matrix{};
  // Edges on whole pixels, to the nearest: a stage that fills the view in one direction fills
  // it exactly.
  const auto edge = [](double v) {
    return static_cast<int>(std::clamp(std::floor(v + 0.5), -1e8, 1e8));
  };
  view_.stage = {edge(m.tx + movie_->stage.xmin * m.a), edge(m.ty + movie_->stage.ymin * m.d),
                 edge(m.tx + movie_->stage.xmax * m.a), edge(m.ty + movie_->stage.ymax * m.d)};
  redraw_.ViewChanged();
  changed_ = true;
}

IntRect PlayerImpl::StageArea() const {
  return Intersect(view_.stage, {0, 0, view_.width, view_.height});
}

void PlayerImpl::Tick() {
  RunBurst([&] {
    stage_.set_tick(stage_.tick() + 1);
    machine_.time_ms = static_cast<double>(stage_.tick()) * 1000.0 / movie_->frame_rate;
    Advance(stage_.root());
  });
}

void PlayerImpl::Tick(int64_t intervals) {
  while (intervals > 0) {
    const int64_t quiet = std::min(intervals, TicksUntilChange() - 1);
    if (quiet > 0) {
      stage_.set_tick(stage_.tick() + static_cast<uint64_t>(quiet));
      machine_.time_ms = static_cast<double>(stage_.tick()) * 1000.0 / movie_->frame_rate;
      // The clips that move, as found with the quiet intervals: nothing has changed since.
      for (Instance* clip : movers_) clip->frame += static_cast<int>(quiet);
      if (horizon_ != Player::kNoChange) horizon_ -= quiet;
      intervals -= quiet;
    }
    if (intervals > 0) {
      Tick();
      --intervals;
    }
  }
}

int64_t PlayerImpl::TicksUntilChange() const {
  if (horizon_ < 0) {
    const int64_t quiet = stage_.QuietIntervals(Player::kNoChange - 1, &movers_);
    horizon_ = quiet == Player::kNoChange - 1 ? Player::kNoChange : quiet + 1;
  }
  return horizon_;
}

PlayerImpl::Target& PlayerImpl::HostTarget(std::string_view path) {
  for (Target& t : targets_)
    if (t.size == path.size() && t.bursts == bursts_ &&
        std::memcmp(t.path, path.data(), t.size) == 0)
      return t;
  Target* t = &uncached_;
  if (path.size() <= sizeof(Target::path)) {
    t = &targets_[next_target_];
    next_target_ = (next_target_ + 1) % targets_.size();
    std::memcpy(t->path, path.data(), path.size());
    t->size = path.size();
  }
  t->clip = stage_.ResolveHost(path);
  t->bursts = bursts_;
  t->idle = false;
  return *t;
}

bool PlayerImpl::GotoChangesNothing(const Instance* clip, int32_t index) {
  if (!clip || !clip->IsClip() || clip->removed) return true;
  if (index < 0 || index >= clip->FrameCount()) return true;
  return !clip->playing && clip->frame == index + 1;  // already resting on that frame
}

void PlayerImpl::BeginHostGotos() {
  keeping_gotos_ = true;
  kept_count_ = 0;
  kept_all_ = true;
}

bool PlayerImpl::HostGotosWouldRest() {
  if (!keeping_gotos_) return false;
  keeping_gotos_ = false;
  if (!kept_all_) return false;
  // Each go-to again, in order, against what stands now: one that changes nothing leaves
  // everything as it is for the next.
  for (size_t i = 0; i < kept_count_; ++i) {
    const KeptGoto& g = kept_gotos_[i];
    if (!GotoChangesNothing(HostTarget(std::string_view(g.path, g.size)).clip, g.index))
      return false;
  }
  return true;
}

void PlayerImpl::GotoFrame(std::string_view path, int32_t index) {
  if (keeping_gotos_) {
    if (kept_count_ < kept_gotos_.size() && path.size() <= sizeof(KeptGoto::path)) {
      KeptGoto& g = kept_gotos_[kept_count_++];
      std::memcpy(g.path, path.data(), path.size());
      g.size = path.size();
      g.index = index;
    } else {
      kept_all_ = false;
    }
  }
  Target& target = HostTarget(path);
  // A go-to that changes nothing runs nothing; found so since the last burst, it is not looked
  // at again.
  if (target.idle && target.idle_index == index) return;
  Instance* clip = target.clip;
  if (GotoChangesNothing(clip, index)) {
    target.idle = true;
    target.idle_index = index;
    return;
  }
  RunBurst([&] {
    clip->playing = false;
    stage_.GotoFrame(*clip, index + 1);
  });
}

void PlayerImpl::DeliverCommands() {
  while (!commands_.empty()) {
    std::vector<std::pair<std::string, std::string>> batch;
    batch.swap(commands_);
    for (const auto& [c, a] : batch) on_command_(c, a);
  }
}

actions::MachineHooks PlayerImpl::Hooks() {
  actions::MachineHooks h;
  h.command = [this](const std::string& c, const std::string& a) {
    if (on_command_) commands_.emplace_back(c, a);
  };
  h.diagnostic = [this](const std::string& m) { Diagnose(m); };
  return h;
}

void PlayerImpl::Diagnose(const std::string& m) const {
  diagnostics_.Report(m);
}
void PlayerImpl::BeginReports() const {
  diagnostics_.Begin();
}
void PlayerImpl::EndReports() const {
  diagnostics_.End();
}
void PlayerImpl::ReportOnce(bool& reported, const std::string& m) const {
  diagnostics_.ReportOnce(reported, m);
}

BudgetUse PlayerImpl::Usage() const {
  BudgetUse u;
  u.model_bytes = movie_->model_bytes;
  u.instances = stage_.peak_instances();
  u.clones = stage_.peak_clones();
  const actions::Machine::Peaks& p = machine_.peaks();
  u.burst_steps = p.burst_steps;
  u.stack_values = p.stack_values;
  u.string_bytes = p.string_bytes;
  u.burst_string_bytes = p.burst_string_bytes;
  u.variable_bytes = p.variable_bytes;
  u.decoded_pixels = redraw_.decoded_pixels();
  u.frame_work = redraw_.peak_frame_work();
  u.hit_test_edges = peak_hit_edges_;
  return u;
}

void PlayerImpl::Advance(Instance& clip) {
  if (machine_.BurstSpent()) return;  // the rest of the timelines rest this tick
  if (clip.playing) stage_.Step(clip, settings_.loop);
  for (size_t i = 0; i < clip.children.size(); ++i) {
    Instance& c = *clip.children[i];
    if (c.IsClip() && !c.removed && c.born_tick != stage_.tick()) Advance(c);
  }
}

std::unique_ptr<Player> Player::Create(std::span<const uint8_t> movie, const Settings& settings,
                                       CommandHandler on_command) {
  auto m = std::make_shared<format::Movie>(format::ReadMovie(movie));
  auto p = std::make_unique<PlayerImpl>(std::move(m), settings, std::move(on_command));
  p->SetViewSize(p->StageWidthTwips() / kTwipsPerPixel, p->StageHeightTwips() / kTwipsPerPixel);
  p->Start();
  return p;
}

}  // namespace ws::player
