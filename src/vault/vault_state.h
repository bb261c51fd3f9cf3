// vault_state.h: the vault's managed state, one for the life of the process.
//
//   VaultState state(std::make_shared<VaultCore>(VaultConfig{...}));
//   state.core()                  the shared VaultCore (vault_core.h); the cloud
//                                 broker keeps a second handle (core_handle())
//   state.sessions()              the AI key copies kept for this run only
//
// The AI key on top of it lives in ai_key.h (set_ai_key, read_ai_key,
// read_stored_key), the status records in credential_status.h. The session
// lock is never held together with the core's operation lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/secret_wipe.h"
#include "vault/vault_core.h"

namespace stowra::vault {

struct SessionKey {
  SecretString secret;     // wiped when the copy is replaced, removed or released
  std::string updated_at;  // time text of the moment it was set
};

// At most one copy per provider id; each call holds the lock for one lookup,
// insert or removal only.
class SessionKeys {
 public:
  // Replaces (and wipes) an earlier copy.
  void put(std::string_view provider, SessionKey key);
  // No copy is not an error.
  void remove(std::string_view provider);
  // A copy of the provider's session key, or nullopt.
  std::optional<SessionKey> copy(std::string_view provider) const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, SessionKey, std::less<>> keys_;
};

class VaultState {
 public:
  explicit VaultState(std::shared_ptr<VaultCore> core) : core_(std::move(core)) {}
  VaultState(const VaultState&) = delete;
  VaultState& operator=(const VaultState&) = delete;

  VaultCore& core() const { return *core_; }
  const std::shared_ptr<VaultCore>& core_handle() const { return core_; }
  SessionKeys& sessions() { return sessions_; }

 private:
  std::shared_ptr<VaultCore> core_;
  SessionKeys sessions_;
};

// The `vault` word of platform_capabilities (see vault_core.h).
inline std::string vault_capability_word(VaultState& state) { return vault_capability_word(state.core()); }

}  // namespace stowra::vault
