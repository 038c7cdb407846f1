// Strings: comparison, length, joining and cutting, by byte and by character (UTF-8).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/actions/action_run.h"

namespace ws::player::actions {
namespace {

// Decodes leniently and does not fail: a byte that starts no sequence, or a sequence cut short by
// the end of the text, yields one code point equal to that byte's value. For example, E2 82 AC
// gives 0x20AC.
std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // Keeps the loop below inside the string. A trailing E2 82 becomes two code points, 0xE2 and
    // 0x82.
    if (i + static_cast<size_t>(n) > s.size()) n = 1;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

// Picks the shortest form by range. A lone byte that DecodeUtf8 passed through does not come back
// as it was: E9 decodes to 0xE9 and is written as C3 A9.
std::string EncodeUtf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// `count` bytes from the 1-based `index` (all the rest when `count` is negative or too many).
std::string Extract(const std::string& s, int index, int count) {
  // An index of zero or less reads from the start, and testing before subtracting keeps the lowest
  // int from overflowing.
  const int idx = index > 1 ? index - 1 : 0;
  const int len = static_cast<int>(s.size());
  if (idx >= len) return "";
  // Comparing with what is left, not adding `idx` to `count`, avoids overflow on huge counts.
  // "hello" from 2 for 10 has 4 bytes left and gives "ello".
  if (count < 0 || count > len - idx) count = len - idx;
  return s.substr(static_cast<size_t>(idx), static_cast<size_t>(count));
}

// The same by characters.
std::string ExtractUtf8(const std::string& s, int index, int count) {
  const auto cps = DecodeUtf8(s);
  std::string out;
  const int idx = index > 1 ? index - 1 : 0;
  const int len = static_cast<int>(cps.size());
  // Past the end this is zero or negative, so the loop adds nothing: three characters from index 5
  // give -1.
  int cnt = count < 0 || idx >= len || count > len - idx ? len - idx : count;
  for (int i = 0; i < cnt; ++i) out += EncodeUtf8(cps[static_cast<size_t>(idx + i)]);
  return out;
}

// Pops the count, the index, then the string, and pushes `cut` of them.
template <class F>
void ExtractWith(ActionRun& s, F cut) {
  // ToInt turns NaN into 0, so such a count cuts an empty string and such an index reads from the
  // start.
  const int count = ToInt(s.Pop().ToNumber());
  const int index = ToInt(s.Pop().ToNumber());
  const std::string str = s.Pop().ToString();
  s.Push(Value::Str(cut(str, index, count)));
}

}  // namespace

namespace ops {

void StringEquals(ActionRun& s) {
  const std::string a = s.Pop().ToString();
  const std::string b = s.Pop().ToString();
  s.Push(Value::Bool(b == a));
}

void StringLess(ActionRun& s) {
  const std::string a = s.Pop().ToString();
  const std::string b = s.Pop().ToString();
  // The value pushed first is the left operand. Bytes compare as unsigned, so "Z" is less than
  // "a".
  s.Push(Value::Bool(b < a));
}

void StringLength(ActionRun& s) {
  s.Push(Value::Num(static_cast<double>(s.Pop().ToString().size())));
}

void MBStringLength(ActionRun& s) {
  s.Push(Value::Num(static_cast<double>(DecodeUtf8(s.Pop().ToString()).size())));
}

void StringAdd(ActionRun& s) {
  const std::string a = s.Pop().ToString();
  std::string b = s.Pop().ToString();
  // The value on top of the stack goes last: "ab" then "cd" gives "abcd".
  s.Push(Value::Str(b + a));
}

void StringExtract(ActionRun& s) {
  ExtractWith(s, Extract);
}

void MBStringExtract(ActionRun& s) {
  ExtractWith(s, ExtractUtf8);
}

void CharToAscii(ActionRun& s) {
  const std::string str = s.Pop().ToString();
  // The unsigned cast keeps bytes from 0x80 up positive, 128 to 255.
  s.Push(Value::Num(str.empty() ? 0 : static_cast<unsigned char>(str[0])));
}

void MBCharToAscii(ActionRun& s) {
  const auto cps = DecodeUtf8(s.Pop().ToString());
  s.Push(Value::Num(cps.empty() ? 0 : cps[0]));
}

void AsciiToChar(ActionRun& s) {
  // Only the low byte counts: 321 gives "A", and 256 becomes 0, hence an empty string.
  const int c = ToInt(s.Pop().ToNumber()) & 0xFF;
  s.Push(Value::Str(c == 0 ? std::string() : std::string(1, static_cast<char>(c))));
}

void MBAsciiToChar(ActionRun& s) {
  const int c = ToInt(s.Pop().ToNumber());
  // Out-of-range codes give an empty string instead of wrapping as in AsciiToChar.
  s.Push(Value::Str(c <= 0 || c > 0x10FFFF ? std::string() : EncodeUtf8(static_cast<uint32_t>(c))));
}

}  // namespace ops
}  // namespace ws::player::actions
