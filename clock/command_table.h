// The clock hand driver's commands: which clip gets which index, in the order of sending.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ws::clock {

enum class Index : uint8_t { Second, Minute, Hour, Date };

struct Command {
  std::string_view target;  // clip path from the main timeline, no leading "/"
  Index index;
};

// Watches in the order Veloria, Tarnvik, Milrose, Quenby, Veloria2; within a watch second,
// minute and hour hand, each followed by its shadow; Tarnvik's date wheel after its hours.
// Milrose has no second hand; the movie has no "Veloria2", whose commands are sent anyway.
inline constexpr std::array<Command, 29> kCommandTable = {{
    {"Veloria/seconde", Index::Second},
    {"Veloria/seconde shadow", Index::Second},
    {"Veloria/minute", Index::Minute},
    {"Veloria/minute shadow", Index::Minute},
    {"Veloria/heure", Index::Hour},
    {"Veloria/heure shadow", Index::Hour},
    {"Tarnvik/seconde", Index::Second},
    {"Tarnvik/seconde shadow", Index::Second},
    {"Tarnvik/minute", Index::Minute},
    {"Tarnvik/minute shadow", Index::Minute},
    {"Tarnvik/heure", Index::Hour},
    {"Tarnvik/heure shadow", Index::Hour},
    {"Tarnvik/date", Index::Date},
    {"Milrose/minute", Index::Minute},
    {"Milrose/minute shadow", Index::Minute},
    {"Milrose/heure", Index::Hour},
    {"Milrose/heure shadow", Index::Hour},
    {"Quenby/seconde", Index::Second},
    {"Quenby/seconde shadow", Index::Second},
    {"Quenby/minute", Index::Minute},
    {"Quenby/minute shadow", Index::Minute},
    {"Quenby/heure", Index::Hour},
    {"Quenby/heure shadow", Index::Hour},
    {"Veloria2/seconde", Index::Second},
    {"Veloria2/seconde shadow", Index::Second},
    {"Veloria2/minute", Index::Minute},
    {"Veloria2/minute shadow", Index::Minute},
    {"Veloria2/heure", Index::Hour},
    {"Veloria2/heure shadow", Index::Hour},
}};

}  // namespace ws::clock
