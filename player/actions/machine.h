// Engine-internal header.
// The action machine: runs lists of the format's version-4 actions against the display tree.
// It sits above the timeline (it includes timeline/, which never includes actions/); the
// values it computes with are the timeline's script values (timeline/value.h).
//
// machine.cpp holds the run loop and the dispatch from action code to action; the actions
// themselves live by kind in stack.cpp, arithmetic.cpp, strings.cpp, control.cpp,
// movie_control.cpp and properties.cpp (declared in the internal action_run.h).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "player/budgets.h"
#include "player/timeline/stage.h"
#include "player/timeline/value.h"

namespace ws::player::actions {

using timeline::Value;

struct MachineHooks {
  // "FSCommand:" get-URLs: the rest of the URL and the target text.
  std::function<void(const std::string& command, const std::string& args)> command;
  // Trace output and reports of scripts cut off or malformed.
  std::function<void(const std::string& message)> diagnostic;
};

// The properties scripts read and write by number.
enum class Property : int {
  X = 0,  // _x, pixels
  Y = 1,
  XScale = 2,  // _xscale, per cent
  YScale = 3,
  CurrentFrame = 4,
  TotalFrames = 5,
  Alpha = 6,  // per cent
  Visible = 7,
  Width = 8,  // pixels
  Height = 9,
  Rotation = 10,  // degrees
  Target = 11,
  FramesLoaded = 12,
  Name = 13,
  DropTarget = 14,
  Url = 15,
  HighQuality = 16,
  FocusRect = 17,
  SoundBufTime = 18,
};

struct ActionRun;  // one action being carried out (action_run.h, internal)

// The budgets of player/budgets.h that scripts meet: the steps of a burst (actions, and the
// stage's work done meanwhile), call depth, string length and the strings a burst makes, the
// stack's depth and the variables' bytes. A script that would pass one is cut off there, and
// with it the rest of the burst's scripts.
class Machine {
 public:
  Machine(timeline::Stage& stage, MachineHooks hooks, uint8_t version);

  // Runs `code` with `clip` as the timeline that owns the script.
  void Run(timeline::Instance& clip, std::span<const uint8_t> code);

  // Runs the queued frame scripts until none are left (or the budget is spent, in which case
  // the rest are dropped and reported). Starts a fresh budget.
  void RunPending();

  // Starts a fresh budget: the player calls it before each outside event (a tick, a go-to
  // from the host, a pointer event).
  void NewBurst();
  bool exhausted() const { return exhausted_; }
  // Whether the burst's steps are spent (reported the first time); the player stops moving
  // timelines on once they are.
  bool BurstSpent();

  // What scripts have used at most, for tests and tools.
  struct Peaks {
    uint64_t burst_steps = 0;
    size_t stack_values = 0;
    size_t burst_string_bytes = 0;
    size_t string_bytes = 0;  // the longest string made
    size_t variable_bytes = 0;
  };
  const Peaks& peaks() const { return peaks_; }

  // Properties shared by the whole player.
  bool high_quality = true;
  double focus_rect = 1;
  double sound_buffer_time = 5;
  double time_ms = 0;  // what GetTime returns; the player sets it each tick
  uint64_t random_state = 0x9E3779B97F4A7C15ull;

  // Property access (an unknown property reads as "" and ignores writes).
  Value GetProperty(timeline::Instance& target, Property p) const;
  void SetProperty(timeline::Instance& target, Property p, const Value& v);

  // The value stack, within its budgets: a value that would pass one is not pushed and the
  // script is cut off.
  void PushValue(const timeline::Instance& clip, Value v);
  // Counts a string of `bytes` that a script makes; false (the script cut off) past a budget.
  bool ChargeString(const timeline::Instance& clip, size_t bytes);
  // Sets a variable of `owner`, within the variables' budget.
  void SetVariable(const timeline::Instance& clip, timeline::Instance& owner,
                   const std::string& key, Value v);

 private:
  friend struct ActionRun;

  void Execute(timeline::Instance& clip, std::span<const uint8_t> code, int call_depth);
  bool Spend(const timeline::Instance& clip);  // one action off the budget; false when spent
  uint64_t Steps() const;                      // of this burst
  void CutOff(const timeline::Instance& clip, const std::string& why);
  void Report(const std::string& message);

  timeline::Stage& stage_;
  MachineHooks hooks_;
  uint8_t version_;
  std::vector<Value> stack_;
  uint64_t actions_ = 0;              // of this burst
  uint64_t stage_work_at_start_ = 0;  // the stage's work when the burst began
  size_t string_bytes_ = 0;           // made by this burst's scripts
  bool exhausted_ = false;
  Peaks peaks_;
};

}  // namespace ws::player::actions
