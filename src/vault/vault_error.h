// vault_error.h: why a vault operation failed, as the lower layers report it.
// The command edge turns these into error codes in one table (vault_commands.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace stowra::vault {

// In this order; only `unavailable` and `internal` carry a message.
enum class VaultErrorKind { unavailable, locked, denied, invalid, missing, internal };
inline constexpr std::size_t kVaultErrorKindCount = 6;

struct VaultError {
  VaultErrorKind kind;
  std::string message;  // empty for the kinds without a message

  static VaultError unavailable(std::string message) { return {VaultErrorKind::unavailable, std::move(message)}; }
  static VaultError internal(std::string message) { return {VaultErrorKind::internal, std::move(message)}; }
  static VaultError of(VaultErrorKind kind) { return {kind, {}}; }

  friend bool operator==(const VaultError&, const VaultError&) = default;
};

// The first n Unicode scalar values of a UTF-8 text (all of it when shorter).
// Bytes that do not start a sequence count with the sequence before them.
std::string take_chars(std::string_view text, std::size_t n);

}  // namespace stowra::vault
