// Steady state: once a painter has drawn a frame, drawing the same frame again allocates
// nothing. Every allocation of this program passes through the counting operators below.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "player/raster/bench.h"

// The replacement pairs malloc with free on purpose; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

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
  const long before_first = g_allocations.load();
  for (int i = 0; i < 3; ++i) DrawSampleScene(*painter, fb);
  EXPECT_GT(g_allocations.load(), before_first);  // the counter does see the painter
  const long before = g_allocations.load();
  DrawSampleScene(*painter, fb);
  DrawSampleScene(*painter, fb);
  EXPECT_EQ(g_allocations.load() - before, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SteadyState,
                         ::testing::Values(SizeCase{320, 240}, SizeCase{1280, 720}));

}  // namespace
}  // namespace ws::player
