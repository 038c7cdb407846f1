// Engine-internal header.
// Internal to the action machine (only player/actions/ includes it): what one action sees while
// it runs, and the actions themselves, by kind, each a function of that view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "player/actions/machine.h"

namespace ws::player::actions {

using timeline::Instance;

// One action being carried out: what it sees while it runs (its machine, its clip and target,
// its bytes and where the next action starts).
struct ActionRun {
  Machine& machine;
  Instance& clip;                         // the timeline that owns the script
  Instance* target;                       // where timeline actions go; null: none found
  std::shared_ptr<Instance> hold_target;  // the target may leave the tree while the script runs
  std::span<const uint8_t> code;          // the whole action list
  int call_depth = 0;
  std::span<const uint8_t> operands = {};  // the bytes after the action's length
  size_t next = 0;                         // where the next action starts
  bool stop = false;                       // set to end the list after this action

  Instance* Base() const { return target ? target : &clip; }  // where paths start
  timeline::Stage& stage() const { return machine.stage_; }
  uint8_t version() const { return machine.version_; }
  const MachineHooks& hooks() const { return machine.hooks_; }
  Value Pop();
  void Push(Value v) { machine.PushValue(clip, std::move(v)); }
  void Report(const std::string& message) const { machine.Report(message); }
  // Runs `list` as a script of `callee`, one call deeper.
  void Call(Instance& callee, std::span<const uint8_t> list) {
    machine.Execute(callee, list, call_depth + 1);
  }
};

// Whole numbers for indices and counts, without undefined conversions.
int ToInt(double v);
// Operand bytes: a little-endian 16-bit number at `at` (0 when cut short), and a zero-ended
// string from `at` (moving `at` past its zero).
int OperandU16(std::span<const uint8_t> operands, size_t at);
std::string OperandString(std::span<const uint8_t> operands, size_t& at);

namespace ops {

// Stack and operands (stack.cpp).
void Push(ActionRun& s);
void Pop(ActionRun& s);
void GetVariable(ActionRun& s);
void SetVariable(ActionRun& s);

// Arithmetic and comparison (arithmetic.cpp).
void Add(ActionRun& s);
void Subtract(ActionRun& s);
void Multiply(ActionRun& s);
void Divide(ActionRun& s);
void Equals(ActionRun& s);
void Less(ActionRun& s);
void And(ActionRun& s);
void Or(ActionRun& s);
void Not(ActionRun& s);
void ToInteger(ActionRun& s);
void RandomNumber(ActionRun& s);

// Strings (strings.cpp).
void StringEquals(ActionRun& s);
void StringLess(ActionRun& s);
void StringLength(ActionRun& s);
void MBStringLength(ActionRun& s);
void StringAdd(ActionRun& s);
void StringExtract(ActionRun& s);
void MBStringExtract(ActionRun& s);
void CharToAscii(ActionRun& s);
void MBCharToAscii(ActionRun& s);
void AsciiToChar(ActionRun& s);
void MBAsciiToChar(ActionRun& s);

// Control flow (control.cpp).
void Jump(ActionRun& s);
void If(ActionRun& s);
void Call(ActionRun& s);
void WaitForFrame(ActionRun& s);
void WaitForFrame2(ActionRun& s);

// Movie control: playheads, targets, clones, the host (movie_control.cpp).
void NextFrame(ActionRun& s);
void PrevFrame(ActionRun& s);
void Play(ActionRun& s);
void Stop(ActionRun& s);
void GotoFrame(ActionRun& s);
void GoToLabel(ActionRun& s);
void GotoFrame2(ActionRun& s);
void SetTarget(ActionRun& s);
void SetTarget2(ActionRun& s);
void CloneSprite(ActionRun& s);
void RemoveSprite(ActionRun& s);
void GetURL(ActionRun& s);
void GetURL2(ActionRun& s);
void Trace(ActionRun& s);
void GetTime(ActionRun& s);
void ToggleQuality(ActionRun& s);
void StopSounds(ActionRun& s);
void StartDrag(ActionRun& s);
void EndDrag(ActionRun& s);

// Properties (properties.cpp).
void GetProperty(ActionRun& s);
void SetProperty(ActionRun& s);

}  // namespace ops
}  // namespace ws::player::actions
