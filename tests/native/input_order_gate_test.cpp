// The input-order gate: keys and button events reach the page in the order the user made them, whichever
// of the web view's two queues the page is slow to take from, and a page that acknowledges nothing holds
// the input no longer than the bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input_order_gate.h"

using namespace stowra::platform;
using namespace std::chrono_literals;

namespace {

using Gate = InputOrderGate<std::string>;
constexpr auto kBound = 2s;
constexpr auto kHung = 15s;

// A window whose web view takes every key ("k…") and button event ("b…") it is given, as the shell counts them.
struct Window {
  std::vector<std::string> delivered;
  Gate::Clock::time_point now{};
  Gate gate{kBound, kHung, [this](std::string& event) {
              delivered.push_back(event);
              if (event[0] == 'k') gate.sent(InputKind::key);
              if (event[0] == 'b') gate.sent(InputKind::button);
            }};

  void user(std::initializer_list<std::string> events) {
    for (const auto& e : events) gate.offer(e[0] == 'k' ? InputKind::key : e[0] == 'b' ? InputKind::button : InputKind::other, e, now);
  }
  void page_takes(InputKind kind, int count = 1) {
    for (int i = 0; i < count; ++i) gate.taken(kind, now);
  }
  void later(Gate::Clock::duration d) {
    now += d;
    gate.expire(now);
  }
};

using Events = std::vector<std::string>;

TEST(InputOrderGate, APressWaitsForTheKeysBeforeItAndEverythingAfterItWaitsBehindIt) {
  Window w;
  w.user({"k6 down", "k6 up", "k0 down", "k0 up", "b press", "motion", "b release", "ka down"});
  EXPECT_EQ(w.delivered, (Events{"k6 down", "k6 up", "k0 down", "k0 up"}));
  EXPECT_EQ(w.gate.queued(), 4u);
  ASSERT_TRUE(w.gate.deadline().has_value());
  w.page_takes(InputKind::key, 3);
  EXPECT_EQ(w.delivered.size(), 4u);
  // The last key taken: the press goes, and the motion and release behind it; the key after the press
  // now waits for the page to take the press and the release.
  w.page_takes(InputKind::key);
  EXPECT_EQ(w.delivered, (Events{"k6 down", "k6 up", "k0 down", "k0 up", "b press", "motion", "b release"}));
  w.page_takes(InputKind::button, 2);
  EXPECT_EQ(w.delivered.back(), "ka down");
  EXPECT_EQ(w.gate.queued(), 0u);
  EXPECT_FALSE(w.gate.deadline().has_value());
}

TEST(InputOrderGate, KeysAfterAClickWaitForThePageToTakeTheClick) {
  Window w;
  w.user({"motion", "b press", "b release", "k1 down", "k1 up"});
  EXPECT_EQ(w.delivered, (Events{"motion", "b press", "b release"}));
  w.page_takes(InputKind::button);
  EXPECT_EQ(w.delivered.size(), 3u);
  w.page_takes(InputKind::button);
  EXPECT_EQ(w.delivered, (Events{"motion", "b press", "b release", "k1 down", "k1 up"}));
  // Events of one kind never wait for each other: the web view keeps their order itself.
  w.user({"k2 down", "k2 up"});
  EXPECT_EQ(w.delivered.size(), 7u);
}

TEST(InputOrderGate, EachHeldEventIsHeldOnceAndTheQueueKeepsItsOrderAcrossHolds) {
  Window w;
  w.user({"k1 down", "b press", "k2 down", "b release", "scroll"});
  EXPECT_EQ(w.delivered, (Events{"k1 down"}));
  w.page_takes(InputKind::key);
  EXPECT_EQ(w.delivered, (Events{"k1 down", "b press"}));
  w.page_takes(InputKind::button);
  EXPECT_EQ(w.delivered, (Events{"k1 down", "b press", "k2 down"}));
  w.page_takes(InputKind::key);
  EXPECT_EQ(w.delivered, (Events{"k1 down", "b press", "k2 down", "b release", "scroll"}));
  EXPECT_EQ(w.gate.unacknowledged_keys(), 0u);
  EXPECT_EQ(w.gate.unacknowledged_buttons(), 1u);
}

TEST(InputOrderGate, ABusyPageKeepsItsOrderUntilTheHungBoundAndEachAcknowledgementStartsItAgain) {
  Window w;
  w.user({"k1 down", "k1 up", "k2 down", "b press", "b release"});
  // Eleven seconds busy on a loaded core, answering nothing, then it takes one key.
  w.later(11s);
  w.page_takes(InputKind::key);
  w.later(14s);
  EXPECT_EQ(w.delivered.size(), 3u);
  EXPECT_EQ(w.gate.deadline(), w.now - 14s + kHung);
  w.later(1s);
  // Given up: the press and what followed it go, and nothing the page owed is waited for any more.
  EXPECT_EQ(w.delivered, (Events{"k1 down", "k1 up", "k2 down", "b press", "b release"}));
  EXPECT_EQ(w.gate.unacknowledged_keys(), 0u);
  EXPECT_FALSE(w.gate.deadline().has_value());
}

TEST(InputOrderGate, APageThatGoesOnAnsweringForABoundWithNothingTakenOwesNothing) {
  Window w;
  w.user({"k1 down", "k1 up", "b press"});
  w.page_takes(InputKind::key);
  const auto base = w.now;
  // Asked before the last acknowledgement: says nothing. Answering for less than a bound: the key up may
  // still be on its way.
  w.later(100ms);
  w.gate.page_answered(base - 1ms, w.now);
  w.gate.page_answered(base, w.now);
  const auto first = w.now;
  w.later(1900ms);
  w.gate.page_answered(w.now - 1ms, w.now);
  EXPECT_EQ(w.gate.deadline(), base + kHung);
  EXPECT_EQ(w.delivered.back(), "k1 up");
  // A question asked a bound after the first answer, answered with nothing taken: the key up is not coming.
  w.later(200ms);
  w.gate.page_answered(first + kBound, w.now);
  EXPECT_EQ(w.delivered.back(), "b press");

  // An acknowledgement meanwhile: the page is still working through what it owes, and answers begin again.
  w.user({"b release", "k2 down"});
  const auto second = w.now;
  w.gate.page_answered(second, second + 10ms);
  w.later(1s);
  w.page_takes(InputKind::button);
  w.later(2s);
  w.gate.page_answered(second + 2500ms, w.now);
  EXPECT_EQ(w.delivered.back(), "b release");
  EXPECT_EQ(w.gate.deadline(), second + 1s + kHung);
}

TEST(InputOrderGate, StrayAcknowledgementsAndANewDocumentReleaseNothingEarly) {
  Window w;
  // A script's key events are acknowledged but were never counted: they do not let a later press pass early.
  w.page_takes(InputKind::key, 3);
  w.user({"k1 down", "b press"});
  EXPECT_EQ(w.delivered, (Events{"k1 down"}));
  // The document is replaced: its keys are not waited for.
  w.gate.forget_sent(w.now);
  EXPECT_EQ(w.delivered, (Events{"k1 down", "b press"}));
}

TEST(InputOrderGate, ADeliveryThatRunsANestedLoopKeepsTheOrder) {
  std::vector<std::string> delivered;
  Gate::Clock::time_point now{};
  Gate* gate_ptr = nullptr;
  Gate gate(kBound, kHung, [&](std::string& event) {
    delivered.push_back(event);
    if (event[0] == 'k') gate_ptr->sent(InputKind::key);
    // The press opens something with a loop of its own, in which the page takes the key before and the
    // user moves on.
    if (event == "b press") {
      gate_ptr->taken(InputKind::key, now);
      gate_ptr->offer(InputKind::other, "motion in the loop", now);
    }
  });
  gate_ptr = &gate;
  gate.offer(InputKind::key, "k1 down", now);
  gate.offer(InputKind::button, "b press", now);
  gate.offer(InputKind::other, "motion", now);
  gate.taken(InputKind::key, now);
  EXPECT_EQ(delivered, (Events{"k1 down", "b press", "motion", "motion in the loop"}));
}

}  // namespace
