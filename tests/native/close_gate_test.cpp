// The close gate's states and answers, host_respond_close with its
// continuations, and the request id when the entropy source fails.
#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <string>

#include "common/command.h"
#include "common/entropy.h"
#include "host/close_commands.h"
#include "host/close_gate.h"
#include "support/bridge_doubles.h"

namespace stowra::host {
namespace {

using Kind = CloseVerdict::Kind;

// Ids "id-1", "id-2", … so a new request is visible as a new id.
CloseGate::IdSource counting_ids() {
  return [n = 0]() mutable { return "id-" + std::to_string(++n); };
}

TEST(CloseGate, StateTable) {
  struct Step {
    const char* what;
    enum { request, respond, attach, release } op;
    CloseReason reason = CloseReason::window;
    std::string id = {};
    CloseDecision decision = CloseDecision::cancel;
    Kind verdict = Kind::proceed;
    std::string asked_id = {};
    CloseReason asked_reason = CloseReason::window;
    std::optional<ErrorCode> error = std::nullopt;
  };
  using enum CloseReason;
  using D = CloseDecision;
  const std::vector<std::vector<Step>> scripts = {
      {
          {"detached: a close passes", Step::request, window, {}, D::cancel, Kind::proceed},
          {"detached: a quit passes", Step::request, quit, {}, D::cancel, Kind::proceed},
          {"detached: nothing to answer", Step::respond, window, "id-1", D::save, {}, {}, window,
           ErrorCode::invalid_request},
          {"attach", Step::attach},
          {"first close asks", Step::request, window, {}, D::cancel, Kind::ask, "id-1", window},
          {"a quit while asking keeps id and first reason", Step::request, quit, {}, D::cancel, Kind::ask, "id-1",
           window},
          {"another id is refused", Step::respond, window, "id-9", D::save, {}, {}, window,
           ErrorCode::invalid_request},
          {"cancel", Step::respond, window, "id-1", D::cancel},
          {"the answered id is refused", Step::respond, window, "id-1", D::discard, {}, {}, window,
           ErrorCode::invalid_request},
          {"next request has a new id", Step::request, quit, {}, D::cancel, Kind::ask, "id-2", quit},
          {"discard approves", Step::respond, quit, "id-2", D::discard},
          {"approved: closes pass", Step::request, window, {}, D::cancel, Kind::proceed},
      },
      {
          {"attach", Step::attach},
          {"update asks", Step::request, update, {}, D::cancel, Kind::ask, "id-1", update},
          {"save approves the update", Step::respond, update, "id-1", D::save},
          {"held silently", Step::request, window, {}, D::cancel, Kind::hold},
          {"answers are busy", Step::respond, window, "id-1", D::save, {}, {}, window, ErrorCode::session_busy},
          {"released", Step::release},
          {"asks again", Step::request, window, {}, D::cancel, Kind::ask, "id-2", window},
      },
      {
          // A page that reloads attaches again; the gate stays attached and
          // the pending request is sent to the new page with its own id.
          {"attach", Step::attach},
          {"close asks", Step::request, window, {}, D::cancel, Kind::ask, "id-1", window},
          {"the reloaded page attaches", Step::attach},
          {"still asks, with the same id", Step::request, quit, {}, D::cancel, Kind::ask, "id-1", window},
          {"the new page answers it", Step::respond, window, "id-1", D::discard},
          {"approved: closes pass", Step::request, window, {}, D::cancel, Kind::proceed},
      },
  };
  for (const auto& script : scripts) {
    CloseGate gate(counting_ids());
    for (const auto& step : script) {
      SCOPED_TRACE(step.what);
      switch (step.op) {
        case Step::attach: gate.mark_page_attached(); break;
        case Step::release: gate.release_update(); break;
        case Step::request: {
          auto verdict = gate.request_close(step.reason);
          EXPECT_EQ(verdict.kind, step.verdict);
          if (step.verdict == Kind::ask) {
            ASSERT_TRUE(verdict.pending);
            EXPECT_EQ(*verdict.pending, (PendingClose{step.asked_id, step.asked_reason}));
          } else {
            EXPECT_FALSE(verdict.pending);
          }
          break;
        }
        case Step::respond: {
          auto answer = gate.respond({step.id, step.decision});
          if (step.error) {
            ASSERT_FALSE(answer);
            EXPECT_EQ(answer.error(), *step.error);
          } else {
            ASSERT_TRUE(answer);
            if (step.decision == CloseDecision::cancel)
              EXPECT_FALSE(*answer);
            else
              EXPECT_EQ(*answer, std::optional<CloseReason>(step.reason));
          }
          break;
        }
      }
    }
  }
}

TEST(CloseGate, WithoutEntropyTheIdIsTheClockInNanosecondsLeastSignificantFirst) {
  ScopedEntropySource failing([](std::span<std::uint8_t>) { return false; });
  auto before = std::chrono::system_clock::now().time_since_epoch();
  auto id = new_request_id();
  auto after = std::chrono::system_clock::now().time_since_epoch();
  ASSERT_EQ(id.size(), 32u);
  unsigned long long nanos = 0;
  for (int i = 7; i >= 0; --i) nanos = nanos * 256 + std::stoull(id.substr(i * 2, 2), nullptr, 16);
  EXPECT_EQ(id.substr(16), std::string(16, '0'));
  EXPECT_GE(nanos, static_cast<unsigned long long>(std::chrono::nanoseconds(before).count()));
  EXPECT_LE(nanos, static_cast<unsigned long long>(std::chrono::nanoseconds(after).count()));
  ScopedEntropySource working(system_entropy);
  EXPECT_NE(new_request_id(), new_request_id());
}

struct Host {
  StateRegistry states;
  bridge_doubles::RecordingEvents events;
  Runtime runtime{RuntimeOptions{.workers = 1, .max_blocking_threads = 1}};
  CommandServices services{states, events, [this]() -> Runtime& { return runtime; }};
  std::vector<std::string> done;

  Host() {
    states.emplace<CloseGate>(counting_ids());
    states.emplace<CloseActions>(CloseActions{[this] { done.push_back("close main"); },
                                              [this](int status) { done.push_back("exit " + std::to_string(status)); },
                                              {}});
  }
  CloseGate& gate() { return *states.find<CloseGate>(); }
  std::string respond(const std::string& input) {
    std::string body = R"({"input":)" + input + "}";
    Context ctx("host_respond_close", Context::BodyKind::json, body, std::nullopt, services);
    return host_respond_close(ctx, *read_strict_json(body)).to_bridge().body;
  }
};

TEST(HostRespondClose, CarriesOutTheApprovedCloseAndAnswersNull) {
  struct Row {
    CloseReason reason;
    const char* decision;
    const char* done;
  };
  const Row rows[] = {{CloseReason::window, "discard", "close main"},
                      {CloseReason::quit, "save", "exit 0"},
                      {CloseReason::window, "cancel", nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.decision);
    Host host;
    host.gate().mark_page_attached();
    ASSERT_FALSE(close_may_proceed(host.gate(), row.reason, host.events));
    ASSERT_EQ(host.events.sent.size(), 1u);
    EXPECT_EQ(host.events.sent[0].target, "main");
    EXPECT_EQ(host.events.sent[0].event, "desktop:close-requested");
    EXPECT_EQ(host.events.sent[0].payload, std::string(R"({"requestId":"id-1","reason":")") +
                                               std::string(close_reason_text(row.reason)) + R"("})");
    EXPECT_EQ(host.respond(std::string(R"({"requestId":"id-1","decision":")") + row.decision + R"("})"),
              R"({"ok":true,"value":null})");
    EXPECT_EQ(host.done, row.done ? std::vector<std::string>{row.done} : std::vector<std::string>{});
    EXPECT_EQ(close_may_proceed(host.gate(), row.reason, host.events), row.done != nullptr);
  }
}

TEST(HostRespondClose, RefusesAnUnknownIdWithoutMessageAndAMalformedRecordAtTheBridge) {
  Host host;
  host.gate().mark_page_attached();
  close_may_proceed(host.gate(), CloseReason::window, host.events);
  EXPECT_EQ(host.respond(R"({"requestId":"id-2","decision":"save"})"),
            R"({"ok":false,"error":{"code":"invalid_request"}})");
  std::string body = R"({"input":{"requestId":"id-1","decision":"close"}})";
  Context ctx("host_respond_close", Context::BodyKind::json, body, std::nullopt, host.services);
  EXPECT_TRUE(host_respond_close(ctx, *read_strict_json(body)).is_refusal());
  EXPECT_TRUE(host.done.empty());
  EXPECT_EQ(host.gate().pending(), (PendingClose{"id-1", CloseReason::window}));
}

}  // namespace
}  // namespace stowra::host
