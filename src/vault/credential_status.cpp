// credential_status.cpp: the provider status and its events.
#include "vault/credential_status.h"

#include "vault/ai_key.h"

namespace stowra::vault {

CredentialStatus read_credential_status(VaultState& state, std::string_view provider) {
  CredentialStatus status;
  status.provider = std::string(provider);
  // Each step takes its own lock; none is held across another step.
  status.vault = state.core().read_vault_status();
  const ItemRevocation revocation = state.core().item_revocation_state(kAiKeyItem);

  if (auto copy = state.sessions().copy(provider)) {
    status.configured = true;
    status.storage = CredentialStorage::session;
    status.label = ai_key_label(copy->secret.view());
    status.updated_at = copy->updated_at;
    status.stale_vault_record = revocation;
    return status;
  }
  auto stored = read_stored_key(state);
  if (stored && *stored) {
    status.configured = true;
    status.storage = CredentialStorage::vault;
    status.label = ai_key_label((*stored)->secret.view());
    status.updated_at = (*stored)->updated_at;
    return status;
  }
  status.stale_vault_record = revocation;
  return status;
}

namespace {

// A payload that cannot be written or an emitter that fails costs only its
// own event.
void emit_quietly(EventEmitter& events, std::string_view event, const Json& payload) {
  try {
    if (auto text = write_compact(payload)) events.emit("*", event, std::move(*text));
  } catch (...) {
  }
}

}  // namespace

void emit_credential_events(EventEmitter& events, const CredentialStatus& status) {
  emit_quietly(events, kCredentialStatusEvent, write_credential_status(status));
  emit_quietly(events, kVaultStatusEvent, write_vault_status(status.vault));
}

}  // namespace stowra::vault
