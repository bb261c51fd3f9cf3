// file_stamp.h: what the file service remembers of a file's state when it read
// or wrote it, so that a later read or save can tell whether it changed.
#pragma once

#include <cstdint>
#include <optional>

#include "files/sha256.h"

struct stat;

namespace stowra::files {

struct FileTime {
  std::int64_t seconds = 0;  // since 1970-01-01T00:00:00Z
  std::uint32_t nanoseconds = 0;
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

// The size, identity, modification time and content digest of one file. The
// durable writer takes it as the expected state of the target and returns it
// for the file it wrote; handle entries keep it.
struct FileStamp {
  std::uint64_t size = 0;
  std::optional<FileTime> modified;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  Digest digest{};
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The modification time of a status record.
std::optional<FileTime> modified_time_of(const struct stat& status);

}  // namespace stowra::files
