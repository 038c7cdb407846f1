// Steady state: once a painter has drawn a frame, drawing the same frame again allocates
// nothing. Every allocation of this program is counted (tests/support).
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/allocation_count.h"
#include "tools/raster/bench.h"

namespace ws::player {
namespace {

struct SizeCase {
  int width, height;
};

class SteadyState : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SteadyState, RedrawingAFrameAllocatesNothing) {
  const auto [w, h] = GetParam();
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  FrameBuffer fb{pixels.data(), w, h, w};
  auto painter = MakePainter(Quality::High);
  // The first frames grow the scratch buffers and resample the images.
  const long before_first = ws::test::AllocationCount();
  for (int i = 0; i < 3; ++i) DrawSampleScene(*painter, fb);
  EXPECT_GT(ws::test::AllocationCount(), before_first);  // the counter does see the painter
  const long before = ws::test::AllocationCount();
  DrawSampleScene(*painter, fb);
  DrawSampleScene(*painter, fb);
  EXPECT_EQ(ws::test::AllocationCount() - before, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SteadyState,
                         ::testing::Values(SizeCase{320, 240}, SizeCase{1280, 720}));

}  // namespace
}  // namespace ws::player
