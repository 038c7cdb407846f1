// The Linux platforms' loop clock: milliseconds of the monotonic clock, which no setting of the
// wall clock moves.
#pragma once

#include <cstdint>

namespace ws::platform {

uint64_t MonotonicMs();

}  // namespace ws::platform
