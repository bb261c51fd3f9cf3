// Tests of the abort registry and of racing a blocking job against an abort.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "cloud/abort_registry.h"
#include "common/secret_wipe.h"

namespace stowra::cloud {
namespace {

using namespace std::chrono_literals;
constexpr const char* kId = "123e4567-e89b-42d3-a456-426614174000";

TEST(AbortRegistry, AnIdIsInFlightOnceUntilItsRegistrationEnds) {
  AbortRegistry registry;
  {
    auto first = registry.register_request(kId);
    ASSERT_TRUE(first);
    EXPECT_FALSE(registry.register_request(kId));
    // Ids are compared byte for byte.
    EXPECT_TRUE(registry.register_request("123E4567-E89B-42D3-A456-426614174000"));
    EXPECT_TRUE(registry.contains(kId));
  }
  EXPECT_FALSE(registry.contains(kId));
  EXPECT_TRUE(registry.register_request(kId));
}

TEST(AbortRegistry, CancelSetsOnlyTheNamedSignalAndKeepsTheEntry) {
  AbortRegistry registry;
  AbortRegistry other;
  auto a = registry.register_request(kId);
  auto b = registry.register_request("b");
  auto same_id_elsewhere = other.register_request(kId);
  registry.cancel("unknown");
  registry.cancel(kId);
  EXPECT_TRUE(a->signal().stop_requested());
  EXPECT_FALSE(b->signal().stop_requested());
  EXPECT_FALSE(same_id_elsewhere->signal().stop_requested());
  // A cancelled id stays registered until its request ends.
  EXPECT_FALSE(registry.register_request(kId));
}

TEST(AbortRegistry, AMovedRegistrationRemovesItsEntryOnce) {
  AbortRegistry registry;
  auto a = registry.register_request(kId);
  std::optional<AbortRegistration> moved(std::move(*a));
  a.reset();
  EXPECT_TRUE(registry.contains(kId));
  moved.reset();
  EXPECT_FALSE(registry.contains(kId));
}

TEST(RaceAgainstAbort, TheJobsResultWinsWhenNoAbortComes) {
  std::stop_source source;
  auto result = run_blocking_against_abort<int>(detached_thread_runner(), source.get_token(), [] { return 7; });
  ASSERT_EQ(result.index(), 0u);
  EXPECT_EQ(std::get<0>(result), 7);
}

TEST(RaceAgainstAbort, AnAbortAnswersAtOnceWhileTheJobRunsOnAndItsValueIsDiscarded) {
  struct Job {
    std::promise<void> release;
    std::promise<void> finished;
  };
  auto job = std::make_shared<Job>();
  auto released = job->release.get_future().share();
  auto finished = job->finished.get_future();
  std::stop_source source;
  std::thread aborter([&] {
    std::this_thread::sleep_for(20ms);
    source.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  auto result = run_blocking_against_abort<SecretString>(detached_thread_runner(), source.get_token(), [job, released] {
    released.wait();
    job->finished.set_value();
    return SecretString(std::string("sk-or-v1-late"));
  });
  aborter.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  ASSERT_EQ(result.index(), 1u);
  EXPECT_EQ(std::get<1>(result), RaceEnd::aborted);
  // The job was still running when the abort answered; it ends on its own.
  EXPECT_EQ(finished.wait_for(0ms), std::future_status::timeout);
  job->release.set_value();
  EXPECT_EQ(finished.wait_for(5s), std::future_status::ready);
}

TEST(RaceAgainstAbort, AThrowingOrDroppedJobIsLost) {
  auto thrown = run_blocking_against_abort<int>(detached_thread_runner(), {}, []() -> int { throw std::runtime_error("x"); });
  ASSERT_EQ(thrown.index(), 1u);
  EXPECT_EQ(std::get<1>(thrown), RaceEnd::lost);

  BlockingRunner dropping = [](std::function<void()>) {};
  auto dropped = run_blocking_against_abort<int>(dropping, {}, [] { return 1; });
  ASSERT_EQ(dropped.index(), 1u);
  EXPECT_EQ(std::get<1>(dropped), RaceEnd::lost);
}

}  // namespace
}  // namespace stowra::cloud
