// The action machine: runs lists of the format's version-4 actions against the display tree.
// It sits above the timeline (it includes timeline/, which never includes actions/); the
// values it computes with are the timeline's script values (timeline/value.h).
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

  // Property access by number (0 _x ... 18 _soundbuftime), also used by the player.
  Value GetProperty(timeline::Instance& target, int index) const;
  void SetProperty(timeline::Instance& target, int index, const Value& v);

 private:
  void Execute(timeline::Instance& clip, std::span<const uint8_t> code, int call_depth);
  Value Pop();
  void Push(Value v) { stack_.push_back(std::move(v)); }
  void Report(const std::string& message);
  void GotoFrameValue(timeline::Instance* target, const Value& frame, bool play);
  void GotoAndStay(timeline::Instance* clip, int frame, bool play);
  bool VariableTarget(timeline::Instance* target, const std::string& name,
                      timeline::Instance*& owner, std::string& key) const;
  double Random();

  timeline::Stage& stage_;
  MachineHooks hooks_;
  uint8_t version_;
  std::vector<Value> stack_;
  uint32_t budget_used_ = 0;
  bool exhausted_ = false;
};

}  // namespace ws::player::actions
