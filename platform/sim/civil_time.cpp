/*
 * Converts calendar times to a count of microseconds from 1970 and back, and to and from text.
 * Both conversions split a time into whole days, left to the two day-count helpers, and a
 * remainder within the day. ToMicros checks nothing, while ParseCivilTime returns only real dates
 * and times, so its results can go straight into it.
 */
#include "platform/sim/civil_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace ws::platform::sim {
namespace {

constexpr int64_t kMicrosPerDay = 86'400'000'000;

// Days from 1970-01-01 in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // The year is counted from March, so that a leap day falls at its very end and shifts no other
  // month. 1970-01-01 becomes year 1969, era 4, yoe 369 and doy 306, in all 719468 days, which the
  // constant below brings to 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // Division truncates toward zero, so a negative z is lowered first; this rounds the era down and
  // keeps doe within 0 to 146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

}  // namespace

int64_t ToMicros(const CivilTime& t) {
  const int64_t days = DaysFromCivil(t.year, t.month, t.day);
  const int64_t seconds = t.hour * 3600 + t.minute * 60 + t.second;
  return days * kMicrosPerDay + seconds * 1'000'000 + t.microsecond;
}

CivilTime FromMicros(int64_t micros) {
  int64_t days = micros / kMicrosPerDay;
  int64_t rest = micros % kMicrosPerDay;
  // Before 1970 the remainder is negative: -1 gives day 0 and rest -1, corrected to day -1 and its
  // last microsecond.
  if (rest < 0) {
    rest += kMicrosPerDay;
    --days;
  }
  CivilTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  const int64_t seconds = rest / 1'000'000;
  t.hour = static_cast<int>(seconds / 3600);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  t.microsecond = static_cast<int>(rest % 1'000'000);
  return t;
}

std::optional<CivilTime> ParseCivilTime(std::string_view text) {
  const std::string s(text);
  CivilTime t;
  int consumed = 0;
  // sscanf alone would take short fields; the count of 19 characters turns down 2026-1-1 12:00:00,
  // which uses 17.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour,
                  &t.minute, &t.second, &consumed) != 6 ||
      consumed != 19) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(static_cast<size_t>(consumed));
  if (!rest.empty()) {
    if (rest[0] != '.' || rest.size() < 2 || rest.size() > 7) return std::nullopt;
    // Digits weigh 100000, 10000 and so on: .25 gives 250000 microseconds.
    int scale = 100000;
    for (char c : rest.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      t.microsecond += (c - '0') * scale;
      scale /= 10;
    }
  }
  // The month is tested before the day because DaysInMonth indexes its table with it.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59 || t.year < 1 || t.hour < 0 || t.minute < 0 ||
      t.second < 0) {
    return std::nullopt;
  }
  return t;
}

std::string FormatCivilTime(const CivilTime& t) {
  char buf[40];
  // Cut, not rounded, to milliseconds: 999999 microseconds print as .999.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.microsecond / 1000);
  return buf;
}

CivilTime LocalNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &secs);
#else
  localtime_r(&secs, &tm);
#endif
  CivilTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  t.microsecond = static_cast<int>(micros % 1'000'000);
  return t;
}

}  // namespace ws::platform::sim
