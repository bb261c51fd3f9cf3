// file_error.h: the causes of file failures, shared by the file commands, the
// files opened from outside and the recovery store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/command_outcome.h"

namespace stowra::files {

// One byte on purpose: the numbering is part of the contract with callers that
// store or compare kinds.
enum class FileErrorKind : std::uint8_t {
  not_found = 0,
  permission_denied = 1,
  read_only = 2,  // no write permission bit, or a read-only file system
  disk_full = 3,  // includes an exceeded quota
  too_large = 4,
  bad_record = 5,  // a malformed envelope or record
  changed = 6,     // differs from what was read, or vanished
  not_regular = 7,  // a symbolic link, directory, pipe or device
  unknown_ref = 8,  // also a ref of the wrong handle class
  busy = 9,
  replace_failed = 10,
  other = 11,
};
inline constexpr std::size_t kFileErrorKindCount = 12;

// Classifies an operating-system error number from a failed file operation.
FileErrorKind file_error_kind_of(int os_error);

// The fixed translation of a kind into the error the page sees. No message is
// attached; too_large carries no detail (callers that know the limit add
// limitBytes), read_only adds readOnly true.
CommandError file_error_code(FileErrorKind kind);

}  // namespace stowra::files
