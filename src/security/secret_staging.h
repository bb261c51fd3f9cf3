// secret_staging.h: AI keys taken out of a protected file and held natively
// until the page has restored the workspace (commit) or backed out (abort).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/secret_wipe.h"

namespace stowra::security {

enum class RememberKey { session, vault, discard };

// Seconds on a clock that does not run while the machine sleeps, so a
// suspended laptop does not expire a stage the user never had time to use.
using MonotonicClock = std::function<std::chrono::nanoseconds()>;
std::chrono::nanoseconds monotonic_now();

inline constexpr std::chrono::seconds kStageLifetime{120};
inline constexpr std::size_t kMaxStages = 2;

struct StagedKey {
  SecretString secret;
  RememberKey remember = RememberKey::session;
};

class SecretStaging {
 public:
  explicit SecretStaging(MonotonicClock clock = monotonic_now) : clock_(std::move(clock)) {}

  // Purges expired entries, evicts the oldest until one is left, then appends
  // the key under a fresh stage id, which it returns. None when the entropy
  // source failed: nothing is appended then (the purge and eviction stand).
  std::optional<std::string> stage(SecretString secret, RememberKey remember);
  // Removes and returns the entry; nullopt when unknown, used, evicted or expired.
  std::optional<StagedKey> take(std::string_view stage_id);
  // Removes (and wipes) every entry with this id; an unknown id is fine.
  void discard(std::string_view stage_id);
  std::size_t size();

 private:
  struct Entry {
    std::string stage_id;
    SecretString secret;
    std::chrono::nanoseconds staged_at;
    RememberKey remember;
  };
  void purge_expired_stages();  // lock held

  MonotonicClock clock_;
  std::mutex lock_;
  std::vector<Entry> entries_;  // oldest first
};

}  // namespace stowra::security
