// memory_backend.cpp: the credential store that forgets everything at exit.
#include "vault/credential_backend.h"

namespace stowra::vault {

MemoryBackend::~MemoryBackend() {
  // SecretString wipes each secret; the map nodes go with it.
  items_.clear();
}

VaultStatus MemoryBackend::backend_status() {
  return VaultStatus{BackendKind::memory, BackendState::available, false, std::string(kDetail)};
}

Result<std::optional<SecretString>, VaultError> MemoryBackend::read_secret(std::string_view name) {
  std::lock_guard guard(lock_);
  const auto it = items_.find(name);
  if (it == items_.end()) return std::optional<SecretString>{};
  return std::optional<SecretString>{SecretString(it->second.view())};
}

Result<Unit, VaultError> MemoryBackend::write_secret(std::string_view name, std::string_view secret) {
  if (secret.size() > kMaxSecretBytes) return fail(VaultError::of(VaultErrorKind::invalid));
  SecretString copy{std::string(secret)};
  std::lock_guard guard(lock_);
  const auto it = items_.find(name);
  if (it == items_.end()) {
    items_.emplace(std::string(name), std::move(copy));
  } else {
    it->second = std::move(copy);  // the move assignment wipes the earlier secret
  }
  return Unit{};
}

Result<Unit, VaultError> MemoryBackend::delete_secret(std::string_view name) {
  std::lock_guard guard(lock_);
  const auto it = items_.find(name);
  if (it != items_.end()) items_.erase(it);
  return Unit{};
}

}  // namespace stowra::vault
