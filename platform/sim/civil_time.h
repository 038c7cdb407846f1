// Local calendar time without time zones: microseconds counted from 1970-01-01 00:00:00 of a
// naive local calendar. The simulated clock runs on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ws::platform::sim {

struct CivilTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int microsecond = 0;
};

int64_t ToMicros(const CivilTime& t);
CivilTime FromMicros(int64_t micros);

// "YYYY-MM-DD HH:MM:SS[.fff]"; nullopt when malformed or out of range.
std::optional<CivilTime> ParseCivilTime(std::string_view text);
std::string FormatCivilTime(const CivilTime& t);

// The machine's current local time.
CivilTime LocalNow();

}  // namespace ws::platform::sim
