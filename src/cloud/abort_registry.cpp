// abort_registry.cpp: the registry's three locked steps.
#include "cloud/abort_registry.h"

#include <thread>

#include "common/runtime.h"

namespace stowra::cloud {

AbortRegistration::~AbortRegistration() {
  if (registry_) registry_->remove(id_);
}

std::optional<AbortRegistration> AbortRegistry::register_request(std::string_view request_id) {
  std::lock_guard guard(lock_);
  auto [entry, inserted] = entries_.try_emplace(std::string(request_id));
  if (!inserted) return std::nullopt;
  return AbortRegistration(this, std::string(request_id), entry->second.get_token());
}

void AbortRegistry::cancel(std::string_view request_id) {
  std::lock_guard guard(lock_);
  if (auto entry = entries_.find(std::string(request_id)); entry != entries_.end()) entry->second.request_stop();
}

bool AbortRegistry::contains(std::string_view request_id) const {
  std::lock_guard guard(lock_);
  return entries_.contains(std::string(request_id));
}

void AbortRegistry::remove(const std::string& request_id) {
  std::stop_source released;
  {
    std::lock_guard guard(lock_);
    auto entry = entries_.find(request_id);
    if (entry == entries_.end()) return;
    released = std::move(entry->second);
    entries_.erase(entry);
  }
  // `released` goes out of scope here, after the lock: the signal is closed.
}

BlockingRunner detached_thread_runner() {
  return [](std::function<void()> job) { std::thread(std::move(job)).detach(); };
}

BlockingRunner runtime_pool_runner(Runtime& runtime) {
  Runtime* pool = &runtime;
  return [pool](std::function<void()> job) {
    pool->spawn_blocking([job = std::move(job)] {
      job();
      return Unit{};
    });
  };
}

}  // namespace stowra::cloud
