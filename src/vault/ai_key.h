// ai_key.h: the user's key for the AI model service. It lives either in the
// vault as the item "openrouter.api-key" (a StoredKey record) or as a session
// copy in VaultState; a session copy wins while it exists. The key never
// leaves the native side: callers get labels and statuses, the brokers get
// the key bytes (and wipe them).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secret_wipe.h"
#include "vault/vault_error.h"
#include "vault/vault_state.h"
#include "vault/vault_status.h"
#include "context/identity.h"

namespace stowra::vault {

inline constexpr std::string_view kOpenRouterProvider = "openrouter";
inline constexpr std::string_view kAiKeyItem = "openrouter.api-key";
// The AI service's fixed vendor prefix, shared with the page.
inline constexpr std::string_view kAiKeyPrefix = context::kAiKeyPrefix;
inline constexpr std::size_t kAiKeyMinBytes = 17;
inline constexpr std::size_t kAiKeyMaxBytes = 500;

// 17 to 500 bytes, the vendor prefix, then only A-Z a-z 0-9 "-" "_". Not trimmed.
bool is_ai_key_form(std::string_view key);
// The prefix, U+2026 and the key's last four characters; nullopt for a malformed key.
std::optional<std::string> ai_key_label(std::string_view key);

// The content of the item: {"v":1,"secret":...,"updated_at":...}.
struct StoredKey {
  SecretString secret;
  std::string updated_at;
};
// Compact JSON, in a buffer that wipes itself.
SecretString serialise_stored_key(std::string_view secret, std::string_view updated_at);
// A usable record (version 1, a key of the key form), or nullopt.
std::optional<StoredKey> parse_stored_key(std::string_view text);

// Why an AI key operation failed; vault_commands.h turns it into a CommandError.
enum class AiKeyErrorKind {
  provider_refused,    // provider id other than "openrouter"
  key_malformed,       // not of the key form
  vault_locked,        // remember asked, the store is locked
  vault_denied,        // remember asked, access to the store was denied
  vault_unavailable,   // remember asked, the store is unavailable or not persistent
  credential_missing,  // no session copy and no usable stored key
  store_failed,        // the vault operation failed with `store`
};
struct AiKeyError {
  AiKeyErrorKind kind;
  VaultError store = VaultError::of(VaultErrorKind::internal);  // meaningful for store_failed only
};

// Keeps the key in the vault (remember) or for this run only, and returns the
// provider's status read afterwards. A failed remember changes nothing: there
// is no fallback to a session copy. Without remember, an old stored key is
// removed first (a refused deletion leaves a revocation record).
Result<CredentialStatus, AiKeyError> set_ai_key(VaultState& state, std::string_view provider,
                                                std::string_view key, bool remember);
// The key to use: the session copy, else the stored key. The caller wipes it
// (SecretString does).
Result<SecretString, AiKeyError> read_ai_key(VaultState& state, std::string_view provider);
// The stored key when usable; nullopt for no item, a revoked item or an
// unusable record; the vault's error when the read fails.
Result<std::optional<StoredKey>, VaultError> read_stored_key(VaultState& state);

}  // namespace stowra::vault
