// For tests that check a path allocates nothing: a program linked with ws_test_allocation_count
// sends every allocation through counting operators.
#pragma once

namespace ws::test {

// Allocations made by operator new since the program started.
long AllocationCount();

}  // namespace ws::test
