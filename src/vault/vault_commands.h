// vault_commands.h: the vault's command edge: vault_status, credential_status,
// credential_set, credential_remove, and the one translation of the vault's
// error kinds into CommandErrors (also used by the secret transfer and the AI
// broker when they call set_ai_key or read_ai_key).
#pragma once

#include <span>

#include "common/command.h"
#include "common/command_outcome.h"
#include "vault/ai_key.h"
#include "vault/vault_error.h"

namespace stowra::vault {

// unavailable -> vault_unavailable (with its message), locked -> vault_locked,
// denied -> vault_denied, invalid -> invalid_request, missing -> not_found,
// internal -> internal (with its message).
CommandError vault_error_to_command_error(const VaultError& error);
// The AI key's failures; a store failure goes through the table above.
CommandError ai_key_error_to_command_error(const AiKeyError& error);

// The four commands, for the command table.
std::span<const CommandEntry> vault_commands();

}  // namespace stowra::vault
