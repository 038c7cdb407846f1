// Engine-internal header.
// The action machine: runs lists of the format's version-4 actions against the display tree.
// It sits above the timeline (it includes timeline/, which never includes actions/); the
// values it computes with are the timeline's script values (timeline/value.h).
//
// machine.cpp holds the run loop and the dispatch from action code to action; the actions
// themselves live by kind in stack.cpp, arithmetic.cpp, strings.cpp, control.cpp,
// movie_control.cpp and properties.cpp (declared in the internal step.h).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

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

struct Step;  // one action being carried out (step.h, internal)

class Machine {
 public:
  static constexpr uint32_t kActionBudget = 100000;  // per burst of script running
  static constexpr int kMaxCallDepth = 32;

  Machine(timeline::Stage& stage, MachineHooks hooks, uint8_t version);

  // Runs `code` with `clip` as the timeline that owns the script.
  void Run(timeline::Instance& clip, std::span<const uint8_t> code);

  // Runs the queued frame scripts until none are left (or the budget is spent, in which case
  // the rest are dropped and reported). Starts a fresh budget.
  void RunPending();

  // Starts a fresh action budget: the player calls it before each outside event (a tick, a
  // go-to from the host, a pointer event).
  void NewBurst();
  bool exhausted() const { return exhausted_; }

  // Properties shared by the whole player.
  bool high_quality = true;
  double focus_rect = 1;
  double sound_buffer_time = 5;
  double time_ms = 0;  // what GetTime returns; the player sets it each tick
  uint64_t random_state = 0x9E3779B97F4A7C15ull;

  // Property access (an unknown property reads as "" and ignores writes).
  Value GetProperty(timeline::Instance& target, Property p) const;
  void SetProperty(timeline::Instance& target, Property p, const Value& v);

 private:
  friend struct Step;

  void Execute(timeline::Instance& clip, std::span<const uint8_t> code, int call_depth);
  bool Spend(const timeline::Instance& clip);  // one action off the budget; false when spent
  void Report(const std::string& message);

  timeline::Stage& stage_;
  MachineHooks hooks_;
  uint8_t version_;
  std::vector<Value> stack_;
  uint32_t budget_used_ = 0;
  bool exhausted_ = false;
};

}  // namespace ws::player::actions
