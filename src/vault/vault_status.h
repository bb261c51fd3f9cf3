// vault_status.h: the two records that tell the page what the vault holds
// without ever carrying a secret, and their compact JSON forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace stowra::vault {

// The shared vocabulary of the `backend` word; this build produces
// secret_service (the Secret Service keyring) and memory.
enum class BackendKind { keychain, credential_manager, secret_service, memory, none };
enum class BackendState { available, locked, unavailable, denied };

struct VaultStatus {
  BackendKind backend = BackendKind::none;
  BackendState state = BackendState::unavailable;
  bool persistent = false;
  std::optional<std::string> detail;  // the reason after a failure; null when none

  friend bool operator==(const VaultStatus&, const VaultStatus&) = default;
};

// The revocation state of one item: a record on disk, in memory only (or the
// records could not be loaded), or no record.
enum class ItemRevocation { pending, unprotected, none };

enum class CredentialStorage { vault, session, none };

struct CredentialStatus {
  std::string provider;
  bool configured = false;
  CredentialStorage storage = CredentialStorage::none;
  std::optional<std::string> label;       // vendor prefix, U+2026, last four characters
  std::optional<std::string> updated_at;  // written as `updatedAt`
  VaultStatus vault;
  ItemRevocation stale_vault_record = ItemRevocation::none;  // `staleVaultRecord`, left out for none

  friend bool operator==(const CredentialStatus&, const CredentialStatus&) = default;
};

std::string_view backend_kind_word(BackendKind kind);
std::string_view backend_state_word(BackendState state);
std::string_view credential_storage_word(CredentialStorage storage);

// Members in the record's fixed order; `detail`, `label` and `updatedAt` are
// written as null when absent, `staleVaultRecord` is left out.
Json write_vault_status(const VaultStatus& status);
Json write_credential_status(const CredentialStatus& status);
// Adds `key` with the status to an object being built ("value" in command
// outcomes, "credential" in the secret transfer replies).
void write_credential_field(Json& object, std::string_view key, const CredentialStatus& status);
// Adds `staleVaultRecord` for pending and unprotected; nothing for none.
void write_stale_vault_record_field(Json& object, ItemRevocation revocation);

}  // namespace stowra::vault
