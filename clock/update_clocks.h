// The clock hand driver: turns the local time into frame indices and sends them to the movie.
#pragma once

#include <cstdint>
#include <string_view>

#include "movie/automation.h"
#include "platform/platform.h"

namespace ws::clock {

// 5*hour + minute/12 to the nearest integer, an exact half to the even neighbour: the hour
// hand's frame index, 0..120 over a day (two turns of the hand).
int32_t HourIndex(int16_t hour, int16_t minute);

// One tick: four separate clock readings (hour, minute, second, day of the month), then all
// 29 commands of the command table in order, changed or not, each a TGotoFrame call through
// the player's automation surface.
void UpdateClocks(platform::Clock& clock, movie::Automation& player);

}  // namespace ws::clock
