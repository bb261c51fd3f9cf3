// vault_status.cpp: words and JSON writers of the status records.
#include "vault/vault_status.h"

namespace stowra::vault {
namespace {

Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

std::string_view backend_kind_word(BackendKind kind) {
  switch (kind) {
    case BackendKind::keychain: return "keychain";
    case BackendKind::credential_manager: return "credential-manager";
    case BackendKind::secret_service: return "secret-service";
    case BackendKind::memory: return "memory";
    case BackendKind::none: return "none";
  }
  return "none";
}

std::string_view backend_state_word(BackendState state) {
  switch (state) {
    case BackendState::available: return "available";
    case BackendState::locked: return "locked";
    case BackendState::unavailable: return "unavailable";
    case BackendState::denied: return "denied";
  }
  return "unavailable";
}

std::string_view credential_storage_word(CredentialStorage storage) {
  switch (storage) {
    case CredentialStorage::vault: return "vault";
    case CredentialStorage::session: return "session";
    case CredentialStorage::none: return "none";
  }
  return "none";
}

Json write_vault_status(const VaultStatus& status) {
  Json out = Json::object();
  out["backend"] = backend_kind_word(status.backend);
  out["state"] = backend_state_word(status.state);
  out["persistent"] = status.persistent;
  out["detail"] = optional_text(status.detail);
  return out;
}

Json write_credential_status(const CredentialStatus& status) {
  Json out = Json::object();
  out["provider"] = status.provider;
  out["configured"] = status.configured;
  out["storage"] = credential_storage_word(status.storage);
  out["label"] = optional_text(status.label);
  out["updatedAt"] = optional_text(status.updated_at);
  out["vault"] = write_vault_status(status.vault);
  write_stale_vault_record_field(out, status.stale_vault_record);
  return out;
}

void write_credential_field(Json& object, std::string_view key, const CredentialStatus& status) {
  object[std::string(key)] = write_credential_status(status);
}

void write_stale_vault_record_field(Json& object, ItemRevocation revocation) {
  if (revocation == ItemRevocation::pending) object["staleVaultRecord"] = "pending";
  if (revocation == ItemRevocation::unprotected) object["staleVaultRecord"] = "unprotected";
}

}  // namespace stowra::vault
