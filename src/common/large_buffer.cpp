// large_buffer.cpp: the huge-page request for large buffers.
#include "common/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace stowra {

namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
constexpr std::size_t kLargeBuffer = std::size_t{8} << 20;
}  // namespace

void advise_large_buffer(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  if (data == nullptr || size < kLargeBuffer) return;
  // Only the whole huge pages inside the buffer; the request is a hint, and
  // a refusal changes nothing.
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t start = (first + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (first + size) & ~(kHugePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace stowra
