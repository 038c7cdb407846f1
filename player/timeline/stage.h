// Engine-internal header.
// The display tree: the main timeline and every sprite instance, each with its own display
// list by depth, playhead and playing state, and the queue of frame scripts waiting to run.
//
// Go-to rules:
//  - a go-to to the frame a clip already stands on changes nothing;
//  - a forward go-to applies the display-list changes of every frame it passes over, in order;
//  - a backward go-to rebuilds the destination's display list from frame 1: an instance that
//    the rebuilt list holds at the same depth, with the same character, made by the same
//    placement tag, is kept (with the timeline's matrix, colour and ratio); the others are
//    made anew and the rest removed;
//  - only the destination frame's scripts are queued; a sprite's frame-1 scripts are queued
//    when it is created.
//
// The timeline knows nothing of the action machine: actions/ includes timeline/, never the
// other way round. The queued scripts are run by the machine, which the player owns.
//
// Costs: the stage holds at most budget::kInstances instances and budget::kClones script-made
// copies (placements and clones beyond are not made, and reported once); it counts its work in
// steps (a frame replayed, a display-list change applied, an instance looked at), which the
// machine holds to each burst's budget.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/format/movie.h"
#include "player/pixels.h"
#include "player/timeline/value.h"

namespace ws::player::timeline {

enum class ButtonState : uint8_t { Idle, OverUp, OverDown, OutDown };

struct Instance : std::enable_shared_from_this<Instance> {
  // What every frame's walks over the display look at comes first, so that an instance costs
  // them one or two cache lines: after a second's sleep, none of it is in a cache.
  format::CharacterKind kind = format::CharacterKind::Sprite;
  bool visible = true;
  bool removed = false;
  bool playing = false;      // sprites and the main timeline
  bool has_drawn = false;    // leaves: `drawn` below holds what the last render drew
  bool drawn_below = false;  // clips: whether a leaf below drew in the last render
  uint16_t clip_depth = 0;
  uint16_t ratio = 0;
  int frame = 0;                                    // 1-based; 0 before the first frame is entered
  const format::Timeline* timeline = nullptr;       // sprites and the main timeline
  const format::Character* def = nullptr;           // null for the main timeline
  std::vector<std::shared_ptr<Instance>> children;  // by rising depth
  Matrix matrix;
  ColorTransform cx;

  uint16_t character = 0;
  int depth = 0;
  std::string name;
  uint32_t origin = 0;  // serial of the placement tag that made it; 0: made by a script
  Instance* parent = nullptr;
  uint64_t born_tick = 0;
  std::optional<double> rotation;          // degrees, as last set through _rotation
  std::map<std::string, Value> variables;  // sprites and the main timeline; keys in lower case

  // Buttons.
  ButtonState button_state = ButtonState::Idle;

  // What the last render drew for this instance (leaves only).
  struct Drawn {
    IntRect box;
    const format::Character* def = nullptr;  // null: only the box is known
    Matrix matrix;
    uint16_t ratio = 0;
    ColorTransform cx;
    ButtonState state = ButtonState::Idle;
  };
  Drawn drawn;
  // The backdrop that holds this leaf's drawing, by its generation (0: none), and which of its
  // members the leaf is.
  uint32_t backdrop_generation = 0;
  uint32_t backdrop_member = 0;

  bool IsClip() const { return kind == format::CharacterKind::Sprite; }
  int FrameCount() const { return timeline ? timeline->frame_count : 0; }
  Instance* ChildAt(int d) const;
  Instance* ChildNamed(std::string_view n) const;  // first in depth order, any case
  double Rotation() const;                         // degrees in (-180, 180]
};

class Stage {
 public:
  explicit Stage(std::shared_ptr<const format::Movie> movie);

  const format::Movie& movie() const { return *movie_; }
  Instance& root() { return *root_; }
  const Instance& root() const { return *root_; }
  uint64_t tick() const { return tick_; }
  void set_tick(uint64_t t) { tick_ = t; }

  // Enters the main timeline's frame 1 (its scripts queued).
  void Start(bool play);

  // Moves `clip` to `frame` (1-based, clamped by the caller) by the go-to rules above and
  // queues that frame's scripts. Does not change `playing`.
  void GotoFrame(Instance& clip, int frame);
  // One frame on for a playing clip: the next frame, or frame 1 after the last (a rebuild);
  // the main timeline stops at its end instead when `loop_root` is false.
  void Step(Instance& clip, bool loop_root);

  // How many of the next ticks, at most `limit`, would only move playheads: every clip that a
  // tick moves (the playing ones, the main timeline included when it plays) would pass only
  // through frames that place, remove and run nothing, and none would go round to its first
  // frame or stop at the end.
  // `movers`, when given, receives the clips that a tick moves; all of them when the result is
  // at least one.
  int64_t QuietIntervals(int64_t limit, std::vector<Instance*>* movers = nullptr) const;

  // Frame by label (any case); 0 when unknown.
  static int FrameOfLabel(const Instance& clip, std::string_view label);

  // Paths. Host form: "Tarnvik/date" from the main timeline ("" = main timeline). Script form:
  // "/Tarnvik" from the main timeline, "a/b" or "../a" from `base`, "" = `base`. A segment
  // "#N" names the instance at depth N. Null when nothing is there.
  Instance* ResolveHost(std::string_view path) const;
  Instance* Resolve(Instance* base, std::string_view path) const;
  static std::string TargetPath(const Instance& i);  // "/Tarnvik/date", "/" for the root
  static std::string HostPath(const Instance& i);    // "Tarnvik/date", "" for the root

  // Script-made copies.
  Instance* Clone(Instance& source, std::string_view name, int depth);
  void RemoveClone(Instance& inst);

  // Frame scripts waiting to run, in order.
  struct Pending {
    std::shared_ptr<Instance> clip;
    int frame = 0;
  };
  bool PopPending(Pending& out);
  void ClearPending() {
    queue_.clear();
    queue_head_ = 0;
  }
  size_t PendingCount() const { return queue_.size() - queue_head_; }

  // What drawn instances that have left the display tree since last asked were drawn as
  // (merged into one box when many pile up unasked).
  std::vector<Instance::Drawn>& removed() { return removed_; }

  // Work done since the stage was made, in steps.
  uint64_t work() const { return work_; }
  void AddWork(uint64_t steps) const { work_ += steps; }
  // Instances and script-made copies on stage now, and the most there ever were.
  size_t instances() const { return instances_; }
  size_t clones() const { return clones_; }
  size_t peak_instances() const { return peak_instances_; }
  size_t peak_clones() const { return peak_clones_; }
  // Bytes that the script variables of the instances on stage take (names, texts and an
  // allowance for each); the action machine keeps it up to date as it sets variables.
  size_t& variable_bytes() { return variable_bytes_; }
  static size_t VariableCost(const std::string& key, const Value& v) {
    return key.size() + (v.kind == Value::Kind::String ? v.str.size() : 0) + 64;
  }
  // Where cut-offs are reported.
  void set_report(std::function<void(const std::string&)> report) { report_ = std::move(report); }

 private:
  struct Desired {
    int depth = 0;
    uint16_t character = 0;
    uint32_t origin = 0;
    Matrix matrix;
    ColorTransform cx;
    uint16_t ratio = 0;
    std::string name;
    uint16_t clip_depth = 0;
  };

  void ApplyFrame(Instance& clip, int frame);
  void Rebuild(Instance& clip, int frame);
  void BuildDesired(const Instance& clip, int frame);
  void Reconcile(Instance& clip, const std::vector<Desired>& want);
  void EnterFirstFrame(Instance& sprite);  // a sprite just placed: playing, at frame 1
  std::shared_ptr<Instance> Create(Instance& parent, uint16_t character, int depth,
                                   uint32_t origin);
  void Insert(Instance& parent, std::shared_ptr<Instance> inst);
  void Remove(Instance& parent, int depth);
  void Detach(Instance& inst);  // marks a subtree removed, remembers what it drew
  // The child of `parent` named `name` (any case), the children looked at counted as work.
  Instance* Named(const Instance& parent, std::string_view name) const;
  Instance* AtDepth(const Instance& parent, int depth) const;
  void QueueFrame(Instance& clip, int frame, size_t mark);

  std::shared_ptr<const format::Movie> movie_;
  std::shared_ptr<Instance> root_;
  uint64_t tick_ = 0;
  std::vector<Pending> queue_;
  size_t queue_head_ = 0;
  std::vector<Instance::Drawn> removed_;
  // BuildDesired's list, and for each depth a placement has named the index of its entry in
  // it (-1: none), so that every change costs the same however many depths are taken.
  std::vector<Desired> scratch_;
  std::vector<int32_t> slot_of_depth_;
  mutable uint64_t work_ = 0;
  size_t instances_ = 0, clones_ = 0;
  size_t peak_instances_ = 0, peak_clones_ = 0;
  size_t variable_bytes_ = 0;
  bool reported_instances_ = false, reported_clones_ = false;
  std::function<void(const std::string&)> report_;
};

}  // namespace ws::player::timeline
