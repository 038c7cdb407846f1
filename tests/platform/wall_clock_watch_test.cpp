// The wall clock's watch: the kernel takes the timer it arms (else a set clock would go
// unheard), and it says nothing while the clock runs on undisturbed.
#include "platform/wall_clock_watch.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace ws::platform {
namespace {

TEST(WallClockWatch, IsArmedAndQuietWhileTheClockRunsOn) {
  WallClockWatch watch;
  ASSERT_GE(watch.fd(), 0) << "no cancel-on-set timer: a clock set would go unheard";
  EXPECT_FALSE(watch.Changed());
  pollfd p{watch.fd(), POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 50), 0) << "the descriptor is ready with nothing to say";
  EXPECT_FALSE(watch.Changed());
}

}  // namespace
}  // namespace ws::platform
