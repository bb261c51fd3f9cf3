// abort_registry.h: the requests in flight of one broker, each with the abort
// signal that `ai_abort` or `cloud_abort` sets, and the race of a blocking
// job against such a signal.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

namespace stowra {
class Runtime;
}

namespace stowra::cloud {

class AbortRegistry;

// Held by a request for its whole life; releasing it removes the id from the
// registry, so the same id can be registered again.
class AbortRegistration {
 public:
  AbortRegistration(AbortRegistration&& other) noexcept
      : registry_(std::exchange(other.registry_, nullptr)), id_(std::move(other.id_)), signal_(std::move(other.signal_)) {}
  AbortRegistration& operator=(AbortRegistration&&) = delete;
  AbortRegistration(const AbortRegistration&) = delete;
  ~AbortRegistration();

  const std::string& request_id() const { return id_; }
  // The receiving side of the abort signal; hand a copy to the transport.
  std::stop_token signal() const { return signal_; }

 private:
  friend class AbortRegistry;
  AbortRegistration(AbortRegistry* registry, std::string id, std::stop_token signal)
      : registry_(registry), id_(std::move(id)), signal_(std::move(signal)) {}
  AbortRegistry* registry_;
  std::string id_;
  std::stop_token signal_;
};

// Ids are compared byte for byte: one UUID in upper and in lower case are two
// ids. Each operation holds the lock for one lookup, insert or removal.
class AbortRegistry {
 public:
  AbortRegistry() = default;
  AbortRegistry(const AbortRegistry&) = delete;
  AbortRegistry& operator=(const AbortRegistry&) = delete;

  // nullopt when the id is already in flight ("duplicate").
  std::optional<AbortRegistration> register_request(std::string_view request_id);
  // Sets the signal of a registered id; an unknown id changes nothing.
  void cancel(std::string_view request_id);
  bool contains(std::string_view request_id) const;

 private:
  friend class AbortRegistration;
  void remove(const std::string& request_id);

  mutable std::mutex lock_;
  std::unordered_map<std::string, std::stop_source> entries_;
};

// Runs a closure on the blocking pool. Setup passes the runtime's pool; the
// default starts a detached thread per job.
using BlockingRunner = std::function<void(std::function<void()>)>;
BlockingRunner detached_thread_runner();
// Jobs go to the runtime's blocking pool; dropping the handle lets a job that
// lost its race run to its end.
BlockingRunner runtime_pool_runner(Runtime& runtime);

// How a raced blocking job ended when it gave no value.
enum class RaceEnd {
  aborted,  // the signal turned true first; the job's late result is discarded
  lost,     // the job threw or the pool dropped it
};

// Runs `job` on `run` and waits for whichever comes first: its result or the
// abort signal. A job cannot be interrupted: after an abort it runs to its end
// and its result is destroyed where it finished (a SecretString wipes itself).
template <typename T>
std::variant<T, RaceEnd> run_blocking_against_abort(const BlockingRunner& run, const std::stop_token& abort,
                                                    std::function<T()> job) {
  struct Shared {
    std::mutex lock;
    std::condition_variable done;
    std::optional<T> value;
    bool finished = false;
    bool abandoned = false;
  };
  // Marks the job lost when the pool drops it without running it to the end.
  struct Completion {
    std::shared_ptr<Shared> shared;
    ~Completion() {
      {
        std::lock_guard guard(shared->lock);
        if (shared->finished) return;
        shared->finished = true;
      }
      shared->done.notify_all();
    }
  };
  auto shared = std::make_shared<Shared>();
  // Built in place: a temporary Completion would mark the job finished.
  std::shared_ptr<Completion> completion(new Completion{shared});
  run([completion = std::move(completion), job = std::move(job)]() mutable {
    std::optional<T> result;
    try {
      result.emplace(job());
    } catch (...) {
    }
    auto& s = *completion->shared;
    {
      std::lock_guard guard(s.lock);
      s.finished = true;
      if (!s.abandoned && result) s.value = std::move(result);
    }
    s.done.notify_all();
  });

  std::stop_callback wake(abort, [&] {
    std::lock_guard guard(shared->lock);
    shared->done.notify_all();
  });
  std::unique_lock lock(shared->lock);
  shared->done.wait(lock, [&] { return shared->finished || abort.stop_requested(); });
  if (!shared->finished) {
    shared->abandoned = true;
    return RaceEnd::aborted;
  }
  if (!shared->value) return RaceEnd::lost;
  return std::move(*shared->value);
}

}  // namespace stowra::cloud
