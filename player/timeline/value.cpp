/*
 * Converts script values between text and numbers: ToNumber and ToString hand back the held member
 * when the kind already fits, and otherwise go through ParseNumber or FormatNumber.
 */
#include "player/timeline/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ws::player::timeline {

double ParseNumber(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\n' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\n' || s[e - 1] == '\r'))
    --e;
  if (b == e) return 0;
  // Only plain decimal forms: sign, digits, point, exponent.
  size_t i = b;
  if (s[i] == '+' || s[i] == '-') ++i;
  bool digits = false;
  while (i < e && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  if (i < e && s[i] == '.') {
    ++i;
    while (i < e && s[i] >= '0' && s[i] <= '9') ++i, digits = true;
  }
  if (!digits) return 0;
  if (i < e && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < e && (s[i] == '+' || s[i] == '-')) ++i;
    bool exp_digits = false;
    while (i < e && s[i] >= '0' && s[i] <= '9') ++i, exp_digits = true;
    if (!exp_digits) return 0;
  }
  if (i != e) return 0;
  // strtod needs a closing NUL, which a view does not promise. The scan above has already turned
  // away other forms that strtod takes, such as "inf" and "0x10".
  const std::string copy(s.substr(b, e - b));
  return std::strtod(copy.c_str(), nullptr);
}

std::string FormatNumber(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
  // Negative zero compares equal to 0 as well, so it is written without its sign.
  if (n == 0) return "0";
  char buf[40];
  // Whole numbers below 1e15 are written out in full; the rest get 15 significant digits, which
  // hides binary rounding: 0.1 + 0.2 gives "0.3".
  if (n == std::trunc(n) && std::fabs(n) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", n);
  } else {
    std::snprintf(buf, sizeof buf, "%.15g", n);
  }
  return buf;
}

double Value::ToNumber() const {
  return kind == Kind::Number ? num : ParseNumber(str);
}

std::string Value::ToString() const {
  return kind == Kind::String ? str : FormatNumber(num);
}

}  // namespace ws::player::timeline
