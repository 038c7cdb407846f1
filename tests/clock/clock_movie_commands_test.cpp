// The driver's whole command table played against the clock movie that the program carries,
// through the player component: every target of a watch in the movie names a clip, the six of
// the fifth watch name none, and after a tick every clip shows the frame whose index the tick
// sent (index k is frame k + 1).
#include <gtest/gtest.h>

#include <string>

#include "clock/command_table.h"
#include "clock/update_clocks.h"
#include "platform/sim/sim_platform.h"
#include "saver/saver_program.h"

namespace ws::clock {
namespace {

using platform::sim::CivilTime;
using platform::sim::SimOptions;
using platform::sim::SimPlatform;

TEST(CommandTableInTheMovie, EveryTickShowsTheIndicesItSends) {
  struct Moment {
    CivilTime at;
    int second, minute, hour, date;  // the indices, worked out by hand
  };
  const Moment moments[] = {
      {{2026, 3, 5, 13, 7, 42, 0}, 42, 7, 66, 4}, {{2026, 1, 31, 23, 59, 59, 0}, 59, 59, 120, 30},
      {{2026, 2, 1, 0, 0, 0, 0}, 0, 0, 0, 0},     {{2026, 7, 14, 12, 6, 30, 0}, 30, 6, 60, 13},
      {{2026, 7, 15, 0, 18, 1, 0}, 1, 18, 2, 14},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(std::to_string(m.at.hour) + ":" + std::to_string(m.at.minute));
    SimOptions o;
    o.start = m.at;
    SimPlatform platform(o);
    saver::SaverProgram program(platform, saver::EmbeddedForm());
    program.Start();
    UpdateClocks(platform, program.player());
    int resolved = 0;
    for (const Command& c : kCommandTable) {
      const std::string target(c.target);
      const auto clip = program.player().engine().Find(target);
      if (target.starts_with("Veloria2/")) {
        EXPECT_FALSE(clip) << target;
        continue;
      }
      ASSERT_TRUE(clip) << target << " names no clip";
      EXPECT_EQ(clip->kind, "sprite") << target;
      const int index = c.index == Index::Second   ? m.second
                        : c.index == Index::Minute ? m.minute
                        : c.index == Index::Hour   ? m.hour
                                                   : m.date;
      EXPECT_EQ(clip->current_frame, index + 1) << target;
      EXPECT_FALSE(clip->playing) << target;  // it rests there
      ++resolved;
    }
    EXPECT_EQ(resolved, 23);
  }
}

}  // namespace
}  // namespace ws::clock
