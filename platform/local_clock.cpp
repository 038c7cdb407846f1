#include "platform/local_clock.h"

namespace ws::platform {
namespace {

std::tm LocalNow(long* nanoseconds) {
  const LocalReading r = ReadLocalClock();
  if (nanoseconds) *nanoseconds = r.nanoseconds;
  return r.local;
}

}  // namespace

std::tm LocalTimeAt(std::time_t second) {
  // The clock is read several times a tick, mostly within one second: the local time of a
  // second is worked out once (the time zone is read once per process either way).
  thread_local std::time_t known_second = -1;
  thread_local std::tm known{};
  if (second == known_second) return known;
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &second);
#else
  localtime_r(&second, &local);
#endif
  known_second = second;
  known = local;
  return local;
}

LocalReading ReadLocalClock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return LocalReading{ts.tv_sec, ts.tv_nsec, LocalTimeAt(ts.tv_sec)};
}

TimeOfDay TimeOfDayFrom(const std::tm& local) {
  TimeOfDay t;
  t.hour = static_cast<int16_t>(local.tm_hour);
  t.minute = static_cast<int16_t>(local.tm_min);
  // A leap second reads as :60; the clock's frame range ends at 59.
  t.second = static_cast<int16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  return t;
}

CalendarDate DateFrom(const std::tm& local) {
  CalendarDate d;
  d.year = static_cast<int16_t>(local.tm_year + 1900);
  d.month = static_cast<int16_t>(local.tm_mon + 1);
  d.day = static_cast<int16_t>(local.tm_mday);
  return d;
}

float SecondsSinceMidnight(const std::tm& local, long nanoseconds) {
  const double whole = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  return static_cast<float>(whole + static_cast<double>(nanoseconds) / 1e9);
}

TimeOfDay LocalTimeOfDay() {
  return TimeOfDayFrom(LocalNow(nullptr));
}
CalendarDate LocalDate() {
  return DateFrom(LocalNow(nullptr));
}
float LocalTimer() {
  long ns = 0;
  const std::tm local = LocalNow(&ns);
  return SecondsSinceMidnight(local, ns);
}

}  // namespace ws::platform
