// Arithmetic and comparison: numbers in, a number or a truth value (1 or 0) out.
#include <cmath>

#include "player/actions/action_run.h"

namespace ws::player::actions {
namespace {

// Pops a, then b, and pushes f(b, a): the first pushed is the left operand.
template <class F>
void Numbers(ActionRun& s, F f) {
  const double a = s.Pop().ToNumber();
  const double b = s.Pop().ToNumber();
  s.Push(f(b, a));
}

// xorshift64*: the same sequence from the same seed, in [0, 1).
double NextRandom(uint64_t& state) {
  uint64_t x = state;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  state = x;
  return static_cast<double>((x * 0x2545F4914F6CDD1Dull) >> 11) / 9007199254740992.0;
}

}  // namespace

namespace ops {

void Add(ActionRun& s) {
  Numbers(s, [](double b, double a) { return Value::Num(b + a); });
}

void Subtract(ActionRun& s) {
  Numbers(s, [](double b, double a) { return Value::Num(b - a); });
}

void Multiply(ActionRun& s) {
  Numbers(s, [](double b, double a) { return Value::Num(b * a); });
}

void Divide(ActionRun& s) {
  const bool error_on_zero = s.version() < 5;
  Numbers(s, [error_on_zero](double b, double a) {
    return a == 0 && error_on_zero ? Value::Str("#ERROR#") : Value::Num(b / a);
  });
}

void Equals(ActionRun& s) {
  Numbers(s, [](double b, double a) { return Value::Bool(b == a); });
}

void Less(ActionRun& s) {
  Numbers(s, [](double b, double a) { return Value::Bool(b < a); });
}

void And(ActionRun& s) {
  Numbers(s, [](double b, double a) { return Value::Bool(b != 0 && a != 0); });
}

void Or(ActionRun& s) {
  Numbers(s, [](double b, double a) { return Value::Bool(b != 0 || a != 0); });
}

void Not(ActionRun& s) {
  s.Push(Value::Bool(s.Pop().ToNumber() == 0));
}

void ToInteger(ActionRun& s) {
  const double n = s.Pop().ToNumber();
  s.Push(Value::Num(std::isfinite(n) ? std::trunc(n) : n));
}

void RandomNumber(ActionRun& s) {
  const int max = ToInt(s.Pop().ToNumber());
  s.Push(Value::Num(max <= 0 ? 0 : std::floor(NextRandom(s.machine.random_state) * max)));
}

}  // namespace ops
}  // namespace ws::player::actions
