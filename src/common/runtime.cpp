// runtime.cpp: the worker and blocking pools behind Runtime.
#include "common/runtime.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>

namespace stowra {
namespace runtime_detail {

// Shared by the Runtime and every thread it started, so that a thread never
// outlives the state it uses, whatever order teardown happens in.
class Pools : public std::enable_shared_from_this<Pools> {
 public:
  explicit Pools(RuntimeOptions o) : options(o) {
    if (options.workers == 0) options.workers = std::max(1u, std::thread::hardware_concurrency());
    if (options.max_blocking_threads == 0) options.max_blocking_threads = 1;
  }

  void start() {
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < options.workers; ++i) start_worker_locked();
  }

  // Worker pool ------------------------------------------------------------
  void spawn(std::function<void()> task) {
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(task));
    work_cv.notify_one();
  }

  void enter_blocked() {
    if (current_pools() != this || blocked_depth()++ > 0) return;
    std::lock_guard lock(mutex);
    ++blocked_workers;
    // Keep `workers` threads free to serve the queue while this one waits.
    if (worker_count - blocked_workers < options.workers) start_worker_locked();
  }

  void leave_blocked() {
    if (current_pools() != this || --blocked_depth() > 0) return;
    std::lock_guard lock(mutex);
    --blocked_workers;
    // One thread too many now; an idle one retires.
    work_cv.notify_all();
  }

  // Blocking pool ----------------------------------------------------------
  void submit_blocking(std::function<void()> job) {
    std::lock_guard lock(mutex);
    jobs.push_back(std::move(job));
    // Grow only while queued jobs outnumber the threads waiting for one; at
    // the cap the job waits in the queue.
    if (jobs.size() > idle_blocking && blocking_count < options.max_blocking_threads) {
      ++blocking_count;
      blocking_peak = std::max(blocking_peak, blocking_count);
      std::thread([self = shared_from_this()] { self->blocking_loop(); }).detach();
    }
    job_cv.notify_one();
  }

  void shutdown() {
    std::unique_lock lock(mutex);
    stopping = true;
    work_cv.notify_all();
    job_cv.notify_all();
    done_cv.wait(lock, [&] { return worker_count == 0 && blocking_count == 0; });
  }

  RuntimeOptions options;
  mutable std::mutex mutex;
  std::condition_variable work_cv, job_cv, done_cv;
  std::deque<std::function<void()>> tasks, jobs;
  std::size_t worker_count = 0, blocked_workers = 0;
  std::size_t blocking_count = 0, idle_blocking = 0, blocking_peak = 0;
  bool stopping = false;

 private:
  static Pools*& current_pools() {
    thread_local Pools* current = nullptr;
    return current;
  }
  // Nested waits of one worker count once.
  static int& blocked_depth() {
    thread_local int depth = 0;
    return depth;
  }

  void start_worker_locked() {
    ++worker_count;
    std::thread([self = shared_from_this()] { self->worker_loop(); }).detach();
  }

  void worker_loop() {
    current_pools() = this;
    std::unique_lock lock(mutex);
    for (;;) {
      work_cv.wait(lock, [&] { return stopping || !tasks.empty() || surplus_worker(); });
      if (tasks.empty() && (stopping || surplus_worker())) break;
      auto task = std::move(tasks.front());
      tasks.pop_front();
      lock.unlock();
      run_guarded(task);
      task = nullptr;  // release captures outside the lock
      lock.lock();
    }
    --worker_count;
    done_cv.notify_all();
  }

  bool surplus_worker() const { return worker_count - blocked_workers > options.workers; }

  void blocking_loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      ++idle_blocking;
      bool got = job_cv.wait_for(lock, options.blocking_keep_alive,
                                 [&] { return stopping || !jobs.empty(); });
      --idle_blocking;
      if (jobs.empty() && (stopping || !got)) break;
      if (jobs.empty()) continue;
      auto job = std::move(jobs.front());
      jobs.pop_front();
      lock.unlock();
      run_guarded(job);
      job = nullptr;
      lock.lock();
    }
    --blocking_count;
    done_cv.notify_all();
  }

  // A task that throws must not take its thread (and the process) down; the
  // command's responder answers for it when the task's state is dropped.
  static void run_guarded(std::function<void()>& fn) {
    try {
      fn();
    } catch (...) {
    }
  }
};

}  // namespace runtime_detail

Runtime::Runtime(RuntimeOptions options) : pools_(std::make_shared<runtime_detail::Pools>(options)) {
  pools_->start();
}

Runtime::~Runtime() { pools_->shutdown(); }

void Runtime::submit_task(std::function<void()> task) { pools_->spawn(std::move(task)); }
void Runtime::submit_blocking(std::function<void()> job) { pools_->submit_blocking(std::move(job)); }
void Runtime::enter_blocked() { pools_->enter_blocked(); }
void Runtime::leave_blocked() { pools_->leave_blocked(); }

std::size_t Runtime::worker_threads() const {
  std::lock_guard lock(pools_->mutex);
  return pools_->worker_count;
}
std::size_t Runtime::blocking_threads() const {
  std::lock_guard lock(pools_->mutex);
  return pools_->blocking_count;
}
std::size_t Runtime::blocking_peak_threads() const {
  std::lock_guard lock(pools_->mutex);
  return pools_->blocking_peak;
}
std::size_t Runtime::blocking_queued() const {
  std::lock_guard lock(pools_->mutex);
  return pools_->jobs.size();
}

Runtime& shared_runtime() {
  // Lives until the process ends: detached command tasks may still run at exit.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

std::optional<std::stop_token> StopRegistry::insert(const std::string& id) {
  std::lock_guard lock(lock_);
  auto [it, inserted] = running_.try_emplace(id);
  if (!inserted) return std::nullopt;
  return it->second.get_token();
}

bool StopRegistry::request_stop(std::string_view id) {
  std::lock_guard lock(lock_);
  auto it = running_.find(std::string(id));
  if (it == running_.end()) return false;
  it->second.request_stop();
  return true;
}

void StopRegistry::erase(std::string_view id) {
  std::lock_guard lock(lock_);
  running_.erase(std::string(id));
}

bool StopRegistry::contains(std::string_view id) const {
  std::lock_guard lock(lock_);
  return running_.count(std::string(id)) != 0;
}

}  // namespace stowra
