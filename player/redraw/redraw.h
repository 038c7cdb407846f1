// Engine-internal header.
// A frame's redraw: from the display tree as it stands and what the last frame drew, what
// changed (the damage region), what shows of it, and drawing that within the frame's budget;
// the backdrop (the leaves at the bottom that stay as they are, drawn once and copied from then
// on); the images that leaves show, decoded when first drawn and let go of when no longer shown.
// Its work in two files:
//   drawing.cpp   the phases of Render: collect the leaves and what changed, leave what shows
//                 plain background, what hides what, and drawing
//   backdrop.cpp  the backdrop
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "player/diagnostics.h"
#include "player/format/movie.h"
#include "player/pixels.h"
#include "player/raster/painter.h"
#include "player/redraw/outline_bands.h"
#include "player/timeline/stage.h"

namespace ws::player {

// The view the movie is laid into: its size, the stage's transform into it, and the stage's
// pixels (nothing is drawn outside them).
struct View {
  int width = 0, height = 0;
  Matrix to_view;
  IntRect stage;
};

class Redraw {
 public:
  // Reads the display tree of `stage`, the images of `movie` and `view`; reports go to
  // `diagnostics`. All of them outlive it.
  Redraw(timeline::Stage& stage, const format::Movie& movie, const View& view,
         Diagnostics& diagnostics, RGBA background)
      : stage_(stage),
        movie_(movie),
        view_(view),
        diagnostics_(diagnostics),
        background_(background) {}

  // Draws what changed since the last call (everything on the first call and after a change
  // of the view or ForceRedraw) into `target`; `dirty` receives what was redrawn.
  void Render(FrameBuffer& target, Painter& painter, std::vector<IntRect>& dirty);
  void ForceRedraw() {
    full_redraw_ = true;
    over_background_ = false;
  }
  // The full redraw coming is shown over the background's colour (Player::RedrawOverBackground).
  void OverBackground() { over_background_ = true; }
  // The view changed: the next frame draws all of it.
  void ViewChanged() { full_redraw_ = true; }

  uint64_t peak_frame_work() const { return peak_frame_work_; }
  size_t decoded_pixels() const { return decoded_pixels_; }

 private:
  RGBA Background() const { return background_; }

  // drawing.cpp
  // A frame's redraw, in phases: the leaves and what changed as the damage region (all of the
  // view on a full redraw); ...
  void FindDamage();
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

  // backdrop.cpp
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

  timeline::Stage& stage_;
  const format::Movie& movie_;
  const View& view_;
  Diagnostics& diagnostics_;
  RGBA background_;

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
  std::vector<const format::JpegImage*> shown_images_;       // this frame's, sorted

  Shape morph_scratch_;  // a morph at one ratio, for drawing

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
  bool reported_images_ = false, reported_drawing_ = false, reported_shapes_ = false;
  size_t decoded_pixels_ = 0;
  // The pixels of the last image let go of, kept for the next one to decode into: the four
  // photographs take turns, and fresh memory costs a page fault every 4 KB.
  std::vector<uint32_t> spare_pixels_;
  uint64_t draw_limit_ = UINT64_MAX;  // the painter's work at which this frame's drawing stops
  uint64_t peak_frame_work_ = 0;
};

}  // namespace ws::player
