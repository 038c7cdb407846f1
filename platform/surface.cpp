/*
 * Holds one pixel buffer that is reused while its size stays the same, and asks the system for its
 * pages ahead of the first drawing. Reserve returns true whenever the old contents cannot be built
 * on, so its result has to reach whoever paints.
 */
#include "platform/surface.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#else
#include <cstdlib>
#endif

namespace ws::platform {

void PreparePages(void* memory, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  madvise(memory, bytes, MADV_POPULATE_WRITE);  // older kernels refuse: first touch it is
#else
  (void)memory;
  (void)bytes;
#endif
}

void ReadyPages(void* memory, size_t bytes) {
  PreparePages(memory, bytes);
  constexpr size_t kPage = 4096;
  auto* bytes_at = static_cast<volatile unsigned char*>(memory);
  // Volatile keeps the compiler from dropping a store that changes nothing; 10000 bytes give
  // writes at 0, 4096 and 8192.
  for (size_t at = 0; at < bytes; at += kPage) bytes_at[at] = bytes_at[at];
}

Surface::~Surface() {
  Free();
}

void Surface::Free() {
  if (!memory_) return;
#if defined(__linux__)
  munmap(memory_, bytes_);
#else
  std::free(memory_);
#endif
  memory_ = nullptr;
  bytes_ = 0;
  frame_ = {};
}

bool Surface::Reserve(const gfx::IntRect& area) {
  const int width = area.Width(), height = area.Height();
  if (width <= 0 || height <= 0) {
    // An empty area releases the buffer, and the answer is true each time.
    Free();
    return true;
  }
  if (memory_ && width == frame_.width && height == frame_.height) {
    if (frame_.x0 == area.x0 && frame_.y0 == area.y0) return false;
    frame_.x0 = area.x0;  // what it holds was drawn for another part of the view
    frame_.y0 = area.y0;
    return true;
  }
  // Should the allocation below throw, the surface is left empty, not pointing at released memory.
  Free();  // one buffer at a time
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
#if defined(__linux__)
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  madvise(memory, bytes, MADV_HUGEPAGE);
#endif
  PreparePages(memory, bytes);
#else
  void* memory = std::malloc(bytes);
  if (!memory) throw std::bad_alloc();
#endif
  memory_ = memory;
  bytes_ = bytes;
  frame_ = {static_cast<uint32_t*>(memory), width, height, width, area.x0, area.y0};
  return true;
}

}  // namespace ws::platform
