// recovery_error.h: why a recovery store operation failed, and the one
// translation of that into the error the page sees.
#pragma once

#include <cstdint>
#include <optional>

#include "common/command_outcome.h"
#include "files/file_error.h"

namespace stowra::recovery {

enum class RecoveryErrorKind : std::uint8_t {
  unavailable = 0,  // no directory, it cannot be made private or opened, or the store broke
  locked = 1,       // another process holds "recovery.lock"
  conflict = 2,     // the expected revision is not the current one
  file = 3,         // a file operation or a check of the envelope or record failed
};

struct RecoveryError {
  RecoveryErrorKind kind = RecoveryErrorKind::unavailable;
  std::optional<std::uint64_t> current_revision;  // conflict: none when no valid copy exists
  files::FileErrorKind file = files::FileErrorKind::other;

  static RecoveryError unavailable() { return {RecoveryErrorKind::unavailable, std::nullopt}; }
  static RecoveryError locked() { return {RecoveryErrorKind::locked, std::nullopt}; }
  static RecoveryError conflict(std::optional<std::uint64_t> current) {
    return {RecoveryErrorKind::conflict, current};
  }
  static RecoveryError of_file(files::FileErrorKind kind) { return {RecoveryErrorKind::file, std::nullopt, kind}; }
  friend bool operator==(const RecoveryError&, const RecoveryError&) = default;
};

// No message is attached: the page words its notices itself. A conflict
// carries currentRevision (a number or null); file errors are translated
// by the file service's table.
CommandError recovery_error_code(const RecoveryError& error);

}  // namespace stowra::recovery
