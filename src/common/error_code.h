// error_code.h: the 43 error codes every command reports its failures with.
//
// Usage: a module maps its own error kinds to an ErrorCode in one table at its
// command edge; only error_code_text() crosses the bridge.
//   CommandError{ErrorCode::file_too_large}.with_detail("limitBytes", limit)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace stowra {

// The numbers are fixed: tag N is the N-th code of the list below.
enum class ErrorCode : std::uint8_t {
  unsupported = 0,
  incompatible_bridge = 1,
  invalid_request = 2,
  internal = 3,
  not_found = 4,
  permission_denied = 5,
  file_too_large = 6,
  file_changed = 7,
  file_locked = 8,
  disk_full = 9,
  write_failed = 10,
  replace_failed = 11,
  invalid_extension = 12,
  symlink_refused = 13,
  invalid_name = 14,
  file_password = 15,
  file_corrupt = 16,
  file_unsupported = 17,
  recovery_conflict = 18,
  recovery_corrupt = 19,
  recovery_unavailable = 20,
  recovery_locked = 21,
  vault_unavailable = 22,
  vault_locked = 23,
  vault_denied = 24,
  credential_missing = 25,
  credential_invalid = 26,
  network = 27,
  timeout = 28,
  aborted = 29,
  redirect_refused = 30,
  request_too_large = 31,
  response_too_large = 32,
  malformed_response = 33,
  route_not_allowed = 34,
  insecure_transport = 35,
  epoch_superseded = 36,
  unknown_actor = 37,
  actor_mismatch = 38,
  auth_pending_check_required = 39,
  session_busy = 40,
  ai_busy = 41,
  ai_limit = 42,
};

inline constexpr std::size_t kErrorCodeCount = 43;

// The snake_case text of a code, the only form that crosses the bridge.
std::string_view error_code_text(ErrorCode code);

// The code whose text is exactly `text` (case-sensitive), if any.
std::optional<ErrorCode> error_code_from_text(std::string_view text);

}  // namespace stowra
