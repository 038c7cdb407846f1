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

// One action being carried out.
struct Step {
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
void Push(Step& s);
void Pop(Step& s);
void GetVariable(Step& s);
void SetVariable(Step& s);

// Arithmetic and comparison (arithmetic.cpp).
void Add(Step& s);
void Subtract(Step& s);
void Multiply(Step& s);
void Divide(Step& s);
void Equals(Step& s);
void Less(Step& s);
void And(Step& s);
void Or(Step& s);
void Not(Step& s);
void ToInteger(Step& s);
void RandomNumber(Step& s);

// Strings (strings.cpp).
void StringEquals(Step& s);
void StringLess(Step& s);
void StringLength(Step& s);
void MBStringLength(Step& s);
void StringAdd(Step& s);
void StringExtract(Step& s);
void MBStringExtract(Step& s);
void CharToAscii(Step& s);
void MBCharToAscii(Step& s);
void AsciiToChar(Step& s);
void MBAsciiToChar(Step& s);

// Control flow (control.cpp).
void Jump(Step& s);
void If(Step& s);
void Call(Step& s);
void WaitForFrame(Step& s);
void WaitForFrame2(Step& s);

// Movie control: playheads, targets, clones, the host (movie_control.cpp).
void NextFrame(Step& s);
void PrevFrame(Step& s);
void Play(Step& s);
void Stop(Step& s);
void GotoFrame(Step& s);
void GoToLabel(Step& s);
void GotoFrame2(Step& s);
void SetTarget(Step& s);
void SetTarget2(Step& s);
void CloneSprite(Step& s);
void RemoveSprite(Step& s);
void GetURL(Step& s);
void GetURL2(Step& s);
void Trace(Step& s);
void GetTime(Step& s);
void ToggleQuality(Step& s);
void StopSounds(Step& s);
void StartDrag(Step& s);
void EndDrag(Step& s);

// Properties (properties.cpp).
void GetProperty(Step& s);
void SetProperty(Step& s);

}  // namespace ops
}  // namespace ws::player::actions
