// credential_backend.h: the credential store the vault keeps its items in, and
// its two implementations: the Secret Service keyring (gnome-keyring through
// libsecret) and process memory. Item names are the Secret Service `account`
// attribute; the vault's service name is the `service` attribute.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secret_wipe.h"
#include "vault/vault_error.h"
#include "vault/vault_status.h"

namespace stowra::vault {

// Secrets above this size are refused with `invalid` by both back ends.
inline constexpr std::size_t kMaxSecretBytes = 16384;

// Thread-safe; the vault serialises its own calls, other callers may not.
class CredentialBackend {
 public:
  virtual ~CredentialBackend() = default;
  virtual VaultStatus backend_status() = 0;
  // The secret, or nullopt when no such item exists.
  virtual Result<std::optional<SecretString>, VaultError> read_secret(std::string_view name) = 0;
  // Creates or replaces the item.
  virtual Result<Unit, VaultError> write_secret(std::string_view name, std::string_view secret) = 0;
  // Removing an item that does not exist succeeds.
  virtual Result<Unit, VaultError> delete_secret(std::string_view name) = 0;
};

// Items in process memory only: available, not persistent. Secrets are wiped
// when replaced, removed, or when the back end goes away.
class MemoryBackend final : public CredentialBackend {
 public:
  static constexpr std::string_view kDetail = "platform store disabled";

  ~MemoryBackend() override;
  VaultStatus backend_status() override;
  Result<std::optional<SecretString>, VaultError> read_secret(std::string_view name) override;
  Result<Unit, VaultError> write_secret(std::string_view name, std::string_view secret) override;
  Result<Unit, VaultError> delete_secret(std::string_view name) override;

 private:
  std::mutex lock_;
  std::map<std::string, SecretString, std::less<>> items_;
};

// Where the keyring back end finds the Secret Service. An empty bus address
// means the user's session bus; tests give the address of a private bus.
struct SecretServiceConfig {
  std::string service;      // the `service` attribute: the bundle identifier
  std::string bus_address;  // a D-Bus address, or empty for the session bus
};

// The Secret Service back end. It never prompts: an item or collection that is
// locked reports `locked`. Its health (the reported state and detail) is
// sticky: only the outcome of a keyring call changes it.
std::shared_ptr<CredentialBackend> make_secret_service_backend(SecretServiceConfig config);

// Whether a Secret Service owns, or can be started for, its bus name on the
// given bus (empty: the session bus). False when the bus cannot be reached.
bool secret_service_answers(const std::string& bus_address);

}  // namespace stowra::vault
