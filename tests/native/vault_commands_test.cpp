// The vault's four commands as transcripts: request body in, exact reply bytes
// and events out, on a real gnome-keyring (or the memory store where the test
// is about it).
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "support/keyring_session.h"
#include "vault/vault_commands.h"
#include "vault/vault_state.h"

namespace stowra::vault {
namespace {

namespace fs = std::filesystem;
using testing::KeyringSession;

constexpr const char* kService = "com.stowra.cargo.desktop";
const std::string kKey = "sk-or-v1-" + std::string(40, 'q') + "Zz_9";
constexpr const char* kEmptyStatus =
    R"({"provider":"openrouter","configured":false,"storage":"none","label":null,"updatedAt":null,)"
    R"("vault":{"backend":"secret-service","state":"available","persistent":true,"detail":null}})";

// Events and replies in the order they happened.
struct Log {
  std::mutex m;
  std::vector<std::string> lines;
  void add(std::string line) {
    std::lock_guard lock(m);
    lines.push_back(std::move(line));
  }
};

class LoggingEmitter final : public EventEmitter {
 public:
  explicit LoggingEmitter(Log& log) : log_(log) {}
  void emit(std::string_view target, std::string_view event, std::string payload) override {
    log_.add("event " + std::string(target) + " " + std::string(event) + " " + payload);
  }

 private:
  Log& log_;
};

class LoggingResponder final : public Responder {
 public:
  explicit LoggingResponder(Log& log) : log_(log) {}
  void respond(BridgeReply reply) override {
    log_.add("reply " + std::to_string(reply.status) + " " + reply.body);
  }

 private:
  Log& log_;
};

class VaultCommands : public ::testing::Test {
 protected:
  KeyringSession keyring;
  Log log;
  LoggingEmitter events{log};
  StateRegistry states;
  Runtime runtime{RuntimeOptions{.workers = 1, .max_blocking_threads = 2}};
  CommandServices services{states, events, [this]() -> Runtime& { return runtime; }};

  VaultState& register_vault(bool platform_store = true) {
    VaultConfig config;
    config.service = kService;
    config.state_dir = keyring.root() / "data" / "vault";
    config.platform_store = platform_store;
    config.secret_service_bus = keyring.bus_address();
    return states.emplace<VaultState>(std::make_shared<VaultCore>(config));
  }

  // Runs one call the way the dispatcher does and returns what it logged.
  std::vector<std::string> call(const std::string& name, const std::string& body) {
    log.lines.clear();
    const auto* spec = app::find_command(name);
    Handler handler = nullptr;
    for (const auto& entry : vault_commands())
      if (entry.name == name) handler = entry.handler;
    app::OnceResponder once(std::make_unique<LoggingResponder>(log));
    app::run_call(app::Route{spec, handler}, BridgeCall{name, "application/json", body, "main"}, once,
                  services);
    return log.lines;
  }
  std::string reply_of(const std::string& name, const std::string& body) {
    auto lines = call(name, body);
    EXPECT_FALSE(lines.empty());
    return lines.empty() ? "" : lines.back();
  }
};

TEST_F(VaultCommands, StatusCommandsAnswerBareRecordsAndSendNoEvent) {
  register_vault();
  EXPECT_EQ(call("vault_status", "{}"),
            std::vector<std::string>{
                R"(reply 200 {"backend":"secret-service","state":"available","persistent":true,"detail":null})"});
  for (const char* input : {R"({"provider":"openrouter"})", R"(["openrouter"])"}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(call("credential_status", std::string(R"({"input":)") + input + "}"),
              std::vector<std::string>{std::string("reply 200 ") + kEmptyStatus});
  }
}

TEST_F(VaultCommands, RecordsThatCannotBeDecodedAreRefusedWithoutRepeatingTheirValues) {
  register_vault();
  struct Case {
    const char* name;
    const char* command;
    std::string body;
  };
  const Case kCases[] = {
      {"a second member", "credential_status", R"({"input":{"provider":"openrouter","x":1}})"},
      {"another provider", "credential_status", R"({"input":{"provider":")" + kKey + R"("}})"},
      {"array of the wrong length", "credential_status", R"({"input":["openrouter","x"]})"},
      {"secret of the wrong type", "credential_set", R"({"input":{"provider":"openrouter","secret":1,"remember":false}})"},
      {"key given as remember", "credential_set",
       R"({"input":{"provider":"openrouter","secret":"x","remember":")" + kKey + R"("}})"},
      {"key given as a member name", "credential_set", R"({"input":{")" + kKey + R"(":1}})"},
      {"missing remember", "credential_set", R"({"input":["openrouter",")" + kKey + R"("]})"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto lines = call(c.command, c.body);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("reply 400 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find(kKey), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("sk-or"), std::string::npos) << lines[0];
  }
  EXPECT_EQ(keyring.item_count(kService, "openrouter.api-key"), 0);
}

TEST_F(VaultCommands, ASuccessfulSetSendsBothEventsBeforeTheReplyAndTheyEqualIt) {
  register_vault();
  for (const std::string& input : {R"({"provider":"openrouter","secret":")" + kKey + R"(","remember":true})",
                                   R"(["openrouter",")" + kKey + R"(",false])"}) {
    SCOPED_TRACE(input);
    auto lines = call("credential_set", R"({"input":)" + input + "}");
    ASSERT_EQ(lines.size(), 3u);
    const std::string prefix = "event * desktop:credential-status ";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u);
    const std::string status = lines[0].substr(prefix.size());
    EXPECT_EQ(lines[2], R"(reply 200 {"ok":true,"value":)" + status + "}");
    const auto vault_at = status.find(R"("vault":)") + 8;
    const std::string vault = status.substr(vault_at, status.find('}', vault_at) + 1 - vault_at);
    EXPECT_EQ(lines[1], "event * desktop:vault-status " + vault);
    for (const auto& line : lines) EXPECT_EQ(line.find(kKey), std::string::npos);
  }
  EXPECT_EQ(keyring.item_count(kService, "openrouter.api-key"), 0);  // the session key removed the stored one
}

TEST_F(VaultCommands, FailedSetsAnswerTheirCodeAndSendNothing) {
  register_vault();
  struct Case {
    const char* name;
    std::string provider, secret;
    bool remember;
    const char* code;
  };
  const Case kCases[] = {
      {"provider spelled differently", "OpenRouter", kKey, false, "invalid_request"},
      {"16 bytes", "openrouter", "sk-or-v1-1234567", false, "credential_invalid"},
      {"space after the prefix", "openrouter", "sk-or-v1- 2345678", false, "credential_invalid"},
      {"501 bytes", "openrouter", "sk-or-v1-" + std::string(492, 'a'), false, "credential_invalid"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto lines = call("credential_set", R"({"input":{"provider":")" + c.provider + R"(","secret":")" + c.secret +
                                            R"(","remember":)" + (c.remember ? "true" : "false") + "}}");
    EXPECT_EQ(lines, std::vector<std::string>{std::string(R"(reply 200 {"ok":false,"error":{"code":")") + c.code +
                                              R"("}})"});
  }
  keyring.lock();
  EXPECT_EQ(call("credential_set", R"({"input":["openrouter",")" + kKey + R"(",true]})"),
            std::vector<std::string>{R"(reply 200 {"ok":false,"error":{"code":"vault_locked"}})"});
}

TEST_F(VaultCommands, RememberOnTheMemoryStoreIsUnavailableAndKeepsNothing) {
  auto& state = register_vault(false);
  EXPECT_EQ(call("credential_set", R"({"input":["openrouter",")" + kKey + R"(",true]})"),
            std::vector<std::string>{R"(reply 200 {"ok":false,"error":{"code":"vault_unavailable"}})"});
  EXPECT_FALSE(state.sessions().copy("openrouter").has_value());
  EXPECT_FALSE(state.core().read_vault_item("openrouter.api-key")->has_value());
}

TEST_F(VaultCommands, RemoveSucceedsWhileTheKeyringIsLockedAndTheNextStatusReadFinishesIt) {
  register_vault();
  ASSERT_EQ(call("credential_set", R"({"input":["openrouter",")" + kKey + R"(",true]})").size(), 3u);
  keyring.lock();
  auto lines = call("credential_remove", R"({"input":{"provider":"openrouter"}})");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2],
            R"(reply 200 {"ok":true,"value":{"provider":"openrouter","configured":false,"storage":"none",)"
            R"("label":null,"updatedAt":null,"vault":{"backend":"secret-service","state":"locked","persistent":true,)"
            R"("detail":"credential store is locked"},"staleVaultRecord":"pending"}})");
  EXPECT_EQ(keyring.item_count(kService, "openrouter.api-key"), 1);

  keyring.unlock();
  EXPECT_EQ(reply_of("vault_status", "{}"),
            R"(reply 200 {"backend":"secret-service","state":"available","persistent":true,"detail":null})");
  EXPECT_EQ(keyring.item_count(kService, "openrouter.api-key"), 0);
  EXPECT_EQ(reply_of("credential_status", R"({"input":["openrouter"]})"), std::string("reply 200 ") + kEmptyStatus);

  EXPECT_EQ(call("credential_remove", R"({"input":["openrouter"]})").size(), 3u);  // nothing stored: still success
  EXPECT_EQ(call("credential_remove", R"({"input":["OpenRouter"]})"),
            std::vector<std::string>{R"(reply 200 {"ok":false,"error":{"code":"invalid_request"}})"});
}

TEST_F(VaultCommands, WithoutTheVaultStateTheCallIsRefused) {
  auto lines = call("vault_status", "{}");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("reply 400 ", 0), 0u);
}

TEST(VaultErrorTranslation, FollowsTheFixedTable) {
  struct Case {
    VaultError error;
    CommandError want;
  };
  const Case kCases[] = {
      {VaultError::unavailable("gone"), CommandError(ErrorCode::vault_unavailable, "gone")},
      {VaultError::of(VaultErrorKind::locked), CommandError(ErrorCode::vault_locked)},
      {VaultError::of(VaultErrorKind::denied), CommandError(ErrorCode::vault_denied)},
      {VaultError::of(VaultErrorKind::invalid), CommandError(ErrorCode::invalid_request)},
      {VaultError::of(VaultErrorKind::missing), CommandError(ErrorCode::not_found)},
      {VaultError::internal("tombstone"), CommandError(ErrorCode::internal, "tombstone")},
  };
  for (const auto& c : kCases) EXPECT_EQ(vault_error_to_command_error(c.error), c.want);
  EXPECT_EQ(ai_key_error_to_command_error({AiKeyErrorKind::credential_missing}),
            CommandError(ErrorCode::credential_missing));
  EXPECT_EQ(ai_key_error_to_command_error({AiKeyErrorKind::store_failed, VaultError::unavailable("x")}),
            CommandError(ErrorCode::vault_unavailable, "x"));
}

}  // namespace
}  // namespace stowra::vault
