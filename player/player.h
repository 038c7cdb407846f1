// The vector-movie engine: reads a movie, runs its timelines and scripts, answers pointer
// input through the movie's buttons and draws through a Painter. It knows no platform: time
// arrives as Tick() calls, pointer input as calls in the view's pixels.
// Internal headers (included only by the engine and its tests) begin "// Engine-internal header."
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "player/format/error.h"
#include "player/inspection.h"
#include "player/model/model.h"
#include "player/raster/painter.h"

namespace ws::player {

// A movie that cannot be read. what() names the problem and where: the tag and byte offset.
using format::MovieError;

enum class ScaleMode : uint8_t { NoBorder, ShowAll, ExactFit, NoScale };

struct Settings {
  bool play = false;  // the main timeline starts by itself
  bool loop = true;   // after the main timeline's last frame, play goes on at its first
  ScaleMode scale = ScaleMode::NoBorder;
  Quality quality = Quality::High;
  bool device_font = false;
  std::optional<RGBA> background;  // overrides the movie's own background colour
  // Reports that are not errors: trace output, scripts cut off, images that cannot be
  // decoded. Null: they go to standard error.
  std::function<void(const std::string& message)> on_diagnostic;
};

class Player {
 public:
  using CommandHandler = std::function<void(const std::string& command, const std::string& args)>;

  // Reads the movie and builds its first frame; frame 1's actions run before this returns
  // (commands they raise reach `on_command` from inside this call). Throws MovieError.
  static std::unique_ptr<Player> Create(std::span<const uint8_t> movie, const Settings& settings,
                                        CommandHandler on_command);
  virtual ~Player() = default;

  virtual double FrameRate() const = 0;  // frames per second
  virtual RGBA Background() const = 0;   // the colour that the stage is cleared to
  virtual int StageWidthTwips() const = 0;
  virtual int StageHeightTwips() const = 0;

  // The view in pixels; the movie is laid into it by the scale mode.
  virtual void SetViewSize(int width_px, int height_px) = 0;
  // The part of the view that the stage covers, its edges on whole pixels: where the movie
  // draws and where its buttons can be hit. Where the scale mode leaves bands beside the
  // stage, they lie outside it.
  virtual IntRect StageArea() const = 0;

  // One frame interval: every playing timeline moves on one frame, scripts run. Parents move
  // before their children, children in depth order; a clip created during the tick first
  // moves on the next one. The frame scripts run after all timelines have moved, parents'
  // before those of the sprites their frames created.
  virtual void Tick() = 0;
  // `intervals` frame intervals, with exactly the result of as many calls of Tick(): the
  // intervals in which nothing can change are taken in one step.
  virtual void Tick(int64_t intervals) = 0;
  // How many frame intervals from now the first one comes in which anything but playheads
  // can change: 1 when it may be the next one, kNoChange when no timeline plays. The ticks
  // before it only move playing clips through frames that place, remove and run nothing.
  static constexpr int64_t kNoChange = INT64_MAX;
  virtual int64_t TicksUntilChange() const = 0;
  // Whether the picture may differ from what the last Render drew: something ran since, or
  // the view changed.
  virtual bool HasChanges() const = 0;

  // The host's go-to: the clip at `path` ("Tarnvik/date", "" = main timeline) goes to frame
  // index + 1, runs that frame's actions and stops there. An unknown path, a path that names
  // no clip, or an index outside the clip is ignored.
  virtual void GotoFrame(std::string_view path, int32_t index) = 0;
  // The host's go-tos from here on are kept (the first kKeptGotos of them) for
  // HostGotosWouldRest.
  static constexpr size_t kKeptGotos = 64;
  virtual void BeginHostGotos() = 0;
  // Whether the host's go-tos since BeginHostGotos, made again now in the same order, would
  // change nothing: each target is gone or names no clip, the frame asked is outside it, or it
  // stands still on that frame. False when more were made than are kept, or when none were kept
  // since the last answer. Stops keeping them.
  virtual bool HostGotosWouldRest() = 0;

  // Pointer input in view pixels (fractions allowed).
  virtual void PointerMove(float x, float y) = 0;
  virtual void PointerDown(float x, float y) = 0;
  virtual void PointerUp(float x, float y) = 0;
  virtual void PointerLeave() = 0;

  // Draws what changed since the last call (everything on the first call and after
  // SetViewSize or ForceRedraw) into `target`, which holds the view, or a part of it that
  // holds StageArea() (its origin there), and keeps its contents between calls. `dirty`
  // receives the rectangles that were redrawn; beyond the target they show Background().
  virtual void Render(FrameBuffer& target, Painter& painter, std::vector<IntRect>& dirty) = 0;
  virtual void ForceRedraw() = 0;
  // Like ForceRedraw, for a host that shows Background() over all of the view before it shows
  // what the next Render draws: that Render draws, and puts in `dirty`, only what differs from
  // the background (all of it when the background is not opaque); the target's other pixels
  // are left as they are, and need not hold anything.
  virtual void RedrawOverBackground() = 0;

  // Inspection, for tests and tools.
  virtual std::vector<InstanceInfo> Inspect() const = 0;
  // Whether the clip at `path` (host form) is drawn: its own _visible and every ancestor's.
  // nullopt when the path names no instance.
  virtual std::optional<bool> IsShown(std::string_view path) const = 0;
  virtual std::optional<InstanceInfo> Find(std::string_view path) const = 0;
  virtual BudgetUse Usage() const = 0;
};

}  // namespace ws::player
