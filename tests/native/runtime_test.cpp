// The worker and blocking pools and cancellation by request id.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "common/runtime.h"

namespace stowra {
namespace {

using namespace std::chrono_literals;

// Polls a condition for a bounded time; the pools start threads asynchronously.
template <class F>
bool eventually(F cond, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return cond();
}

class Gate {
 public:
  void wait() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return open_; });
  }
  void open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

TEST(Runtime, MoreThan512BlockingCallsQueueInsteadOfSpawningThreads) {
  Runtime rt;  // the real cap
  constexpr int kCalls = 600;
  Gate gate;
  std::atomic<int> running{0}, done{0};
  std::vector<BlockingHandle<int>> handles;
  for (int i = 0; i < kCalls; ++i) {
    handles.push_back(rt.spawn_blocking([&, i] {
      ++running;
      gate.wait();
      ++done;
      return i;
    }));
  }
  ASSERT_TRUE(eventually([&] { return running.load() == 512; }));
  std::this_thread::sleep_for(50ms);  // give a wrongly growing pool the chance to show it
  EXPECT_EQ(running.load(), 512);
  EXPECT_EQ(rt.blocking_threads(), 512u);
  EXPECT_EQ(rt.blocking_queued(), static_cast<std::size_t>(kCalls - 512));
  gate.open();
  for (int i = 0; i < kCalls; ++i) {
    auto r = handles[i].join();
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, i);
  }
  EXPECT_EQ(done.load(), kCalls);
  EXPECT_EQ(rt.blocking_peak_threads(), 512u);
}

TEST(Runtime, BlockingPoolGrowsLazilyAndIdleThreadsEnd) {
  Runtime rt(RuntimeOptions{.workers = 1, .max_blocking_threads = 8, .blocking_keep_alive = 50ms});
  EXPECT_EQ(rt.blocking_threads(), 0u);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(rt.spawn_blocking([] { return 1; }).join());
  EXPECT_LE(rt.blocking_peak_threads(), 3u);
  EXPECT_TRUE(eventually([&] { return rt.blocking_threads() == 0; }));
}

TEST(Runtime, AThrowingClosureIsAJoinFailure) {
  Runtime rt(RuntimeOptions{.workers = 1, .max_blocking_threads = 2});
  auto r = rt.spawn_blocking([]() -> int { throw std::runtime_error("boom"); }).join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "boom");
  EXPECT_TRUE(rt.spawn_blocking([] { return 2; }).join());  // the pool still serves
}

TEST(Runtime, ADroppedHandleLetsTheClosureRunToItsEnd) {
  Runtime rt(RuntimeOptions{.workers = 1, .max_blocking_threads = 2});
  std::atomic<bool> finished{false};
  {
    auto h = rt.spawn_blocking([&] {
      std::this_thread::sleep_for(20ms);
      finished = true;
      return 0;
    });
  }
  EXPECT_TRUE(eventually([&] { return finished.load(); }));
}

TEST(Runtime, OneWorkerPerProcessorByDefault) {
  Runtime rt;
  EXPECT_EQ(rt.worker_threads(), std::max(1u, std::thread::hardware_concurrency()));
}

TEST(Runtime, AWaitingTaskDoesNotStarveTheOthers) {
  // One worker: a task waiting on a blocking closure must not keep a second
  // task (an abort, say) from running, or the wait would never end.
  Runtime rt(RuntimeOptions{.workers = 1, .max_blocking_threads = 4});
  Gate release;
  std::latch both_done(2);
  rt.spawn([&] {
    auto r = rt.spawn_blocking([&] {
      release.wait();
      return 1;
    }).join();
    EXPECT_TRUE(r);
    both_done.count_down();
  });
  rt.spawn([&] {
    release.open();
    both_done.count_down();
  });
  both_done.wait();
  EXPECT_TRUE(eventually([&] { return rt.worker_threads() == 1; }));
}

TEST(Runtime, MoveOnlyClosuresRunOnBothPools) {
  Runtime rt(RuntimeOptions{.workers = 1, .max_blocking_threads = 2});
  auto owned = std::make_unique<int>(41);
  auto r = rt.spawn_blocking([p = std::move(owned)] { return *p + 1; }).join();
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 42);
  std::latch ran(1);
  rt.spawn([p = std::make_unique<int>(1), &ran] { ran.count_down(); });
  ran.wait();
}

TEST(Runtime, ManyTasksAllRun) {
  Runtime rt(RuntimeOptions{.workers = 2, .max_blocking_threads = 4});
  std::latch all(200);
  for (int i = 0; i < 200; ++i) rt.spawn([&] { all.count_down(); });
  all.wait();
}

TEST(StopRegistry, OneStopSourcePerRequestId) {
  StopRegistry reg;
  auto token = reg.insert("a");
  ASSERT_TRUE(token);
  EXPECT_FALSE(reg.insert("a"));  // already running
  EXPECT_FALSE(token->stop_requested());
  EXPECT_FALSE(reg.request_stop("b"));
  EXPECT_TRUE(reg.request_stop("a"));
  EXPECT_TRUE(token->stop_requested());
  reg.erase("a");
  EXPECT_FALSE(reg.contains("a"));
  auto again = reg.insert("a");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->stop_requested());
}

}  // namespace
}  // namespace stowra
