// Engine-internal header.
// PlayerImpl, the engine behind Player: the reader's movie, the display tree and the action
// machine, with the state its parts share. One class, its work in four files:
//   player.cpp      creation, the view, ticks and the host's go-to, and the burst of script
//                   running around every outside event
//   buttons.cpp     pointer input: hit testing and the button state machine
//   redraw/drawing.cpp  what changed (collect, boxes, the damage region), what hides what, and
//                   drawing it
//   redraw/backdrop.cpp the leaves that stay as they are, drawn once and copied from then on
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
#include "player/diagnostics.h"
#include "player/format/movie.h"
#include "player/pixels.h"
#include "player/player.h"
#include "player/redraw/outline_bands.h"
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

  // redraw/drawing.cpp
  void Render(FrameBuffer& target, Painter& painter, std::vector<IntRect>& dirty) override;
  void ForceRedraw() override {
    full_redraw_ = true;
    over_background_ = false;
    changed_ = true;
  }
  void RedrawOverBackground() override {
    ForceRedraw();
    over_background_ = true;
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

  // redraw/drawing.cpp
  // A frame's redraw, in phases: the leaves and what changed as the damage region (all of the
  // view on a full redraw); ...
  void FindDamage(const FrameBuffer& target);
  // ... less what showed plain background before and still does, in a frame that changes
  // much (or everything, over a background that the host has shown); ...
  void LeavePlainBackground(const Painter& painter, bool full, bool over_background);
  // ... then the background around the stage, and the leaves on it, within the damage and the
  // frame's budget of painting work.
  void PaintDamage(FrameBuffer& target, Painter& painter);
  struct Leaf {
    timeline::Instance* inst = nullptr;
    Matrix m;
    ColorTransform cx;
    IntRect box;
    bool drawn = false;    // some of it lies in what the frame redraws and shows
    int shows = -1;        // the part that shows, in shows_; -1: all that is redrawn
    bool changed = false;  // drawn otherwise than by the last render, or not drawn by it
  };
  // Returns whether any leaf below `clip` is drawn.
  bool Collect(timeline::Instance& clip, const Matrix& m, const ColorTransform& cx, bool shown);
  // Adds to rects_ what a leaf drawn as `def` at `ratio` under `m` covers within its `box`:
  // the rows of its outline, its strokes reaching `stroke` pixels past it, for shapes and
  // morphs; else the box.
  void AddOutlineDamage(const format::Character& def, const Matrix& m, uint16_t ratio,
                        double stroke, const IntRect& box);
  // Adds to rects_ the rows that the moving edges of a morph whose ratio alone changed swept
  // on their way to `box`; false, adding nothing, when that cannot be told or costs too much.
  bool AddSweepDamage(const timeline::Instance& c, const Matrix& m, double stroke,
                      const IntRect& box);
  // Adds to rects_ what changes when a leaf's character was replaced by another drawn under
  // the same transform and colour, both outlines filled with the same solid colours and
  // without lines: the rows of the edges that the two do not share (shared edges draw the
  // same). False, adding nothing, when that does not hold or costs too much.
  bool AddSwitchDamage(const timeline::Instance& c, const Matrix& m, const IntRect& box);
  // Adds to rects_ what a leaf covered as it was last drawn: its outline's rows, or its box
  // when only the box is known.
  void AddDrawnDamage(const timeline::Instance::Drawn& d);
  // Whether the frame's budget for finding outlines row by row still holds this much; if so,
  // it is spent.
  bool AffordOutline(size_t segments, int rows, double stroke);
  // The pixels that a leaf covers wholly with opaque paint, when it is such an upright
  // rectangle; else empty.
  // With `only`, only a solid fill that comes out as that opaque colour counts.
  IntRect OpaqueInterior(const Leaf& leaf, const RGBA* only = nullptr);
  // The same for the leaf drawn as `shape` (its character's shape at its ratio).
  IntRect OpaqueInterior(const Leaf& leaf, const Shape* shape, const RGBA* only);
  // What tells where a frame shows plain background: each leaf's box, bottom up, and the
  // interior it covers opaquely in the background's colour, if any, whether the backdrop
  // holds it and (when the painter keeps a colour under itself) whether it paints nothing but
  // the background's colour; between the leaves below the backdrop's top and those above, the
  // backdrop (its generation, and how many of its stale rectangles there were). False when there
  // are too many leaves to tell cheaply.
  struct PlainLeaf {
    IntRect box, inside;
    bool member = false;
    bool background_only = false;  // paints nothing but the background's colour
    uint32_t backdrop = 0;
    size_t stale = 0;
  };
  bool RecordPlain(std::vector<PlainLeaf>& out, const Painter& painter);
  // Whether every fill and line of a leaf drawn as `shape` comes out in the colour of `bg`
  // (solid, or a gradient between opacities of it) such that the painter leaves pixels of that
  // colour as they were.
  bool PaintsOnly(const Leaf& leaf, const Shape* shape, const RGBA& bg, const Painter& painter);
  // Where such a frame showed the background colour whatever lay beneath: the stage where no
  // leaf reached, and the interiors that nothing above reached; leaves painted only in that
  // colour reach nothing here.
  void FindPlain(const std::vector<PlainLeaf>& leaves, Region& out);
  // Where the backdrop recorded as leaves[at] had the background's colour and held what the
  // leaves below it drew, as the frame recorded it. False when that is nowhere or no longer
  // known.
  bool BackdropPlain(const std::vector<PlainLeaf>& leaves, size_t at, Region& out);
  // Which of the leaves from `first` up show in `area`, and where, top down: what lies under
  // the opaque interior of a leaf above it is not drawn.
  void Occlude(const Region& area, size_t first);
  // Draws the leaves from `first` up within `area`: onto the background, or with `over` onto
  // what the area holds.
  void DrawLeaves(Painter& painter, FrameBuffer& target, const Region& area, size_t first,
                  bool over);
  static const Shape* ShapeOf(const format::Character& def, uint16_t ratio, Shape& scratch);
  void EnsureImages(const format::Character& def);
  void ReleaseHiddenImages();
  void DrawCharacter(Painter& painter, const format::Character& def, uint16_t ratio,
                     const Matrix& m, const ColorTransform& cx);
  void Draw(Painter& painter, const timeline::Instance& inst, const Matrix& m,
            const ColorTransform& cx);

  // redraw/backdrop.cpp
  // Finds, for this frame, which leaves the backdrop stands for and where it holds what they
  // draw; draws it anew first when it is missing, was drawn by another painter or for another
  // view, or holds too little of what it covers.
  // Builds only with `may_build`; without a painter that wants one, lets go of it.
  void UpdateBackdrop(Painter& painter, bool may_build);
  bool CheckBackdrop();
  // Whether a member has changed beneath others that still stand and hold little of the box.
  bool ChangedBeneathOthers() const;
  // With `below_changes`, the members end below the first leaf that changed, now or as a member.
  bool BuildBackdrop(Painter& painter, bool below_changes);
  // The box a backdrop covers within `view` (the stage's pixels): the lowest leaf of a size
  // worth it, unless it changed; empty when there is none.
  IntRect BackdropBox(const IntRect& view) const;
  // How many leaves from the bottom may stand in a backdrop over `box`.
  size_t BackdropTop(const IntRect& box, bool below_changes) const;
  // Draws the backdrop's picture over its box from the members below `top`, with its own
  // budget of painting work; false when the budget cut it short.
  bool DrawBackdrop(Painter& painter, size_t top, int64_t view_area);
  // Where the backdrop's picture has the background's colour (opaque), into its
  // background_coloured.
  void FindBackgroundColoured();
  // Copies the backdrop into `target` within `where` (a part of what it holds).
  void CopyBackdrop(FrameBuffer& target, const Region& where) const;

  // inspection.cpp
  InstanceInfo Info(const timeline::Instance& i) const;
  void InspectInto(const timeline::Instance& i, std::vector<InstanceInfo>& out) const;

  std::shared_ptr<format::Movie> movie_;
  Settings settings_;
  CommandHandler on_command_;
  timeline::Stage stage_;
  actions::Machine machine_;

  // The view.
  int view_w_ = 0, view_h_ = 0;
  Matrix view_;
  IntRect stage_px_;  // the stage in view pixels: nothing is drawn outside it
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

  // Drawing.
  bool full_redraw_ = true;
  bool over_background_ = false;  // the full redraw is shown over the background's colour
  std::vector<Leaf> leaves_;
  std::vector<IntRect> rects_;  // what changed, before it becomes the damage region
  OutlineBands bands_;          // the outline of one leaf, row by row
  int64_t outline_work_ = 0;    // spent this frame on finding outlines row by row
  RegionBuilder damage_builder_;
  Region damage_, off_stage_, on_stage_;
  std::vector<IntRect> occluders_;  // opaque interiors of the leaves above, top down
  std::vector<Region> shows_;       // the visible parts of leaves that opaque leaves partly hide
  size_t shows_used_ = 0;
  // The last frame drawn, for where it showed plain background (when plain_before_ok_): a pixel
  // plain then and now has not changed, whatever changed beneath it. plain_before_ holds where
  // when plain_before_found_.
  std::vector<PlainLeaf> plain_leaves_now_, plain_leaves_before_;
  bool plain_before_ok_ = false, plain_before_found_ = false;
  Region plain_now_, plain_before_, plain_both_, plain_piece_, reached_;
  RegionBuilder plain_builder_;
  std::vector<IntRect> plain_rects_;
  Region background_shows_;                                  // where the background shows through
  Shape switch_before_, switch_after_;                       // the two sides of a replacement
  Shape occluder_scratch_;                                   // a morph at one ratio
  std::vector<std::shared_ptr<format::JpegImage>> decoded_;  // images whose pixels are kept

  Shape morph_scratch_;  // a morph at one ratio, for drawing and hit tests

  // The backdrop: the leaves at the bottom of the display that stay as they are (a photograph
  // and what lies over it), drawn once into a picture of their own over the box of the lowest
  // large one, and copied from it wherever a frame redraws them. A member that changes later,
  // and any other leaf among them, is drawn as usual where it reaches, and the picture no
  // longer counts there.
  struct Backdrop {
    struct Member {
      IntRect box;  // within the picture
      bool present = false, stale = false;
    };
    std::vector<uint32_t> pixels;
    IntRect box;                  // the view pixels it holds; empty: none
    uint32_t generation = 0;      // its members carry it
    std::vector<Member> members;  // bottom up
    std::vector<IntRect> stale;   // where what it holds no longer stands
    Region background_coloured;   // where its picture has the background's colour
    Region background;            // where its picture is first filled with the background
    // The one before, while frames recorded with it may still be looked at: where it had the
    // background's colour and still stood when it went.
    uint32_t previous_generation = 0;
    Region previous_background_coloured;
    uint64_t painter = 0;  // the painter that drew it
    int view_w = 0, view_h = 0;
    int renders = 0;  // since it was drawn or last tried
    // This frame: the leaves from `top` up are drawn over it, and it holds what the leaves below
    // draw within `holds`.
    size_t top = 0;
    Region holds;
    // The member that `c` was drawn as in this picture; null when it was not drawn in it.
    Member* MemberOf(const timeline::Instance& c) {
      return c.backdrop_generation == generation && c.backdrop_member < members.size()
                 ? &members[c.backdrop_member]
                 : nullptr;
    }
    const Member* MemberOf(const timeline::Instance& c) const {
      return const_cast<Backdrop*>(this)->MemberOf(c);
    }
  };
  Backdrop backdrop_;
  Region over_backdrop_, beside_backdrop_;
  RegionBuilder background_coloured_builder_;
  // Budgets and reports.
  mutable Diagnostics diagnostics_;
  mutable bool reported_images_ = false, reported_drawing_ = false, reported_hits_ = false;
  mutable bool reported_shapes_ = false;
  size_t decoded_pixels_ = 0;
  // The pixels of the last image let go of, kept for the next one to decode into: the four
  // photographs take turns, and fresh memory costs a page fault every 4 KB.
  std::vector<uint32_t> spare_pixels_;
  uint64_t draw_limit_ = UINT64_MAX;  // the painter's work at which this frame's drawing stops
  uint64_t peak_frame_work_ = 0;
  uint64_t hit_edges_left_ = 0;  // of this pointer event
  uint64_t peak_hit_edges_ = 0;
};

}  // namespace ws::player
