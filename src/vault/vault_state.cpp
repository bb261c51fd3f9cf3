// vault_state.cpp: the session copies of the AI key.
#include "vault/vault_state.h"

namespace stowra::vault {

void SessionKeys::put(std::string_view provider, SessionKey key) {
  std::lock_guard guard(lock_);
  const auto it = keys_.find(provider);
  if (it == keys_.end()) {
    keys_.emplace(std::string(provider), std::move(key));
  } else {
    it->second = std::move(key);  // SecretString's move assignment wipes the old secret
  }
}

void SessionKeys::remove(std::string_view provider) {
  std::lock_guard guard(lock_);
  const auto it = keys_.find(provider);
  if (it != keys_.end()) keys_.erase(it);
}

std::optional<SessionKey> SessionKeys::copy(std::string_view provider) const {
  std::lock_guard guard(lock_);
  const auto it = keys_.find(provider);
  if (it == keys_.end()) return std::nullopt;
  return SessionKey{SecretString(it->second.secret.view()), it->second.updated_at};
}

}  // namespace stowra::vault
