// body_blocks.cpp: block-wise collection of request bodies.
#include "platform/body_blocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace stowra::platform {
namespace {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + size)
// with huge pages: fresh large buffers then take a few dozen page faults
// instead of tens of thousands. Only a hint; memory stays valid either way.
void advise_huge_pages(void* data, std::size_t size) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

void BodyBlocks::Unmap::operator()(char* block) const { munmap(block, kBlockBytes); }

std::span<char> BodyBlocks::space() {
  if (last_fill_ == kBlockBytes) {
    void* block = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    blocks_.emplace_back(static_cast<char*>(block));
    advise_huge_pages(block, kBlockBytes);
    last_fill_ = 0;
  }
  return {blocks_.back().get() + last_fill_, kBlockBytes - last_fill_};
}

void BodyBlocks::commit(std::size_t count) {
  last_fill_ += count;
  total_ += count;
}

std::string BodyBlocks::join() && {
  std::string body;
  body.reserve(total_);
  advise_huge_pages(body.data(), total_);
  for (auto& block : blocks_) {
    body.append(block.get(), std::min(kBlockBytes, total_ - body.size()));
    block.reset();
  }
  blocks_.clear();
  return body;
}

}  // namespace stowra::platform
