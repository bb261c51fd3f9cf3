// quarantine.h: damaged slots moved aside as "damaged-" copies, and the order
// in which those copies are kept, pruned and offered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "files/file_error.h"

namespace stowra::recovery {

inline constexpr std::size_t kKeptDamagedCopies = 3;

// "damaged-" + the Unix time in milliseconds as 16 digits + "-" + the slot
// index + ("-" + k for the k-th name taken in the same millisecond) + ".qvxr".
std::string damaged_copy_name(std::uint64_t unix_ms, std::size_t slot, std::uint64_t k);

// Where a damaged copy stands in time: its stamp, then the counter that
// tells copies of one millisecond apart.
struct DamagedStamp {
  std::uint64_t unix_ms = 0;
  std::uint64_t sequence = 0;  // k, 0 for a name without a counter
  std::size_t slot = 0;
};
// None for a name that is not of the form above.
std::optional<DamagedStamp> parse_damaged_copy_name(std::string_view name);

// The damaged copies of `dir` (names that are valid UTF-8, begin with
// "damaged-" and end with ".qvxr"), newest first. Ordered by time stamp and
// counter, not by name: "…-0-1.qvxr" sorts before "…-0.qvxr" by bytes
// although it was made later, and a counter of 10 sorts before 2. Names that
// do not carry a stamp count as the oldest.
std::vector<std::filesystem::path> damaged_copies_newest_first(const std::filesystem::path& dir);

// Renames slot `slot` of `dir` to a free "damaged-" name for `unix_ms`, keeps
// the newest three damaged copies (deletion errors are ignored) and flushes
// the directory. A failed rename is its file error; nothing else changed.
Result<std::filesystem::path, files::FileErrorKind> quarantine_recovery_slot(const std::filesystem::path& dir,
                                                                             std::size_t slot,
                                                                             std::uint64_t unix_ms);

// Milliseconds since the Unix epoch on the wall clock; 0 before the epoch.
std::uint64_t wall_clock_unix_ms();

}  // namespace stowra::recovery
