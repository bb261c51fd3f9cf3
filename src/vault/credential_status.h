// credential_status.h: assembling a provider's CredentialStatus and sending
// the two status events.
#pragma once

#include <string_view>

#include "common/bridge.h"
#include "vault/vault_state.h"
#include "vault/vault_status.h"

namespace stowra::vault {

inline constexpr std::string_view kCredentialStatusEvent = "desktop:credential-status";
inline constexpr std::string_view kVaultStatusEvent = "desktop:vault-status";

// The vault status (with its sweep), the revocation state of the key item, then
// the session copy under `provider`, else the stored key. Never fails: store
// failures show in `vault` and as configured false. Blocks; blocking pool only.
CredentialStatus read_credential_status(VaultState& state, std::string_view provider);

// "desktop:credential-status" with the status, then "desktop:vault-status"
// with its `vault`, both to every web view. Failures are ignored; the second
// event is sent even when the first failed.
void emit_credential_events(EventEmitter& events, const CredentialStatus& status);

}  // namespace stowra::vault
