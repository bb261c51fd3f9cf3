// body_blocks.h: collecting a request body whose length is not known ahead.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace stowra::platform {

// Collects bytes in fixed blocks and joins them once. Growing one string by
// doubling would copy a 75 MiB frame several times and briefly hold two large
// buffers; here every byte is copied once more at the end, and each block goes
// back to the system as soon as it has been joined. Blocks are mapped
// directly: the allocator would keep freed blocks of this size resident.
class BodyBlocks {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t{4} << 20;

  // Room for the next read; never empty.
  std::span<char> space();
  // The last read put `count` bytes at the start of space().
  void commit(std::size_t count);
  std::size_t size() const { return total_; }
  // The collected bytes as one string, exactly as long as they are.
  std::string join() &&;

 private:
  struct Unmap {
    void operator()(char* block) const;
  };
  using Block = std::unique_ptr<char, Unmap>;
  std::vector<Block> blocks_;
  std::size_t last_fill_ = kBlockBytes;  // bytes in the last block
  std::size_t total_ = 0;
};

}  // namespace stowra::platform
