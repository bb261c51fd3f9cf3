// bridge_version and platform_capabilities: exact reply bytes, the attach
// flags, and the vault word when its read fails.
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

#include "app/command_table.h"
#include "app/dispatcher.h"
#include "common/command.h"
#include "host/close_gate.h"
#include "host/commands.h"
#include "opening/open_queue.h"
#include "vault/vault_core.h"
#include "vault/vault_state.h"
#include "support/bridge_doubles.h"

namespace stowra::host {
namespace {

using bridge_doubles::NoEvents;
using opening::OpenQueue;
// A vault on the memory back end, as when no Secret Service answers.
void register_memory_vault(StateRegistry& states) {
  vault::VaultConfig config;
  config.service = "com.stowra.cargo.desktop";
  // Keeps the vault off the machine's own keyring, so the vault word is "memory" wherever the
  // tests run, as the expected capabilities text requires.
  config.platform_store = false;
  states.emplace<vault::VaultState>(std::make_shared<vault::VaultCore>(std::move(config)));
}

struct Host {
  StateRegistry states;
  NoEvents events;
  Runtime runtime{RuntimeOptions{.workers = 1, .max_blocking_threads = 2}};
  // Built from the members above it, so it must stay declared after `states` and `events`. The
  // runtime is reached through a callback that returns this object's own.
  CommandServices services{states, events, [this]() -> Runtime& { return runtime; }};

  // Runs a handler directly, without the command table, so an exception it throws reaches the
  // test. A body that does not parse is passed on as an empty Json value.
  BridgeReply call(Handler handler, const char* name, const std::string& body = "{}") {
    Context ctx(name, Context::BodyKind::json, body, std::nullopt, services);
    auto args = read_strict_json(body);
    return handler(ctx, args ? *args : Json()).to_bridge();
  }
};

TEST(BridgeVersion, AnswersTheBareRecordInMemberOrderWhateverTheBody) {
  Host host;
  // Only the architecture and the web view version may vary. regex_match must cover the whole
  // body, so a reordered or added member fails the test.
  const std::regex form(
      R"re(\{"contract":"1\.6\.0","app":"0\.22\.0","platform":"linux","arch":"(x86_64|arm64)","webview":"\d+\.\d+\.\d+"\})re");
  for (const char* body : {"{}", R"({"input":{"x":1}})", "[]"}) {
    SCOPED_TRACE(body);
    auto reply = host.call(bridge_version, "bridge_version", body);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.content_type, "application/json");
    EXPECT_TRUE(std::regex_match(reply.body, form)) << reply.body;
  }
}

TEST(BridgeVersion, WritesAnUnreadableWebViewVersionAsNull) {
  // A missing version is passed as nullopt; the member stays in the record with the value null and
  // is not left out.
  auto text = write_compact(bridge_version_record({"1.6.0", "0.22.0", "linux", "arm64", std::nullopt}));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"contract":"1.6.0","app":"0.22.0","platform":"linux","arch":"arm64","webview":null})");
}

constexpr const char* kCapabilitiesOnMemoryVault =
    R"({"kind":"desktop","nativeFiles":true,"nativeRecovery":true,"cloudBroker":true,"aiBroker":true,)"
    R"("vault":"memory","hostClose":true,"fileAssociation":true,"singleInstance":true,"pwa":false,)"
    R"("updater":"off","externalLinks":"system-browser"})";

TEST(PlatformCapabilities, AttachesThePageAndReleasesTheQueueOnceAndForAll) {
  Host host;
  auto& gate = host.states.emplace<CloseGate>();
  auto& queue = host.states.emplace<OpenQueue>();
  register_memory_vault(host.states);
  EXPECT_FALSE(gate.page_attached());
  EXPECT_FALSE(queue.is_ready());

  // The second call must give the same bytes and leave both flags set, since a page may ask more
  // than once.
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    auto reply = host.call(platform_capabilities, "platform_capabilities");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, kCapabilitiesOnMemoryVault);
    EXPECT_TRUE(gate.page_attached());
    EXPECT_TRUE(queue.is_ready());
  }
}

TEST(PlatformCapabilities, IsRefusedWithoutItsStatesAndAttachesNothing) {
  Host host;
  auto& gate = host.states.emplace<CloseGate>();
  auto& queue = host.states.emplace<OpenQueue>();
  Context ctx("platform_capabilities", Context::BodyKind::json, "{}", std::nullopt, host.services);
  // The gate and the queue are registered but the vault is not. That both flags are still false
  // afterwards shows that a missing state is found before either flag is changed.
  EXPECT_THROW(platform_capabilities(ctx, Json::object()), StateNotRegistered);
  EXPECT_FALSE(gate.page_attached());
  EXPECT_FALSE(queue.is_ready());
}

TEST(PlatformCapabilities, ReadsTheVaultWordOnTheBlockingPoolAndSaysNoneWhenTheReadFails) {
  Host host;
  Context ctx("platform_capabilities", Context::BodyKind::json, "{}", std::nullopt, host.services);
  const auto caller = std::this_thread::get_id();
  std::thread::id reader;
  // The reader's thread id differs from the caller's, which proves that the read ran elsewhere.
  // The call returns the word only after the read is over, so `reader` can be looked at without a
  // lock.
  EXPECT_EQ(vault_word_on_blocking_pool(ctx, [&] {
              reader = std::this_thread::get_id();
              return std::string("secret-service");
            }),
            "secret-service");
  EXPECT_NE(reader, caller);
  // The exception stops at this call and becomes the word "none", so a broken keyring does not
  // fail the whole capabilities reply.
  EXPECT_EQ(vault_word_on_blocking_pool(ctx, []() -> std::string { throw std::runtime_error("keyring gone"); }), "none");

  auto text = write_compact(capabilities_record("memory"));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"("aiBroker":true,"vault":"memory","hostClose":true)"), std::string::npos);
}

// The two commands as the release table routes them: request in, reply bytes out.
class KeepReply final : public Responder {
 public:
  // Holds a reference to the caller's reply, which therefore has to outlive this object.
  explicit KeepReply(BridgeReply& out) : out_(out) {}
  void respond(BridgeReply reply) override { out_ = std::move(reply); }

 private:
  BridgeReply& out_;
};

BridgeReply routed(Host& host, const char* name, std::string body = "{}") {
  auto route = app::CommandTable::release().find(name);
  EXPECT_TRUE(route);
  // Status 0 is no real answer, so a command that did not respond would show up in the checks of
  // the status.
  BridgeReply reply{0, "", ""};
  app::OnceResponder once(std::make_unique<KeepReply>(reply));
  app::run_call(*route, BridgeCall{name, "application/json", std::move(body), "main"}, once, host.services);
  return reply;
}

TEST(HostCommandRoutes, AnswerThroughTheReleaseTable) {
  Host host;
  // The body is not JSON and the call still succeeds, because this command takes nothing from its
  // body.
  EXPECT_EQ(routed(host, "bridge_version", "not json").status, 200);

  // No state is registered yet. Called directly, the handler throws StateNotRegistered; on this
  // route the same failure arrives as a 400 reply with plain text.
  auto refused = routed(host, "platform_capabilities");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, "state not managed for command `platform_capabilities`");

  // The states are added to the same host, so the next call differs from the refused one only in
  // what is registered.
  host.states.emplace<CloseGate>();
  host.states.emplace<OpenQueue>();
  register_memory_vault(host.states);
  auto answered = routed(host, "platform_capabilities");
  EXPECT_EQ(answered.status, 200);
  EXPECT_EQ(answered.content_type, "application/json");
  EXPECT_EQ(answered.body, kCapabilitiesOnMemoryVault);
}

}  // namespace
}  // namespace stowra::host
