// The simulated platform: a virtual clock, one event queue and scripted input. Fully
// deterministic; it runs the very same saver, clock and player code as the real platforms.
//
// Virtual time only moves when the event loop takes the next event, or when DoEvents (the
// pause's busy loop) has handled everything due and steps the clock on.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/input_router.h"
#include "platform/platform.h"
#include "platform/sim/civil_time.h"
#include "platform/surface.h"

namespace ws::platform::sim {

// Thrown by EndProgram to unwind every handler at once; RunEventLoop catches it.
struct ProgramEnded {};

struct SimOptions {
  int screen_width = 1024, screen_height = 768;  // pixels
  float twips_per_pixel = 15.0f;
  CivilTime start{2026, 1, 1, 12, 0, 0, 0};
  int64_t pump_step_us = 1000;  // how far one DoEvents steps the clock when nothing is due
  // Present as a real platform does: once the window is shown, after every event that left the
  // player's pixels changed, bring them up to date (ChildWindow::Paint into the one image the
  // platform lends the player), and with keep_screen copy what changed onto a screen of the
  // platform's own, as a display server does. Off: the player is painted only when the screen
  // is looked at.
  bool present = false;
  bool keep_screen = true;
  // The player's frame clock sleeps through the intervals in which nothing can change, as on
  // the real platforms. Off: a tick at every interval, the frame-by-frame reference.
  bool frame_timer_sleeps = true;
};

// Simulated time: whole microseconds since the program started, exact at every frame and
// timer boundary.
using Micros = int64_t;
inline constexpr Micros kMicrosPerSecond = 1'000'000;

struct InputEvent {
  enum class Kind : uint8_t { Move, Down, Up, Wheel, Key };  // Wheel: one step, a click
  Kind kind = Kind::Move;
  Micros at = 0;     // since start
  int x = 0, y = 0;  // screen pixels
  int code = 0;      // key code
};

class SimPlatform : public Platform {
 public:
  explicit SimPlatform(SimOptions options);

  // --- scripting ---------------------------------------------------------------------------
  void ScheduleInput(const InputEvent& event);
  void ScheduleClockSet(Micros at, const CivilTime& to);
  // The screen becomes width x height pixels at `at`, as a display change does; the window
  // hears of it (WindowEvents::Resize).
  void ScheduleScreenChange(Micros at, int width, int height);
  // The display powers down (`on` false) or up at `at`, as a monitor's power saving does: while
  // it is down, no timer runs and nothing is presented; on powering up every timer ticks at
  // once and then on its interval from there, the time slept through not made up.
  void ScheduleDisplayPower(Micros at, bool on);
  void ScheduleCall(Micros at, std::function<void()> call);
  // Runs `look` at `at` after every other event due then, those that it makes due included:
  // a look at the screen at the time a frame is due sees that frame.
  void ScheduleObservation(Micros at, std::function<void()> look);
  void SetUntil(Micros at) { until_us_ = at; }
  // Trace lines: (time since start, event text).
  void SetTraceSink(std::function<void(Micros, std::string_view)> sink) {
    trace_ = std::move(sink);
  }
  void SetTraceGotos(bool on) { trace_gotos_ = on; }
  // Called after every event that the loop or DoEvents handled.
  void SetAfterEvent(std::function<void()> hook) { after_event_ = std::move(hook); }

  // --- observation -------------------------------------------------------------------------
  Micros Now() const { return now_us_; }
  bool ended() const { return ended_; }
  bool shown() const { return shown_; }
  int cursor_count() const { return cursor_count_; }
  uint32_t back_color() const { return back_color_; }
  // The part of the child that the image the player draws into holds (the stage, where the
  // player says so; else all of it).
  gfx::IntRect child_image_area() const { return gfx::Bounds(child_image_.frame()); }
  struct Bounds {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Bounds child_bounds() const { return child_bounds_; }
  int screen_width() const { return options_.screen_width; }
  int screen_height() const { return options_.screen_height; }
  int do_events_calls() const { return do_events_calls_; }
  // Events the loop has handled, each a wakeup of a real platform's loop.
  int64_t events_handled() const { return events_handled_; }
  bool display_asleep() const { return display_asleep_; }
  // Ticks delivered by frame timers (StartFrameTimer) to their owners.
  int64_t frame_ticks() const { return frame_ticks_; }
  // The screen as shown: the window's background with the player's pixels in their place;
  // premultiplied 0xAARRGGBB, row after row.
  std::vector<uint32_t> Screen();
  // With SimOptions::present: the screen as last presented (0x00RRGGBB, row after row), and a
  // hook called after each present with the rectangles of the player that it brought up to
  // date (player pixels).
  const std::vector<uint32_t>& presented() const { return presented_; }
  void SetPresentHook(std::function<void(std::span<const gfx::IntRect> dirty)> hook) {
    present_hook_ = std::move(hook);
  }

  // --- Platform ----------------------------------------------------------------------------
  float ScreenWidthTwips() const override;
  float ScreenHeightTwips() const override;
  float TwipsPerPixelX() const override { return options_.twips_per_pixel; }
  float TwipsPerPixelY() const override { return options_.twips_per_pixel; }
  void SetWindowState(WindowState state) override { window_state_ = state; }
  WindowState GetWindowState() const override { return window_state_; }
  void SetWindowWidth(float twips) override { window_width_ = twips; }
  void SetWindowHeight(float twips) override { window_height_ = twips; }
  float GetWindowWidth() const override { return window_width_; }
  float GetWindowHeight() const override { return window_height_; }
  void SetBackColor(uint32_t rgb) override { back_color_ = rgb; }
  void ShowWindow() override;
  int ShowCursor(bool show) override;
  void SetChildWindow(ChildWindow* child) override {
    child_ = child;
    input_.SetChild(child);
  }
  void SetChildBounds(int x, int y, int width, int height) override;
  void InvalidateChild() override { child_dirty_ = true; }
  void SetWindowEvents(WindowEvents* events) override {
    events_ = events;
    input_.SetEvents(events);
  }
  void StartTimer(int interval_ms, std::function<void()> on_tick,
                  TickInputs inputs = TickInputs::Anything) override;
  std::unique_ptr<FrameTimer> StartFrameTimer(int interval_ms,
                                              std::function<void(int64_t)> on_tick) override;
  void PostEvent(std::function<void()> event) override;
  void DoEvents() override;
  // Runs until the program ends or the time set by SetUntil; then returns.
  void RunEventLoop() override;
  [[noreturn]] void EndProgram() override;
  TimeOfDay Time() override;
  CalendarDate Date() override;
  float Timer() override;
  void Trace(std::string_view event) override;
  bool TracesGotos() const override { return trace_gotos_; }

 private:
  struct Timer_ {
    int64_t interval_us;
    std::function<void()> on_tick;
  };
  // A frame timer: every grid point is an event in the queue, so that it falls in the same
  // order among other events as a tick there would; only the point its owner asks for calls
  // the owner.
  struct GridTimer {
    int64_t interval_us;
    int64_t passed = 0;  // points not taken yet
    int64_t next = 1;    // the point, counted from the last one taken, that ticks
    std::function<void(int64_t)> on_tick;
  };
  class SimFrameTimer;
  // Events in time order; at one time, ordinary events before observations; otherwise in the
  // order they were queued.
  enum class Phase : uint8_t { Event, Observation };
  using Queue = std::multimap<std::pair<Micros, Phase>, std::function<void()>>;

  void Schedule(Micros at_us, std::function<void()> event, Phase phase = Phase::Event);
  bool Due(Micros until) const { return !queue_.empty() && queue_.begin()->first.first <= until; }
  void Dispatch(Queue::iterator it);
  void FireTimer(size_t index);
  void FireGridPoint(size_t index);
  void TickIfDue(size_t index);
  void DeliverInput(const InputEvent& event);
  void Present();
  CivilTime LocalTime() const;

  SimOptions options_;
  Micros now_us_ = 0;
  Micros clock_offset_us_ = 0;  // local clock = start + now + offset
  Micros until_us_ = 300 * kMicrosPerSecond;
  Queue queue_;
  std::deque<Timer_> timers_;  // stable: a tick may start another timer
  std::deque<GridTimer> grid_timers_;
  bool ended_ = false;
  bool shown_ = false;
  int cursor_count_ = 0;
  int do_events_calls_ = 0;
  int64_t events_handled_ = 0;
  bool display_asleep_ = false;
  // Timers that came due while the display slept, waiting for it to wake: (grid?, index).
  std::vector<std::pair<bool, size_t>> parked_;
  int64_t frame_ticks_ = 0;
  WindowState window_state_ = WindowState::Normal;
  float window_width_ = 0, window_height_ = 0;
  uint32_t back_color_ = 0x000000;
  ChildWindow* child_ = nullptr;
  Bounds child_bounds_;
  InputRouter input_;
  WindowEvents* events_ = nullptr;
  bool trace_gotos_ = false;
  std::function<void(Micros, std::string_view)> trace_;
  std::function<void()> after_event_;
  bool child_dirty_ = false;
  bool present_all_ = true;
  Surface child_image_;  // the image the player draws into
  // Puts `r` of the child (its pixels) on the screen: from its image, and beyond the image
  // the child's background colour.
  void ShowChild(const gfx::IntRect& r, std::optional<uint32_t> child_back);
  std::vector<uint32_t> presented_;
  std::vector<gfx::IntRect> dirty_;
  std::function<void(std::span<const gfx::IntRect>)> present_hook_;
};

}  // namespace ws::platform::sim
