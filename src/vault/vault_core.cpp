// vault_core.cpp: item operations, the sweep and the revocation records.
#include "vault/vault_core.h"

#include "vault/time_text.h"

namespace stowra::vault {

VaultCore::VaultCore(VaultConfig config) : config_(std::move(config)) {}

CredentialBackend& VaultCore::credential_backend() {
  std::call_once(backend_once_, [this] {
    if (config_.backend_factory) {
      backend_ = config_.backend_factory();
    } else if (config_.platform_store && secret_service_answers(config_.secret_service_bus)) {
      backend_ = make_secret_service_backend({config_.service, config_.secret_service_bus});
    } else {
      backend_ = std::make_shared<MemoryBackend>();
    }
  });
  return *backend_;
}

void VaultCore::add_item_listener(VaultItemListener listener) {
  std::lock_guard guard(listeners_lock_);
  listeners_.push_back(std::move(listener));
}

const std::optional<VaultError>& VaultCore::ensure_loaded() {
  std::call_once(load_once_, [this] {
    auto loaded = load_tombstones(config_.state_dir);
    std::lock_guard guard(records_lock_);
    if (loaded) {
      records_ = std::move(*loaded);
    } else {
      load_error_ = loaded.error();
    }
  });
  return load_error_;
}

std::optional<VaultError> VaultCore::sweep(Cleared& cleared) {
  if (const auto& error = ensure_loaded()) return error;
  std::vector<std::string> names;
  {
    std::lock_guard guard(records_lock_);
    for (const auto& entry : records_) names.push_back(entry.first);
  }
  for (const auto& name : names) {
    if (!credential_backend().delete_secret(name)) continue;
    auto removed = clear_revocation(name);
    if (removed && *removed) cleared.push_back(name);
  }
  return std::nullopt;
}

Result<bool, VaultError> VaultCore::clear_revocation(const std::string& name) {
  if (const auto& error = ensure_loaded()) return fail(*error);
  std::lock_guard guard(records_lock_);
  const auto it = records_.find(name);
  if (it == records_.end()) return false;
  const RevocationRecord removed = it->second;
  records_.erase(it);
  bool any_on_disk = removed.on_disk;
  for (const auto& entry : records_) any_on_disk = any_on_disk || entry.second.on_disk;
  if (any_on_disk) {
    auto written = write_tombstones(config_.state_dir, records_);
    if (!written) {
      records_.emplace(name, removed);
      return fail(written.error());
    }
  }
  return true;
}

void VaultCore::notify(const Cleared& cleared) {
  if (cleared.empty()) return;
  std::vector<VaultItemListener> listeners;
  {
    std::lock_guard guard(listeners_lock_);
    listeners = listeners_;
  }
  for (const auto& name : cleared)
    for (const auto& listener : listeners) listener(name);
}

Result<std::optional<SecretString>, VaultError> VaultCore::read_vault_item(std::string_view name) {
  Cleared cleared;
  auto result = [&]() -> Result<std::optional<SecretString>, VaultError> {
    std::lock_guard guard(operation_lock_);
    if (auto error = sweep(cleared)) return fail(std::move(*error));
    {
      std::lock_guard records(records_lock_);
      if (records_.find(std::string(name)) != records_.end()) return std::optional<SecretString>{};
    }
    return credential_backend().read_secret(name);
  }();
  notify(cleared);
  return result;
}

Result<Unit, VaultError> VaultCore::write_vault_item(std::string_view name, std::string_view secret) {
  Cleared cleared;
  auto result = [&]() -> Result<Unit, VaultError> {
    std::lock_guard guard(operation_lock_);
    if (auto error = sweep(cleared)) return fail(std::move(*error));
    auto written = credential_backend().write_secret(name, secret);
    if (!written) return written;
    const std::string item(name);
    auto removed = clear_revocation(item);
    if (!removed) {
      // The old record still says "revoked"; the new secret must not outlive it.
      (void)credential_backend().delete_secret(name);
      return fail(removed.error());
    }
    if (*removed) cleared.push_back(item);
    return Unit{};
  }();
  notify(cleared);
  return result;
}

Result<RemoveOutcome, VaultError> VaultCore::remove_vault_item(std::string_view name) {
  Cleared cleared;
  auto result = [&]() -> Result<RemoveOutcome, VaultError> {
    std::lock_guard guard(operation_lock_);
    if (const auto& error = ensure_loaded()) {
      (void)credential_backend().delete_secret(name);
      return fail(*error);
    }
    const std::string item(name);
    auto deleted = credential_backend().delete_secret(name);
    if (deleted) {
      auto removed = clear_revocation(item);
      if (removed && *removed) cleared.push_back(item);
      return RemoveOutcome::removed;
    }
    std::lock_guard records(records_lock_);
    records_.insert_or_assign(item, RevocationRecord{now_time_text(), false});
    if (!write_tombstones(config_.state_dir, records_)) return fail(deleted.error());
    for (auto& entry : records_) entry.second.on_disk = true;
    return RemoveOutcome::revoked;
  }();
  notify(cleared);
  return result;
}

VaultStatus VaultCore::read_vault_status() {
  Cleared cleared;
  VaultStatus status = [&] {
    std::lock_guard guard(operation_lock_);
    const auto error = sweep(cleared);
    VaultStatus current = credential_backend().backend_status();
    if (error) {
      current.state = BackendState::unavailable;
      current.detail =
          error->kind == VaultErrorKind::unavailable ? error->message : "vault revocation state is unavailable";
    }
    return current;
  }();
  notify(cleared);
  return status;
}

ItemRevocation VaultCore::item_revocation_state(std::string_view name) {
  std::lock_guard guard(operation_lock_);
  if (ensure_loaded()) return ItemRevocation::unprotected;
  std::lock_guard records(records_lock_);
  const auto it = records_.find(std::string(name));
  if (it == records_.end()) return ItemRevocation::none;
  return it->second.on_disk ? ItemRevocation::pending : ItemRevocation::unprotected;
}

std::string vault_capability_word(VaultCore& core) {
  try {
    return std::string(backend_kind_word(core.read_vault_status().backend));
  } catch (...) {
    return "none";
  }
}

}  // namespace stowra::vault
