// libFuzzer entry point of the hack args harness (harness.h).
#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ws::fuzz::HackArgs(data, size);
}
