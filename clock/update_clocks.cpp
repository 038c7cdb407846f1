#include "clock/update_clocks.h"

#include <cmath>

#include "clock/command_table.h"

namespace ws::clock {

int32_t HourIndex(int16_t hour, int16_t minute) {
  // The product first, then the real quotient, then their sum, in double precision;
  // nearbyint rounds an exact half to the even neighbour in the default rounding mode.
  const double value = static_cast<double>(5 * hour) + static_cast<double>(minute) / 12.0;
  return static_cast<int32_t>(std::nearbyint(value));
}

void UpdateClocks(platform::Clock& clock, movie::Automation& player) {
  const int16_t h = clock.Time().hour;
  const int16_t m = clock.Time().minute;
  const int16_t s = clock.Time().second;
  const int16_t d = clock.Date().day;

  const int32_t second_index = s;
  const int32_t minute_index = m;
  const int32_t hour_index = HourIndex(h, m);
  const int32_t date_index = static_cast<int16_t>(d - 1);

  for (const Command& command : kCommandTable) {
    int32_t index = 0;
    switch (command.index) {
      case Index::Second:
        index = second_index;
        break;
      case Index::Minute:
        index = minute_index;
        break;
      case Index::Hour:
        index = hour_index;
        break;
      case Index::Date:
        index = date_index;
        break;
    }
    const movie::Variant args[2] = {command.target, index};
    player.Invoke(movie::kDispidTGotoFrame, args);
  }
}

}  // namespace ws::clock
