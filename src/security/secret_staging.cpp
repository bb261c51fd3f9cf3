// secret_staging.cpp: the two-entry staging table. Every entry that leaves the
// table is wiped by SecretString, whatever the reason it leaves.
#include "security/secret_staging.h"

#include <ctime>

#include "common/entropy.h"

namespace stowra::security {

// Holds secrets in memory for a short time, each under a random id that stage gives out and take
// redeems once. The public methods all lock the same mutex, and the purge relies on its caller
// holding it. Expiry has no timer: old entries go only when stage, take or discard runs the purge.
std::chrono::nanoseconds monotonic_now() {
  timespec ts{};
  // CLOCK_MONOTONIC stops during suspend on Linux, like the uptime clock.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

void SecretStaging::purge_expired_stages() {
  const auto now = clock_();
  std::erase_if(entries_, [&](const Entry& e) {
    // The cast drops fractions: an age of 119.9 s counts as 119 and stays, while 120 s goes.
    return std::chrono::duration_cast<std::chrono::seconds>(now - e.staged_at) >= kStageLifetime;
  });
}

std::optional<std::string> SecretStaging::stage(SecretString secret, RememberKey remember) {
  std::lock_guard guard(lock_);
  purge_expired_stages();
  while (entries_.size() >= kMaxStages) entries_.erase(entries_.begin());
  auto id = random_uuid();
  if (!id) return std::nullopt;
  entries_.push_back(Entry{*id, std::move(secret), clock_(), remember});
  return id;
}

std::optional<StagedKey> SecretStaging::take(std::string_view stage_id) {
  std::lock_guard guard(lock_);
  purge_expired_stages();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->stage_id == stage_id) {
      // The secret is moved out first, since erase destroys the entry and invalidates the
      // iterator.
      StagedKey taken{std::move(it->secret), it->remember};
      entries_.erase(it);
      return taken;
    }
  }
  return std::nullopt;
}

void SecretStaging::discard(std::string_view stage_id) {
  std::lock_guard guard(lock_);
  std::erase_if(entries_, [&](const Entry& e) { return e.stage_id == stage_id; });
  purge_expired_stages();
}

std::size_t SecretStaging::size() {
  std::lock_guard guard(lock_);
  return entries_.size();
}

}  // namespace stowra::security
