// Engine-internal header.
// What a script variable holds: a string or a number. Instances keep their variables
// (stage.h); the action machine computes with them. Where a number is needed a string is read
// as one (a string that is not a number reads as 0); where a string is needed a number is
// written as the format's players write it ("3", "0.5", "-2.25").
#pragma once

#include <string>
#include <string_view>

namespace ws::player::timeline {

struct Value {
  enum class Kind : unsigned char { String, Number };
  Kind kind = Kind::String;
  std::string str;
  double num = 0;

  static Value Num(double n) {
    Value v;
    v.kind = Kind::Number;
    v.num = n;
    return v;
  }
  static Value Str(std::string s) {
    Value v;
    v.str = std::move(s);
    return v;
  }
  static Value Bool(bool b) { return Num(b ? 1 : 0); }

  double ToNumber() const;
  std::string ToString() const;
};

// "12", " -3.5e2", ".5" read as numbers; anything else (including "") reads as 0.
double ParseNumber(std::string_view s);
std::string FormatNumber(double n);

}  // namespace ws::player::timeline
