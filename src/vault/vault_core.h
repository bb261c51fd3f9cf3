// vault_core.h: the vault's items and revocation records, shared by the AI key
// (VaultState) and the cloud broker (the cookie jar item).
//
// Item operations, all serialised by one operation lock:
//   read_vault_item    secret, or nullopt when absent or revoked
//   write_vault_item   create or replace; clears the item's revocation record
//   remove_vault_item  removed, or revoked when the store refused the deletion
//                      and a revocation record now stands for the item on disk
//   read_vault_status  the store's status; never fails
//   item_revocation_state  pending (record on disk), unprotected (memory only,
//                      or the records could not be loaded) or none
// Read, write and status first sweep: they retry the deletion of every revoked
// item and clear the records of those the store now deletes. After the
// operation lock is released, each listener is called (on the caller's thread,
// no vault lock held) with every item name whose record the operation cleared.
//
// Callers run these on blocking-pool threads: store calls may wait on D-Bus.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/secret_wipe.h"
#include "vault/credential_backend.h"
#include "vault/tombstones.h"
#include "vault/vault_error.h"
#include "vault/vault_status.h"

namespace stowra::vault {

enum class RemoveOutcome { removed, revoked };

// Told the name of each item whose revocation record was cleared.
using VaultItemListener = std::function<void(const std::string& item_name)>;

struct VaultConfig {
  std::string service;                             // the bundle identifier
  std::optional<std::filesystem::path> state_dir;  // data dir + "vault"; none when unresolved
  bool platform_store = true;                      // false: the memory back end
  // Tests only: the D-Bus address of a private bus (empty: the session bus).
  std::string secret_service_bus;
  // Tests only: builds the back end instead of the rules in credential_backend().
  std::function<std::shared_ptr<CredentialBackend>()> backend_factory;
};

class VaultCore {
 public:
  explicit VaultCore(VaultConfig config);
  VaultCore(const VaultCore&) = delete;
  VaultCore& operator=(const VaultCore&) = delete;

  Result<std::optional<SecretString>, VaultError> read_vault_item(std::string_view name);
  Result<Unit, VaultError> write_vault_item(std::string_view name, std::string_view secret);
  Result<RemoveOutcome, VaultError> remove_vault_item(std::string_view name);
  VaultStatus read_vault_status();
  ItemRevocation item_revocation_state(std::string_view name);

  // Listeners are added at setup, before any command runs, and never removed.
  void add_item_listener(VaultItemListener listener);

  // Built on first use, once: the Secret Service keyring when the platform
  // store is on and a Secret Service answers on the bus, else process memory.
  CredentialBackend& credential_backend();

  const std::string& service() const { return config_.service; }
  const std::optional<std::filesystem::path>& state_dir() const { return config_.state_dir; }

 private:
  using Cleared = std::vector<std::string>;

  // Loads the records once; the outcome (an error included) holds for the process.
  const std::optional<VaultError>& ensure_loaded();
  std::optional<VaultError> sweep(Cleared& cleared);
  // Ok(true) when a record was removed.
  Result<bool, VaultError> clear_revocation(const std::string& name);
  void notify(const Cleared& cleared);

  const VaultConfig config_;

  std::once_flag backend_once_;
  std::shared_ptr<CredentialBackend> backend_;

  std::mutex operation_lock_;

  // Revocation state; its lock nests inside the operation lock.
  std::once_flag load_once_;
  std::optional<VaultError> load_error_;
  std::mutex records_lock_;
  RevocationRecords records_;

  std::mutex listeners_lock_;
  std::vector<VaultItemListener> listeners_;
};

// The `vault` word of the capabilities record: the backend word of the
// status read now, or "none" when that read fails. Blocks; call it on the
// blocking pool.
std::string vault_capability_word(VaultCore& core);

}  // namespace stowra::vault
