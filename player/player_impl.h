// Engine-internal header.
// PlayerImpl, the engine behind Player: the reader's movie, the display tree, the action
// machine and the redraw (redraw/redraw.h), with the state they share. Its work in three files:
//   player.cpp      creation, the view, ticks and the host's go-to, and the burst of script
//                   running around every outside event
//   buttons.cpp     pointer input: hit testing and the button state machine
//   inspection.cpp  the display tree as InstanceInfo, for tests and tools
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/actions/machine.h"
#include "player/budgets.h"
#include "player/diagnostics.h"
#include "player/format/movie.h"
#include "player/pixels.h"
#include "player/player.h"
#include "player/redraw/redraw.h"
#include "player/timeline/stage.h"

namespace ws::player {

class PlayerImpl final : public Player {
 public:
  PlayerImpl(std::shared_ptr<format::Movie> movie, const Settings& settings,
             CommandHandler on_command);

  // Enters the main timeline's first frame and runs its scripts.
  void Start();

  double FrameRate() const override { return movie_->frame_rate; }
  RGBA Background() const override { return settings_.background.value_or(movie_->background); }
  int StageWidthTwips() const override { return movie_->stage.xmax - movie_->stage.xmin; }
  int StageHeightTwips() const override { return movie_->stage.ymax - movie_->stage.ymin; }

  void SetViewSize(int width_px, int height_px) override;
  IntRect StageArea() const override;
  void Tick() override;
  void Tick(int64_t intervals) override;
  int64_t TicksUntilChange() const override;
  bool HasChanges() const override { return changed_; }
  void GotoFrame(std::string_view path, int32_t index) override;
  void BeginHostGotos() override;
  bool HostGotosWouldRest() override;

  // buttons.cpp
  void PointerMove(float x, float y) override;
  void PointerDown(float x, float y) override;
  void PointerUp(float x, float y) override;
  void PointerLeave() override;

  // the redraw (redraw/)
  void Render(FrameBuffer& target, Painter& painter, std::vector<IntRect>& dirty) override {
    changed_ = false;
    redraw_.Render(target, painter, dirty);
  }
  void ForceRedraw() override {
    redraw_.ForceRedraw();
    changed_ = true;
  }
  void RedrawOverBackground() override {
    ForceRedraw();
    redraw_.OverBackground();
  }

  // inspection.cpp
  std::vector<InstanceInfo> Inspect() const override;
  std::optional<bool> IsShown(std::string_view path) const override;
  std::optional<InstanceInfo> Find(std::string_view path) const override;
  BudgetUse Usage() const override;

 private:
  // Every call that runs scripts holds an Entry. Commands that scripts raise are handed to the
  // host when the outermost call ends, in order: the host may call back into the player from
  // its handler without meeting a half-run script.
  class Entry {
   public:
    explicit Entry(PlayerImpl& p) : p_(p) { ++p_.entry_depth_; }
    ~Entry() {
      if (--p_.entry_depth_ == 0) p_.DeliverCommands();
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    PlayerImpl& p_;
  };

  // One outside event (the start, a tick, the host's go-to, pointer input): a fresh budget,
  // the event's own work in `step`, then the frame scripts it queued.
  template <typename Step>
  void RunBurst(Step&& step) {
    changed_ = true;
    horizon_ = -1;
    ++bursts_;
    Entry entry(*this);
    BeginReports();
    machine_.NewBurst();
    step();
    machine_.RunPending();
    (void)machine_.BurstSpent();  // notes the burst's steps among the peaks
    EndReports();
  }

  void DeliverCommands();
  actions::MachineHooks Hooks();
  // Reports go to the diagnostic callback, at most budget::kBurstDiagnostics of them between
  // BeginReports and EndReports; EndReports counts the rest in one line.
  void Diagnose(const std::string& m) const;
  void BeginReports() const;
  void EndReports() const;
  // A budget's cut-off, reported the first time only.
  void ReportOnce(bool& reported, const std::string& m) const;
  void Advance(timeline::Instance& clip);

  // buttons.cpp
  timeline::Instance* HitButton(timeline::Instance& clip, const Matrix& m, Point p);
  bool HitTest(const timeline::Instance& button, const Matrix& m, Point p);
  void Transition(timeline::Instance& b, timeline::ButtonState to, uint16_t condition);
  void UpdatePointer(Point p);

  // inspection.cpp
  InstanceInfo Info(const timeline::Instance& i) const;
  void InspectInto(const timeline::Instance& i, std::vector<InstanceInfo>& out) const;

  std::shared_ptr<format::Movie> movie_;
  Settings settings_;
  CommandHandler on_command_;
  timeline::Stage stage_;
  actions::Machine machine_;

  // The view.
  View view_;
  Matrix view_inverse_;

  // Commands raised by scripts, waiting for the outermost call to end.
  int entry_depth_ = 0;
  std::vector<std::pair<std::string, std::string>> commands_;

  // Buttons.
  bool pointer_in_ = false;
  bool pressed_ = false;
  std::weak_ptr<timeline::Instance> hover_;
  std::weak_ptr<timeline::Instance> pressed_button_;
  std::vector<uint8_t> parity_;  // scratch for hit tests

  // The frame clock: intervals until the next one that can change anything (-1: not known
  // since the last change), and whether anything ran since the last render.
  mutable int64_t horizon_ = -1;
  mutable std::vector<timeline::Instance*> movers_;  // the clips a tick moves, found with it
  bool changed_ = true;

  // The host's go-to targets as last found, by path, and the go-to to each last found to
  // change nothing. Clips come, go, change names and frames only while a burst runs (a clip at
  // rest is not moved by ticks that pass in bulk): what was found since the last burst still
  // holds, and that go-to again is known to change nothing without a look at the clip.
  uint64_t bursts_ = 0;
  struct Target {
    char path[48];
    size_t size = SIZE_MAX;  // none kept
    timeline::Instance* clip = nullptr;
    uint64_t bursts = 0;
    bool idle = false;  // a go-to to idle_index changes nothing
    int32_t idle_index = 0;
  };
  std::array<Target, 32> targets_{};
  size_t next_target_ = 0;  // the one to replace next
  Target uncached_;         // for a path too long to keep
  Target& HostTarget(std::string_view path);
  // Whether the host's go-to of `clip` (as found by its path) to frame index + 1 changes
  // nothing: no clip there, a frame outside it, or the clip resting on that frame.
  static bool GotoChangesNothing(const timeline::Instance* clip, int32_t index);
  // The host's go-tos kept since BeginHostGotos.
  struct KeptGoto {
    char path[sizeof(Target::path)];
    size_t size = 0;
    int32_t index = 0;
  };
  std::array<KeptGoto, kKeptGotos> kept_gotos_{};
  size_t kept_count_ = 0;
  bool keeping_gotos_ = false;
  bool kept_all_ = true;  // none was too many or too long to keep

  Shape morph_scratch_;  // a morph at one ratio, for hit tests

  // Budgets and reports.
  mutable Diagnostics diagnostics_;
  mutable bool reported_hits_ = false;
  uint64_t hit_edges_left_ = 0;  // of this pointer event
  uint64_t peak_hit_edges_ = 0;

  // The redraw, after what it reads.
  Redraw redraw_;
};

}  // namespace ws::player
