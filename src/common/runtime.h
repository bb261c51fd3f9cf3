// runtime.h: the async runtime of the commands: a worker pool with one thread
// per processor for command tasks, and a lazily growing blocking pool (at most
// 512 threads, further work waits in its queue) for file, recovery, keychain
// and cipher work. Cancellation of network work goes through std::stop_source
// kept per request id in a StopRegistry.
//
// Usage (inside a command, prefer Context::blocking, which does exactly this):
//   auto handle = runtime.spawn_blocking([&] { return store.commit(body); });
//   Result<Revision, JoinError> r = handle.join();   // a throwing closure -> JoinError
// A task that waits on something slow (a network transfer) wraps the wait in
//   runtime.block_in_place([&] { transfer(); });
// so that another worker takes its place meanwhile and short commands such
// as an abort are never starved behind long ones.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "common/result.h"

namespace stowra {

inline constexpr std::size_t kMaxBlockingThreads = 512;

struct RuntimeOptions {
  std::size_t workers = 0;  // 0: one per online processor
  std::size_t max_blocking_threads = kMaxBlockingThreads;
  // An idle blocking thread ends after this long without work.
  std::chrono::milliseconds blocking_keep_alive{10'000};
};

// The closure on the blocking pool threw, or never ran because the runtime shut down.
struct JoinError {
  std::string message;
};

namespace runtime_detail {
class Pools;
}

template <class R>
class BlockingHandle;

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();  // lets queued work finish, then joins every thread
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs a detached task on the worker pool. Nobody waits for it. The
  // closure may be move-only.
  template <class F>
  void spawn(F task) {
    auto shared = std::make_shared<F>(std::move(task));
    submit_task([shared] { (*shared)(); });
  }

  // Runs `fn` (which may be move-only) on the blocking pool. Dropping the
  // handle lets it run to its end.
  template <class F>
  auto spawn_blocking(F fn) -> BlockingHandle<std::invoke_result_t<F&>>;

  // Runs `fn` on the calling thread; when that is a worker, another worker
  // serves the task queue until `fn` returns.
  template <class F>
  decltype(auto) block_in_place(F&& fn);

  // Figures for tests and benchmarks.
  std::size_t worker_threads() const;
  std::size_t blocking_threads() const;
  std::size_t blocking_peak_threads() const;
  std::size_t blocking_queued() const;

 private:
  void submit_task(std::function<void()> task);
  void submit_blocking(std::function<void()> job);
  void enter_blocked();
  void leave_blocked();

  std::shared_ptr<runtime_detail::Pools> pools_;
};

// The process's one runtime, created on first use and never destroyed.
Runtime& shared_runtime();

template <class R>
class BlockingHandle {
 public:
  BlockingHandle(Runtime& rt, std::future<R> f) : runtime_(&rt), future_(std::move(f)) {}

  // Waits for the closure's result.
  Result<R, JoinError> join() {
    runtime_->block_in_place([&] { future_.wait(); });
    try {
      return future_.get();
    } catch (const std::exception& e) {
      return fail(JoinError{e.what()});
    } catch (...) {
      return fail(JoinError{"blocking closure failed"});
    }
  }

 private:
  Runtime* runtime_;
  std::future<R> future_;
};

template <class F>
auto Runtime::spawn_blocking(F fn) -> BlockingHandle<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  static_assert(!std::is_void_v<R>, "return a value (Unit for none) from a blocking closure");
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  // Shared so that the queue's std::function stays copyable for move-only closures.
  auto closure = std::make_shared<F>(std::move(fn));
  submit_blocking([promise, closure]() {
    try {
      promise->set_value((*closure)());
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return BlockingHandle<R>(*this, std::move(future));
}

template <class F>
decltype(auto) Runtime::block_in_place(F&& fn) {
  struct Scope {
    Runtime& rt;
    explicit Scope(Runtime& r) : rt(r) { rt.enter_blocked(); }
    ~Scope() { rt.leave_blocked(); }
  } scope(*this);
  return std::forward<F>(fn)();
}

// Cancellation by request id: one stop_source per running request.
class StopRegistry {
 public:
  // A token for `id`, or nullopt when a request with that id is already running.
  std::optional<std::stop_token> insert(const std::string& id);
  // Asks the request `id` to stop; false when none runs under that id.
  bool request_stop(std::string_view id);
  void erase(std::string_view id);
  bool contains(std::string_view id) const;

 private:
  mutable std::mutex lock_;
  std::unordered_map<std::string, std::stop_source> running_;
};

}  // namespace stowra
