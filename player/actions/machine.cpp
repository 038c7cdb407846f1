/*
 * Runs lists of action bytes against a clip, one action at a time, through a table indexed by
 * action code. Execute steps through a list and gives each action an ActionRun view, through which
 * the action pops and pushes values and moves the place where the next action starts. Calls made
 * by a script come back into Execute one level deeper and share the same value stack. Steps,
 * strings, stack depth and variables are counted against budgets; passing one sets exhausted_,
 * which stops further scripts until NewBurst clears it.
 */
#include "player/actions/machine.h"

#include <algorithm>
#include <array>
#include <utility>

#include "player/actions/action_run.h"
#include "player/format/codes.h"

namespace ws::player::actions {
namespace {

using format::ActionCode;
using A = ActionCode;

using Action = void (*)(ActionRun&);

// Every action the machine knows, one line each; other codes are skipped by their length.
constexpr std::pair<ActionCode, Action> kActions[] = {
    {A::NextFrame, ops::NextFrame},
    {A::PrevFrame, ops::PrevFrame},
    {A::Play, ops::Play},
    {A::Stop, ops::Stop},
    {A::ToggleQuality, ops::ToggleQuality},
    {A::StopSounds, ops::StopSounds},
    {A::Add, ops::Add},
    {A::Subtract, ops::Subtract},
    {A::Multiply, ops::Multiply},
    {A::Divide, ops::Divide},
    {A::Equals, ops::Equals},
    {A::Less, ops::Less},
    {A::And, ops::And},
    {A::Or, ops::Or},
    {A::Not, ops::Not},
    {A::StringEquals, ops::StringEquals},
    {A::StringLength, ops::StringLength},
    {A::StringExtract, ops::StringExtract},
    {A::Pop, ops::Pop},
    {A::ToInteger, ops::ToInteger},
    {A::GetVariable, ops::GetVariable},
    {A::SetVariable, ops::SetVariable},
    {A::SetTarget2, ops::SetTarget2},
    {A::StringAdd, ops::StringAdd},
    {A::GetProperty, ops::GetProperty},
    {A::SetProperty, ops::SetProperty},
    {A::CloneSprite, ops::CloneSprite},
    {A::RemoveSprite, ops::RemoveSprite},
    {A::Trace, ops::Trace},
    {A::StartDrag, ops::StartDrag},
    {A::EndDrag, ops::EndDrag},
    {A::StringLess, ops::StringLess},
    {A::RandomNumber, ops::RandomNumber},
    {A::MBStringLength, ops::MBStringLength},
    {A::CharToAscii, ops::CharToAscii},
    {A::AsciiToChar, ops::AsciiToChar},
    {A::GetTime, ops::GetTime},
    {A::MBStringExtract, ops::MBStringExtract},
    {A::MBCharToAscii, ops::MBCharToAscii},
    {A::MBAsciiToChar, ops::MBAsciiToChar},
    {A::GotoFrame, ops::GotoFrame},
    {A::GetURL, ops::GetURL},
    {A::WaitForFrame, ops::WaitForFrame},
    {A::SetTarget, ops::SetTarget},
    {A::GoToLabel, ops::GoToLabel},
    {A::WaitForFrame2, ops::WaitForFrame2},
    {A::Push, ops::Push},
    {A::Jump, ops::Jump},
    {A::GetURL2, ops::GetURL2},
    {A::If, ops::If},
    {A::Call, ops::Call},
    {A::GotoFrame2, ops::GotoFrame2},
};

// The actions above indexed by code; null for the codes not listed.
const std::array<Action, 256>& ActionsByCode() {
  // Built once, on the first call, and then shared by every machine.
  static const std::array<Action, 256> table = [] {
    std::array<Action, 256> t{};
    for (const auto& [code, action] : kActions) t[static_cast<uint8_t>(code)] = action;
    return t;
  }();
  return table;
}

}  // namespace

// An empty stack gives a default Value, so an action that pops more than was pushed still runs to
// its end.
Value ActionRun::Pop() {
  std::vector<Value>& stack = machine.stack_;
  if (stack.empty()) return Value{};
  Value v = std::move(stack.back());
  stack.pop_back();
  return v;
}

Machine::Machine(timeline::Stage& stage, MachineHooks hooks, uint8_t version)
    : stage_(stage), hooks_(std::move(hooks)), version_(version) {
  stack_.reserve(64);
}

void Machine::Report(const std::string& message) {
  if (hooks_.diagnostic) hooks_.diagnostic(message);
}

// The stage's work counter runs on across bursts, so its present value is kept as the zero point.
// The peaks are left alone, as they cover the machine's whole life.
void Machine::NewBurst() {
  actions_ = 0;
  stage_work_at_start_ = stage_.work();
  string_bytes_ = 0;
  exhausted_ = false;
}

uint64_t Machine::Steps() const {
  // With the stage's work at 1000 when the burst began and 1040 now, 25 actions make 65 steps.
  return actions_ + (stage_.work() - stage_work_at_start_);
}

// Also true when a script was cut off for another budget, such as strings or the stack, since they
// share exhausted_.
bool Machine::BurstSpent() {
  const uint64_t steps = Steps();
  peaks_.burst_steps = std::max(peaks_.burst_steps, steps);
  if (!exhausted_ && steps > budget::kBurstSteps) {
    exhausted_ = true;
    Report("timelines cut off: the burst spent its budget of " +
           std::to_string(budget::kBurstSteps) + " steps");
  }
  return exhausted_;
}

void Machine::CutOff(const Instance& clip, const std::string& why) {
  // Only the first reason in a burst is reported; later ones would follow from it.
  if (exhausted_) return;
  exhausted_ = true;
  Report("script of " + timeline::Stage::TargetPath(clip) + " cut off: " + why);
}

// Once the burst is exhausted, values are dropped silently: the action under way finishes, and the
// list ends at its next Spend.
void Machine::PushValue(const Instance& clip, Value v) {
  if (exhausted_) return;
  if (stack_.size() >= budget::kStackValues) {
    CutOff(clip, "the stack holds " + std::to_string(budget::kStackValues) + " values, its budget");
    return;
  }
  if (v.kind == Value::Kind::String && !ChargeString(clip, v.str.size())) return;
  stack_.push_back(std::move(v));
  peaks_.stack_values = std::max(peaks_.stack_values, stack_.size());
}

bool Machine::ChargeString(const Instance& clip, size_t bytes) {
  if (exhausted_) return false;
  if (bytes > budget::kStringBytes) {
    CutOff(clip, "a string of " + std::to_string(bytes) + " bytes passes the budget of " +
                     std::to_string(budget::kStringBytes) + " bytes for one string");
    return false;
  }
  if (string_bytes_ + bytes > budget::kBurstStringBytes) {
    CutOff(clip, "its burst made more than " + std::to_string(budget::kBurstStringBytes) +
                     " bytes of strings, their budget");
    return false;
  }
  // Counts strings made, not strings alive: popping one gives nothing back until the next burst.
  string_bytes_ += bytes;
  peaks_.string_bytes = std::max(peaks_.string_bytes, bytes);
  peaks_.burst_string_bytes = std::max(peaks_.burst_string_bytes, string_bytes_);
  return true;
}

// Replacing a value charges only the difference: with a total of 100, an old cost of 20 and a new
// one of 35, the total becomes 115. A refused write leaves the old value in place.
void Machine::SetVariable(const Instance& clip, Instance& owner, const std::string& key, Value v) {
  if (exhausted_) return;
  auto it = owner.variables.find(key);
  if (!owner.removed) {  // a removed clip's variables go with it
    size_t& total = stage_.variable_bytes();
    const size_t before =
        it != owner.variables.end() ? timeline::Stage::VariableCost(key, it->second) : 0;
    // Must be worked out before `v` is moved into the map below.
    const size_t after = timeline::Stage::VariableCost(key, v);
    if (total - before + after > budget::kVariableBytes) {
      CutOff(clip, "script variables would pass their budget of " +
                       std::to_string(budget::kVariableBytes) + " bytes");
      return;
    }
    total = total - before + after;
    peaks_.variable_bytes = std::max(peaks_.variable_bytes, total);
  }
  if (it != owner.variables.end()) {
    it->second = std::move(v);
  } else {
    owner.variables.emplace(key, std::move(v));
  }
}

void Machine::Run(Instance& clip, std::span<const uint8_t> code) {
  Execute(clip, code, 0);
  // What a script leaves on the stack must not reach the next one. Execute can't clear it itself,
  // because a called script shares the stack with its caller.
  stack_.clear();
}

void Machine::RunPending() {
  timeline::Stage::Pending item;
  while (stage_.PopPending(item)) {
    if (exhausted_) break;
    if (item.clip->removed) continue;
    const format::Frame* f =
        item.clip->timeline ? item.clip->timeline->FrameAt(item.frame) : nullptr;
    if (!f) continue;
    for (const auto& list : f->actions) {
      // An earlier list of the same frame may have removed the clip; its remaining lists are then
      // skipped.
      if (item.clip->removed) break;
      Execute(*item.clip, list, 0);
      stack_.clear();
    }
  }
  if (exhausted_) {
    const size_t dropped = stage_.PendingCount();
    stage_.ClearPending();
    Report("scripts cut off; " + std::to_string(dropped) + " queued frame scripts dropped");
  }
}

bool Machine::Spend(const Instance& clip) {
  if (exhausted_) return false;
  ++actions_;
  const uint64_t steps = Steps();
  peaks_.burst_steps = std::max(peaks_.burst_steps, steps);
  // Exactly kBurstSteps steps are allowed; the action that would be one more is not run.
  if (steps > budget::kBurstSteps) {
    CutOff(clip, "its burst spent the budget of " + std::to_string(budget::kBurstSteps) +
                     " steps (actions, frames replayed, display-list changes, instances "
                     "looked at)");
    return false;
  }
  return true;
}

// The clip must be owned by a shared_ptr, as shared_from_this needs one.
void Machine::Execute(Instance& clip, std::span<const uint8_t> code, int call_depth) {
  // The script's clip and its target may leave the display tree while the script runs.
  const std::shared_ptr<Instance> hold_clip = clip.shared_from_this();
  ActionRun s{*this, clip, &clip, hold_clip, code, call_depth};
  size_t pc = 0;
  while (pc < code.size()) {
    // Charged before the action is read, so even a list that jumps back on itself for ever comes
    // to an end.
    if (!Spend(clip)) return;
    const uint8_t op = code[pc];
    if (op == static_cast<uint8_t>(ActionCode::End)) return;
    s.operands = {};
    // Set before the action runs, because jumps and frame waits count from it and overwrite it.
    s.next = pc + 1;
    if (format::HasOperands(op)) {
      if (pc + 3 > code.size()) return;
      // The length is little-endian and leaves out the three bytes of code and length: at pc 10
      // with length bytes 2 and 0, the operands are bytes 13 and 14 and the next action starts at
      // 15. A jump there with offset -5 lands on itself.
      const size_t len = static_cast<size_t>(code[pc + 1] | (code[pc + 2] << 8));
      if (pc + 3 + len > code.size()) {
        Report("action runs past the end of its list");
        return;
      }
      s.operands = code.subspan(pc + 3, len);
      s.next = pc + 3 + len;
    }
    if (const Action action = ActionsByCode()[op]) action(s);
    if (s.stop) return;
    pc = s.next;
  }
}

}  // namespace ws::player::actions
