// keyring_session.h: a real gnome-keyring for tests, on a private D-Bus bus.
//
//   stowra::testing::KeyringSession keyring;          // bus + unlocked keyring
//   VaultConfig config{.service = ..., .secret_service_bus = keyring.bus_address()};
//   keyring.lock();  ...  keyring.unlock();           // the login collection
//   stowra::testing::KeyringSession bare(KeyringSession::Kind::bare_bus);  // no Secret Service
//
// Each session owns a temporary directory holding a private HOME (with its
// XDG data, config, cache and runtime folders), its own dbus-daemon (no
// service activation, so nothing else is ever started on it) and, for the
// keyring kind, `gnome-keyring-daemon --foreground --unlock --components=secrets`
// with a fixed test password on stdin. The daemons are children of the thread
// that built the session and die with it (PR_SET_PDEATHSIG) even if the test
// crashes; the destructor stops them and removes the directory. Nothing is
// exported into the test's own environment: code under test is given
// bus_address() explicitly.
//
// The item helpers talk to the Secret Service directly (plain transfer
// session) so tests can check what the keyring really holds, independently of
// the code under test.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stowra::testing {

class KeyringSession {
 public:
  enum class Kind { keyring, bare_bus };

  // Throws std::runtime_error when a daemon cannot be started or does not
  // come up within 10 seconds.
  explicit KeyringSession(Kind kind = Kind::keyring);
  ~KeyringSession();
  KeyringSession(const KeyringSession&) = delete;
  KeyringSession& operator=(const KeyringSession&) = delete;

  // The D-Bus address of the private bus ("unix:path=...").
  const std::string& bus_address() const { return bus_address_; }
  // The temporary directory; the private HOME is root()/"home".
  const std::filesystem::path& root() const { return root_; }

  // The default ("login") collection. lock() needs no prompt; unlock() uses
  // the daemon's master-password call with the session's password.
  void lock();
  void unlock();
  bool is_locked();

  // Items whose attributes are exactly `service` and `account`, locked or not.
  int item_count(std::string_view service, std::string_view account);
  // The secret of the one matching unlocked item; nullopt when there is none.
  std::optional<std::string> read_item(std::string_view service, std::string_view account);
  // Creates or replaces an item in the default collection (must be unlocked).
  void store_item(std::string_view service, std::string_view account, std::string_view secret);

 private:
  struct Bus;

  void cleanup();
  void start_bus();
  void start_keyring();
  void stop_child(pid_t& pid);
  std::string open_plain_session();
  std::string default_collection();

  std::filesystem::path root_;
  std::string bus_address_;
  pid_t bus_pid_ = -1;
  pid_t keyring_pid_ = -1;
  Bus* bus_ = nullptr;  // the helper's own connection (GDBusConnection)
};

}  // namespace stowra::testing
