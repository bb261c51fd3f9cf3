// The staging table: lifetime on the monotonic clock, eviction, single use.
#include <gtest/gtest.h>

#include <regex>

#include "common/entropy.h"
#include "security/secret_staging.h"

namespace stowra::security {
namespace {

using namespace std::chrono_literals;

// Drives the staging table with a clock that is moved by hand, so expiry is checked without
// waiting. A test passes fn() to a SecretStaging, stages secrets, may move now forward, and then
// takes them back by id. The function that fn() returns reads now through this, so the clock must
// stay in place for as long as the table uses it. Declaring the clock before the table gives that
// order.
struct FakeClock {
  std::chrono::nanoseconds now = 1000s;
  MonotonicClock fn() {
    return [this] { return now; };
  }
};

TEST(SecretStaging, EntriesLiveJustUnder120Seconds) {
  struct Case { const char* name; std::chrono::nanoseconds age; bool kept; };
  // The limit is exclusive: an age of 119.9 s is still served, exactly 120 s is not.
  const Case kCases[] = {
      {"119 s", 119s, true}, {"119.9 s", 119900ms, true}, {"120 s", 120s, false}, {"an hour", 3600s, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    SecretStaging staging(clock.fn());
    std::string id = staging.stage(SecretString(std::string("sk-or-v1-abcdefgh")), RememberKey::vault).value();
    clock.now += c.age;
    auto taken = staging.take(id);
    ASSERT_EQ(taken.has_value(), c.kept);
    if (c.kept) {
      EXPECT_EQ(taken->secret.view(), "sk-or-v1-abcdefgh");
      EXPECT_EQ(taken->remember, RememberKey::vault);
    }
  }
}

TEST(SecretStaging, ThirdStageEvictsTheOldestAndEachIdIsUsedOnce) {
  FakeClock clock;
  SecretStaging staging(clock.fn());
  std::string first = staging.stage(SecretString(std::string("sk-or-v1-first111")), RememberKey::session).value();
  std::string second = staging.stage(SecretString(std::string("sk-or-v1-second22")), RememberKey::session).value();
  std::string third = staging.stage(SecretString(std::string("sk-or-v1-third333")), RememberKey::vault).value();
  // Three were staged and two are left, so the table made room by dropping first, not by refusing
  // third.
  EXPECT_EQ(staging.size(), 2u);
  EXPECT_FALSE(staging.take(first).has_value());
  EXPECT_TRUE(staging.take(second).has_value());
  EXPECT_FALSE(staging.take(second).has_value());
  // An unknown id must be ignored. After it, discarding third empties the table, as second has
  // already been taken.
  staging.discard("not-an-id");
  staging.discard(third);
  EXPECT_EQ(staging.size(), 0u);
  // The fixed 4 and the [89ab] digit are the version and variant marks of a random UUID.
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
}

TEST(SecretStaging, AFailingEntropySourceStagesNothing) {
  FakeClock clock;
  SecretStaging staging(clock.fn());
  std::string kept = staging.stage(SecretString(std::string("sk-or-v1-kept1111")), RememberKey::session).value();
  {
    // The failed stage must neither add an entry nor push out the one staged before it, which is
    // still taken below.
    ScopedEntropySource failing([](std::span<std::uint8_t>) { return false; });
    EXPECT_FALSE(staging.stage(SecretString(std::string("sk-or-v1-lost1111")), RememberKey::vault));
  }
  EXPECT_EQ(staging.size(), 1u);
  EXPECT_TRUE(staging.take(kept).has_value());
}

}  // namespace
}  // namespace stowra::security
