// The update commands in a build without an updater, and the contract an
// enabled updater keeps (check while checking, cancel, install through the
// close gate).
#include <gtest/gtest.h>

#include <string>

#include "common/command.h"
#include "host/close_gate.h"
#include "update/commands.h"
#include "update/updates.h"
#include "support/bridge_doubles.h"

namespace stowra::update {
namespace {

struct Host {
  StateRegistry states;
  bridge_doubles::RecordingEvents events;
  CommandServices services{states, events};

  Host(bool enabled = false) {
    states.emplace<Updates>(enabled);
    states.emplace<host::CloseGate>([] { return std::string(32, 'a'); });
  }
  Updates& updates() { return *states.find<Updates>(); }
  host::CloseGate& gate() { return *states.find<host::CloseGate>(); }
  std::string call(Handler handler, const char* name) {
    Context ctx(name, Context::BodyKind::json, "{}", std::nullopt, services);
    return handler(ctx, Json::object()).to_bridge().body;
  }
};

constexpr const char* kDisabled = R"({"state":"disabled","version":null,"error":null})";

TEST(UpdateCommands, WithoutAnUpdaterAnswerDisabledAndEmitTheSameStatus) {
  struct Row {
    Handler handler;
    const char* name;
    std::string reply;
    bool emits;
  };
  const std::string answered = R"({"ok":true,"value":)" + std::string(kDisabled) + "}";
  const Row rows[] = {
      {update_status, "update_status", kDisabled, false},
      {update_check, "update_check", answered, true},
      {update_cancel, "update_cancel", answered, true},
      {update_install, "update_install", R"({"ok":false,"error":{"code":"not_found"}})", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Host host;
    EXPECT_EQ(host.call(row.handler, row.name), row.reply);
    if (row.emits) {
      ASSERT_EQ(host.events.sent.size(), 1u);
      EXPECT_EQ(host.events.sent[0].target, "main");
      EXPECT_EQ(host.events.sent[0].event, "desktop:update-status");
      EXPECT_EQ(host.events.sent[0].payload, kDisabled);
    } else {
      EXPECT_TRUE(host.events.sent.empty());
    }
    EXPECT_EQ(host.updates().revision(), 0u);
  }
}

TEST(UpdateCommands, ASecondCheckWhileCheckingChangesNothingButStillAnswers) {
  Host host(true);
  host.call(update_check, "update_check");
  EXPECT_EQ(host.updates().revision(), 1u);
  EXPECT_EQ(host.call(update_check, "update_check"),
            R"({"ok":true,"value":{"state":"checking","version":null,"error":null}})");
  EXPECT_EQ(host.updates().revision(), 1u);
  EXPECT_EQ(host.events.sent.size(), 2u);
}

TEST(UpdateCommands, DecliningAReadyUpdateMakesItUninstallable) {
  Host host(true);
  host.updates().set_ready("1.2.3");
  EXPECT_TRUE(host.updates().install_ready());
  EXPECT_EQ(host.call(update_cancel, "update_cancel"),
            R"({"ok":true,"value":{"state":"idle","version":null,"error":null}})");
  EXPECT_EQ(host.call(update_install, "update_install"), R"({"ok":false,"error":{"code":"not_found"}})");
}

TEST(UpdateCommands, InstallGoesThroughTheCloseGate) {
  const std::string asked = R"({"ok":true,"value":null})";
  const std::string busy = R"({"ok":false,"error":{"code":"session_busy"}})";
  {
    SCOPED_TRACE("detached page: approved and released at once, a second install finds nothing");
    Host host(true);
    host.updates().set_ready("1.2.3");
    EXPECT_EQ(host.call(update_install, "update_install"), asked);
    EXPECT_FALSE(host.updates().install_ready());
    EXPECT_EQ(host.gate().request_close(host::CloseReason::window).kind, host::CloseVerdict::Kind::proceed);
    EXPECT_EQ(host.call(update_install, "update_install"), R"({"ok":false,"error":{"code":"not_found"}})");
  }
  {
    SCOPED_TRACE("attached page: asked with the reason update");
    Host host(true);
    host.updates().set_ready("1.2.3");
    host.gate().mark_page_attached();
    EXPECT_EQ(host.call(update_install, "update_install"), asked);
    ASSERT_EQ(host.events.sent.size(), 1u);
    EXPECT_EQ(host.events.sent[0].event, "desktop:close-requested");
    EXPECT_EQ(host.events.sent[0].payload, R"({"requestId":")" + std::string(32, 'a') + R"(","reason":"update"})");
  }
  {
    SCOPED_TRACE("a window close already pending");
    Host host(true);
    host.updates().set_ready("1.2.3");
    host.gate().mark_page_attached();
    host.gate().request_close(host::CloseReason::window);
    EXPECT_EQ(host.call(update_install, "update_install"), busy);
    EXPECT_TRUE(host.events.sent.empty());
  }
}

}  // namespace
}  // namespace stowra::update
