// cloud_broker.h: the cloud broker, the managed state that owns the cloud
// session on the native side: its epoch, the cookie jar and its persistence
// in the credential store, the listeners told of every change, and the
// requests in flight. The page never sees a cookie.
//
//   auto broker = std::make_shared<CloudBroker>(config, http_client, vault.core_handle());
//   vault.core().add_item_listener(cloud_jar_listener(broker));
//   broker->add_session_listener([&](const CloudSessionState& s) { emit_cloud_session(events, s); });
//
// Locks, innermost last: the async persistence lock, then the jar lock. The
// jar lock is never held across a network wait, a blocking step, another
// lock or a listener call.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "cloud/abort_registry.h"
#include "cloud/http.h"
#include "cloud/session.h"
#include "common/command_outcome.h"
#include "common/json.h"
#include "common/result.h"
#include "common/bridge.h"
#include "vault/vault_core.h"

namespace stowra::cloud {

inline constexpr std::string_view kCloudSessionEvent = "desktop:cloud-session";

struct CloudBrokerConfig {
  std::string origin;                 // "https://" and the service's host
  std::string prefix = "/api/cloud";
  std::string user_agent;             // the shared client's; kept for reference
  std::chrono::milliseconds default_time_limit{30'000};
  std::uint64_t response_cap = 8'388'608;
  // The wall clock; tests pin it. Read once before admission and once before
  // absorption, and for every snapshot.
  std::function<WallTime()> clock = [] { return std::chrono::system_clock::now(); };
};

using SessionListener = std::function<void(const CloudSessionState&)>;

// A lock that waiting callers acquire in arrival order, and whose wait ends
// early when the caller's abort signal fires.
class FairLock {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (lock_) lock_->release();
    }

   private:
    friend class FairLock;
    explicit Guard(FairLock* lock) : lock_(lock) {}
    FairLock* lock_;
  };

  // nullopt when `abort` fired first.
  std::optional<Guard> acquire(const std::stop_token& abort = {});

 private:
  void release();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::list<std::uint64_t> queue_;  // tickets of the waiters, oldest first
  std::uint64_t next_ticket_ = 0;
};

class CloudBroker {
 public:
  CloudBroker(CloudBrokerConfig config, BrokerHttpClient transport, std::shared_ptr<vault::VaultCore> vault);
  CloudBroker(const CloudBroker&) = delete;
  CloudBroker& operator=(const CloudBroker&) = delete;

  const CloudBrokerConfig& config() const { return config_; }
  AbortRegistry& aborts() { return aborts_; }

  // Listeners are added at setup and called in registration order.
  void add_session_listener(SessionListener listener);
  void notify_session_listeners(const CloudSessionState& state);

  // A snapshot now, under the jar lock.
  CloudSessionState refresh_jar_expiry();

  // The body of cloud_request after decoding: the reply value
  // {status, body, retryAfterSeconds?, epoch, session}, or the error (an
  // abort is the error `aborted`). The request's body texts are wiped.
  Result<Json, CommandError> request(CloudTransportRequest& request, const BlockingRunner& run_blocking);

  // cloud_forget: drops the session and the stored jar; never fails.
  CloudSessionState forget(const BlockingRunner& run_blocking);

  // cloud_abort: fires the signal of a request in flight; an unknown id changes nothing.
  void abort(std::string_view request_id) { aborts_.cancel(request_id); }

  // The vault listener: a cleared revocation record of the jar item ends the
  // session's staleVaultRecord mark.
  void on_credential_item_changed(const std::string& item_name);

  // Carries out a persistence decided at `epoch`: nothing, a write or a
  // delete of the stored jar. Fails with epoch_superseded or internal.
  Result<Unit, ErrorCode> persist_session(PersistAction action, std::uint64_t epoch, const BlockingRunner& run_blocking);

  // For tests: the live session, copied under the jar lock.
  template <class F>
  decltype(auto) with_session(F&& fn) {
    std::lock_guard guard(jar_lock_);
    return std::forward<F>(fn)(session_);
  }

 private:
  enum class LoadState { idle, running, done };

  // Waits for (or runs) the one load of the stored jar. aborted, internal, or done.
  Result<Unit, ErrorCode> ensure_jar_loaded(const std::stop_token& abort, const BlockingRunner& run_blocking);
  void install_loaded_jar(std::optional<SecretString> bytes, vault::ItemRevocation revocation);
  Result<vault::ItemRevocation, ErrorCode> delete_stored_jar(const BlockingRunner& run_blocking);

  const CloudBrokerConfig config_;
  const BrokerHttpClient transport_;
  const std::shared_ptr<vault::VaultCore> vault_;

  std::mutex jar_lock_;
  BrokerSession session_;

  std::mutex listeners_lock_;
  std::vector<SessionListener> listeners_;

  FairLock authority_lock_;
  FairLock persist_lock_;

  std::mutex load_lock_;
  std::condition_variable load_changed_;
  LoadState load_state_ = LoadState::idle;

  AbortRegistry aborts_;
};

// The vault item listener setup registers for the broker; it holds the broker weakly.
vault::VaultItemListener cloud_jar_listener(const std::shared_ptr<CloudBroker>& broker);

// Emits "desktop:cloud-session" with the record to every web view; a failed
// emission is dropped.
void emit_cloud_session(EventEmitter& events, const CloudSessionState& state);

// Retry-After as a number of seconds, capped at 3,600; nullopt when unusable.
std::optional<std::uint32_t> read_retry_after(const std::string* header_value);

// The checks of a request before anything is registered or sent: the
// matched rule and the body bytes to send, or the refusal.
struct CheckedRequest {
  const RouteRule* rule = nullptr;
  std::optional<SecretString> body;  // compact, members in byte order; may hold a password
  std::chrono::milliseconds time_limit{30'000};
};
Result<CheckedRequest, ErrorCode> check_cloud_request(const CloudTransportRequest& request,
                                                      std::chrono::milliseconds default_time_limit);

}  // namespace stowra::cloud
