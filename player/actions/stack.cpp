// Stack and operands: the operand readers, Push's typed values, Pop, and variables.
#include <cmath>
#include <cstring>

#include "player/actions/action_run.h"
#include "player/actions/target_path.h"

namespace ws::player::actions {
namespace {

// The type byte before each value of a Push.
enum class PushType : uint8_t {
  String = 0,
  Float = 1,
  Null = 2,
  Undefined = 3,
  Register = 4,  // not in this version: reads as empty
  Boolean = 5,
  Double = 6,
  Integer = 7,
  Constant8 = 8,  // not in this version: reads as empty
  Constant16 = 9,
};

// Copies `n` bytes from `at` into `out`; false (with `at` at the end) when they are not there.
bool Take(std::span<const uint8_t> p, size_t& at, void* out, size_t n) {
  if (at + n > p.size()) {
    at = p.size();
    return false;
  }
  std::memcpy(out, p.data() + at, n);
  at += n;
  return true;
}

// Pushes the value that starts at `at` and moves `at` past it.
void PushOne(ActionRun& s, size_t& at) {
  const std::span<const uint8_t> p = s.operands;
  const uint8_t type = p[at++];
  switch (static_cast<PushType>(type)) {
    case PushType::String:
      s.Push(Value::Str(OperandString(p, at)));
      return;
    case PushType::Float: {
      float f;
      if (Take(p, at, &f, 4)) s.Push(Value::Num(f));
      return;
    }
    case PushType::Null:
    case PushType::Undefined:
      s.Push(Value{});
      return;
    case PushType::Register:
    case PushType::Constant8:
      ++at;
      s.Push(Value{});
      return;
    case PushType::Boolean:
      s.Push(Value::Bool(at < p.size() && p[at] != 0));
      ++at;
      return;
    case PushType::Double: {
      uint8_t raw[8], b[8];
      if (!Take(p, at, raw, 8)) return;
      std::memcpy(b, raw + 4, 4);  // stored high word first
      std::memcpy(b + 4, raw, 4);
      double d;
      std::memcpy(&d, b, 8);
      s.Push(Value::Num(d));
      return;
    }
    case PushType::Integer: {
      int32_t i;
      if (Take(p, at, &i, 4)) s.Push(Value::Num(i));
      return;
    }
    case PushType::Constant16:
      at += 2;
      s.Push(Value{});
      return;
  }
  s.Report("push of unknown value type " + std::to_string(type));
  at = p.size();
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The clip that holds variable `name` ("path:name" or "name" on the current target) and the
// variable's key; null when that is not a clip.
Instance* VariableOwner(ActionRun& s, std::string_view name, std::string& key) {
  const TargetPath tp = SplitTargetPath(name);
  Instance* owner = ResolveTarget(s.stage(), s.Base(), tp);
  key = Lower(tp.name);
  return owner && owner->IsClip() ? owner : nullptr;
}

}  // namespace

int ToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

int OperandU16(std::span<const uint8_t> operands, size_t at) {
  return at + 1 < operands.size() ? operands[at] | (operands[at + 1] << 8) : 0;
}

std::string OperandString(std::span<const uint8_t> operands, size_t& at) {
  size_t end = at;
  while (end < operands.size() && operands[end] != 0) ++end;
  std::string s(reinterpret_cast<const char*>(operands.data() + at), end - at);
  at = end < operands.size() ? end + 1 : end;
  return s;
}

namespace ops {

void Push(ActionRun& s) {
  size_t at = 0;
  while (at < s.operands.size() && !s.machine.exhausted()) PushOne(s, at);
}

void Pop(ActionRun& s) {
  (void)s.Pop();
}

void GetVariable(ActionRun& s) {
  const std::string name = s.Pop().ToString();
  std::string key;
  Value v;
  if (Instance* owner = VariableOwner(s, name, key)) {
    auto it = owner->variables.find(key);
    if (it != owner->variables.end()) v = it->second;
  }
  s.Push(std::move(v));
}

void SetVariable(ActionRun& s) {
  Value v = s.Pop();
  const std::string name = s.Pop().ToString();
  std::string key;
  Instance* owner = VariableOwner(s, name, key);
  if (owner && !key.empty()) s.machine.SetVariable(s.clip, *owner, key, std::move(v));
}

}  // namespace ops
}  // namespace ws::player::actions
