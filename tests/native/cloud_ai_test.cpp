// The AI commands and the key check against a scripted loopback service:
// exact replies, what goes on the wire, the registry, aborts and the key's
// absence from everything but the authorization header.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "cloud/ai.h"
#include "cloud/ai_commands.h"
#include "common/command.h"
#include "support/http_testing.h"
#include "support/https_test_server.h"
#include "support/test_ca.h"
#include "vault/ai_key.h"
#include "vault/vault_core.h"
#include "vault/vault_state.h"

namespace stowra::cloud {
namespace {

using namespace std::chrono_literals;
using testing::HttpsTestServer;
using testing::RecordedRequest;
using testing::TestConnection;
using testing::http_response;

const std::string kKey = "sk-or-v1-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr const char* kId = "123e4567-e89b-42d3-a456-426614174000";
constexpr const char* kOtherId = "223e4567-e89b-42d3-a456-426614174000";

class RecordingEvents final : public EventEmitter {
 public:
  void emit(std::string_view, std::string_view event, std::string) override {
    std::lock_guard lock(m);
    names.emplace_back(event);
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(m);
    return names;
  }

 private:
  std::mutex m;
  std::vector<std::string> names;
};

// What the scripted service answers, by request path; changeable per test.
struct Script {
  std::mutex m;
  std::function<void(const RecordedRequest&, TestConnection&)> answer = [](const RecordedRequest&, TestConnection& c) {
    c.write(http_response(200, "application/json", R"({"data":[{"id":"m"}]})"));
  };
};

class AICommands : public ::testing::Test {
 protected:
  testing::TestCertificateAuthority ca;
  Script script;
  HttpsTestServer server{ca.issue_server(), [this](const RecordedRequest& r, TestConnection& c) {
                           std::function<void(const RecordedRequest&, TestConnection&)> answer;
                           {
                             std::lock_guard lock(script.m);
                             answer = script.answer;
                           }
                           answer(r, c);
                         }};
  StateRegistry states;
  RecordingEvents events;
  Runtime runtime{RuntimeOptions{.workers = 2, .max_blocking_threads = 4}};
  CommandServices services{states, events, [this]() -> Runtime& { return runtime; }};
  std::shared_ptr<vault::VaultState> vault_state;
  AIBroker* broker = nullptr;

  void SetUp() override {
    vault::VaultConfig config;
    config.service = "com.stowra.cargo.desktop.test";
    config.platform_store = false;
    vault_state = std::make_shared<vault::VaultState>(std::make_shared<vault::VaultCore>(config));
    states.adopt(vault_state);
    broker = &states.emplace<AIBroker>(config_for_tests(), testing::build_test_http_client(ca.certificate_pem()),
                                       vault_key_loader(vault_state));
  }

  AIConfig config_for_tests() const {
    AIConfig config;
    config.base_url = server.origin();
    return config;
  }

  void store_key() { ASSERT_TRUE(vault::set_ai_key(*vault_state, "openrouter", kKey, false)); }

  void answer(std::function<void(const RecordedRequest&, TestConnection&)> fn) {
    std::lock_guard lock(script.m);
    script.answer = std::move(fn);
  }
  void answer_with(std::string reply) {
    answer([reply](const RecordedRequest&, TestConnection& c) { c.write(reply); });
  }
  // Holds the response until the test ends or the client goes away.
  void answer_never() {
    answer([](const RecordedRequest&, TestConnection& c) { c.pause(30s); });
  }

  BridgeReply call(Handler handler, const char* name, const std::string& body) {
    Context ctx(name, Context::BodyKind::json, body, std::nullopt, services);
    auto args = read_strict_json(body);
    return handler(ctx, args ? *args : Json()).to_bridge();
  }
  BridgeReply models(const std::string& id = kId, const std::string& provider = "openrouter") {
    return call(ai_models, "ai_models",
                R"({"input":{"provider":")" + provider + R"(","requestId":")" + id + R"("}})");
  }
  BridgeReply chat(const std::string& body_json, const std::string& id = kId) {
    return call(ai_chat, "ai_chat",
                R"({"input":{"provider":"openrouter","requestId":")" + id + R"(","kind":"dialogue","body":)" +
                    body_json + "}}");
  }
  BridgeReply abort(const std::string& id) {
    return call(ai_abort, "ai_abort", R"({"input":{"requestId":")" + id + R"("}})");
  }
  BridgeReply check(const std::string& id = kId) {
    return call(credential_check, "credential_check",
                R"({"input":{"provider":"openrouter","requestId":")" + id + R"("}})");
  }
};

std::string error_reply(const char* code) { return std::string(R"({"ok":false,"error":{"code":")") + code + "\"}}"; }
constexpr const char* kCancelled = R"({"ok":false,"cancelled":true})";

const char* kChatBody =
    R"({"model":"openai/gpt-4o-mini","messages":[{"role":"user","content":"hi"}],"max_tokens":4000,)"
    R"("provider":{"sort":"price","allow_fallbacks":false,"require_parameters":true,)"
    R"("max_price":{"prompt":1,"completion":2,"request":0}},)"
    R"("response_format":{"type":"json_schema","json_schema":{"name":"n","strict":true,"schema":{}}}})";

TEST_F(AICommands, ModelListIsSentWithoutTheKeyAndAnsweredWithCostNull) {
  store_key();
  auto reply = models();
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, R"({"ok":true,"value":{"status":200,"body":{"data":[{"id":"m"}]},"cost":null}})");
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/api/v1/models");
  EXPECT_EQ(seen[0].header("authorization"), nullptr);
  EXPECT_EQ(*seen[0].header("accept"), "application/json");
  for (const auto& [name, value] : seen[0].headers) EXPECT_EQ(value.find(kKey), std::string::npos) << name;
  EXPECT_FALSE(broker->aborts().contains(kId));
}

TEST_F(AICommands, ModelListChecksProviderAndIdBeforeSending) {
  struct Case {
    const char* name;
    std::string provider, id, reply;
  };
  const Case kCases[] = {
      {"provider in capitals", "OpenRouter", kId, error_reply("invalid_request")},
      {"provider with a trailing space", "openrouter ", kId, error_reply("invalid_request")},
      {"id that is no UUID", "openrouter", "abc", error_reply("invalid_request")},
      {"id with version 0", "openrouter", "123e4567-e89b-02d3-a456-426614174000", error_reply("invalid_request")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(models(c.id, c.provider).body, c.reply);
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(models("123E4567-E89B-42D3-A456-426614174000").body.starts_with(R"({"ok":true)"));
}

TEST_F(AICommands, StatusesAreNotJudgedButTheBodyMustBeJson) {
  struct Case {
    const char* name;
    std::string response, reply;
  };
  const Case kCases[] = {
      {"401 with JSON is a success value", http_response(401, "application/json", R"({"error":{"code":401}})"),
       R"({"ok":true,"value":{"status":401,"body":{"error":{"code":401}},"cost":null}})"},
      {"502 with HTML", http_response(502, "text/html", "<html>bad gateway</html>"),
       error_reply("malformed_response")},
      {"204 without a body", http_response(204, "", ""), error_reply("malformed_response")},
      {"a redirect", http_response(302, "", "", {{"Location", "https://127.0.0.1:1/"}}),
       error_reply("redirect_refused")},
      {"an oversized body", http_response(200, "application/json", "[" + std::string(2'500'000, ' ') + "]"),
       error_reply("response_too_large")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    answer_with(c.response);
    EXPECT_EQ(models().body, c.reply);
  }
}

TEST_F(AICommands, DuplicateIdIsBusyAndAnAbortCancelsTheSlowRequestSoon) {
  answer_never();
  auto first = std::async(std::launch::async, [&] { return models(); });
  ASSERT_TRUE(server.wait_for_requests(1, 5s));
  EXPECT_EQ(models().body, error_reply("ai_busy"));
  // The other registry is independent: the same id is unknown there.
  EXPECT_EQ(abort(kOtherId).body, R"({"ok":true,"value":null})");

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(abort(kId).body, R"({"ok":true,"value":null})");
  ASSERT_EQ(first.wait_for(5s), std::future_status::ready);  // the service would hold it for 30 s
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(first.get().body, kCancelled);

  answer_with(http_response(200, "application/json", "[]"));
  EXPECT_TRUE(models().body.starts_with(R"({"ok":true)"));
}

TEST_F(AICommands, AbortOfAnUnknownFinishedOrMalformedIdChangesNothing) {
  ASSERT_TRUE(models().body.starts_with(R"({"ok":true)"));
  for (const char* id : {kId, kOtherId, "not a uuid"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(abort(id).body, R"({"ok":true,"value":null})");
  }
  EXPECT_EQ(call(ai_abort, "ai_abort", R"({"input":{}})").status, kRefusalStatus);
}

TEST_F(AICommands, ChatSendsTheSortedBodyWithTheKeyAndReturnsTheCost) {
  store_key();
  answer_with(http_response(200, "application/json", R"({"choices":[],"usage":{"cost":0.0025}})"));
  auto reply = chat(kChatBody);
  EXPECT_EQ(reply.body, R"({"ok":true,"value":{"status":200,"body":{"choices":[],"usage":{"cost":0.0025}},"cost":0.0025}})");
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/api/v1/chat/completions");
  EXPECT_EQ(seen[0].body,
            R"({"max_tokens":4000,"messages":[{"content":"hi","role":"user"}],"model":"openai/gpt-4o-mini",)"
            R"("provider":{"allow_fallbacks":false,"max_price":{"completion":2,"prompt":1,"request":0},)"
            R"("require_parameters":true,"sort":"price"},"response_format":{"json_schema":{"name":"n",)"
            R"("schema":{},"strict":true},"type":"json_schema"},"stream":false})");
  std::vector<std::string> sent;
  for (const auto& [name, value] : seen[0].headers)
    if (name == "accept" || name == "content-type" || name == "authorization") sent.push_back(name + "=" + value);
  EXPECT_EQ(sent, (std::vector<std::string>{"accept=application/json", "content-type=application/json",
                                            "authorization=Bearer " + kKey}));
}

TEST_F(AICommands, RefusedChatsCostNothingAndComeInRuleOrder) {
  // A valid body under an id in flight is busy; an invalid one is invalid.
  store_key();
  answer_never();
  auto running = std::async(std::launch::async, [&] { return models(kOtherId); });
  ASSERT_TRUE(server.wait_for_requests(1, 5s));
  EXPECT_EQ(chat(kChatBody, kOtherId).body, error_reply("ai_busy"));
  EXPECT_EQ(chat(R"({"model":"m","stream":true})", kOtherId).body, error_reply("invalid_request"));
  abort(kOtherId);
  EXPECT_EQ(running.get().body, kCancelled);

  EXPECT_EQ(chat("{}").body, error_reply("invalid_request"));
  EXPECT_EQ(chat(kChatBody, "abc").body, error_reply("invalid_request"));
  std::string huge(kChatBody);
  huge.replace(huge.find(R"("hi")"), 4, "\"" + std::string(4'194'304, 'x') + "\"");
  EXPECT_EQ(chat(huge, "abc").body, error_reply("request_too_large"));
  EXPECT_EQ(call(ai_chat, "ai_chat", R"({"input":{"provider":"openrouter","requestId":")" + std::string(kId) +
                                         R"(","kind":"dialogue","body":[]}})")
                .status,
            kRefusalStatus);
  EXPECT_EQ(server.requests().size(), 1u);  // only the model list above
}

TEST_F(AICommands, ChatWithoutAKeyIsCredentialMissingAndSendsNothing) {
  EXPECT_EQ(chat(kChatBody).body, error_reply("credential_missing"));
  EXPECT_EQ(check().body, error_reply("credential_missing"));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(broker->aborts().contains(kId));
}

TEST_F(AICommands, TheKeyAppearsInNoReply) {
  store_key();
  const std::string responses[] = {
      http_response(500, "text/html", "<p>" + kKey + "</p>"),
      http_response(301, "", "", {{"Location", "https://127.0.0.1:1/" + kKey}}),
      http_response(401, "application/json", R"({"error":"bad key"})"),
      "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n",
  };
  for (const auto& response : responses) {
    answer_with(response);
    for (const auto& reply : {chat(kChatBody), check(), models()}) {
      EXPECT_EQ(reply.body.find(kKey), std::string::npos) << reply.body;
      EXPECT_EQ(reply.body.find("sk-or-v1-"), std::string::npos) << reply.body;
    }
  }
}

TEST_F(AICommands, AbortDuringTheKeyLoadAnswersCancelled) {
  // A key store that answers only when told to.
  auto release = std::make_shared<std::promise<void>>();
  auto released = release->get_future().share();
  auto load_started = std::make_shared<std::promise<void>>();
  AIBroker slow(config_for_tests(), testing::build_test_http_client(ca.certificate_pem()),
                [released, load_started](std::string_view) -> Result<SecretString, CommandError> {
                  load_started->set_value();
                  released.wait();
                  return SecretString(std::string(kKey));
                });
  AIChatRequest request{"openrouter", kId, "document", {}};
  const Json parsed = Json::parse(kChatBody);
  for (const auto& [name, value] : parsed.items()) request.body[name] = value;
  auto chat_result = std::async(std::launch::async, [&] { return slow.chat(request, detached_thread_runner()); });
  // Bounded: a broker that never loads the key fails here instead of hanging.
  if (load_started->get_future().wait_for(10s) != std::future_status::ready) {
    release->set_value();
    FAIL() << "the key load never started";
  }
  slow.abort(AIAbortRequest{kId});
  ASSERT_EQ(chat_result.wait_for(5s), std::future_status::ready);
  auto result = chat_result.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), CommandError(ErrorCode::aborted));
  EXPECT_EQ(Reply::from(std::move(result)).to_bridge().body, kCancelled);
  release->set_value();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AICommands, WithoutAUsableClientEveryRequestIsNetworkAndOwnRefusalsStay) {
  store_key();
  AIBroker offline(config_for_tests(), BrokerHttpClient(), vault_key_loader(vault_state));
  auto listed = offline.models(AIModelsRequest{"openrouter", kId});
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), CommandError(ErrorCode::network));
  auto checked = offline.check_key(CredentialCheckRequest{"openrouter", kId}, detached_thread_runner());
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error(), CommandError(ErrorCode::network));
  auto refused = offline.chat(AIChatRequest{"openrouter", kId, "dialogue", {}}, detached_thread_runner());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), CommandError(ErrorCode::invalid_request));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AICommands, KeyCheckJudgesTheAnswer) {
  store_key();
  struct Case {
    const char* name;
    std::string response;
    std::string code;  // empty: a good key
  };
  const Case kCases[] = {
      {"ordinary key", http_response(200, "application/json", R"({"data":{"is_management_key":false,"is_provisioning_key":false}})"), ""},
      {"flags missing", http_response(200, "application/json", R"({"data":{}})"), ""},
      {"provisioning flag as text", http_response(200, "application/json", R"({"data":{"is_provisioning_key":"true"}})"), ""},
      {"management key", http_response(200, "application/json", R"({"data":{"is_management_key":true}})"), "credential_invalid"},
      {"provisioning key", http_response(200, "application/json", R"({"data":{"is_provisioning_key":true}})"), "credential_invalid"},
      {"empty object", http_response(200, "application/json", "{}"), "credential_invalid"},
      {"data as array", http_response(200, "application/json", R"({"data":[]})"), "credential_invalid"},
      {"401 with JSON", http_response(401, "application/json", "{}"), "credential_invalid"},
      {"403 with JSON", http_response(403, "application/json", "{}"), "credential_invalid"},
      {"401 with HTML", http_response(401, "text/html", "<html></html>"), "malformed_response"},
      {"429", http_response(429, "application/json", "{}"), "ai_limit"},
      {"402", http_response(402, "application/json", "{}"), "network"},
      {"500", http_response(500, "application/json", "{}"), "network"},
      {"65,537 bytes", http_response(200, "application/json", "{\"data\":{}}" + std::string(65'537 - 11, ' ')), "response_too_large"},
      {"65,536 bytes", http_response(200, "application/json", "{\"data\":{}}" + std::string(65'536 - 11, ' ')), ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    answer_with(c.response);
    const std::size_t events_before = events.seen().size();
    auto reply = check();
    if (c.code.empty()) {
      EXPECT_TRUE(reply.body.starts_with(R"({"ok":true,"value":{"provider":"openrouter","configured":true)")) << reply.body;
      auto seen = events.seen();
      ASSERT_EQ(seen.size(), events_before + 2);
      EXPECT_EQ(seen[events_before], "desktop:credential-status");
      EXPECT_EQ(seen[events_before + 1], "desktop:vault-status");
    } else {
      EXPECT_EQ(reply.body, error_reply(c.code.c_str()));
      EXPECT_EQ(events.seen().size(), events_before);
    }
  }
  auto seen = server.requests();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].target, "/api/v1/key");
  EXPECT_EQ(*seen[0].header("authorization"), "Bearer " + kKey);
}

TEST_F(AICommands, KeyCheckAnswersAnAbortWithTheErrorForm) {
  store_key();
  answer_never();
  auto running = std::async(std::launch::async, [&] { return check(); });
  ASSERT_TRUE(server.wait_for_requests(1, 5s));
  EXPECT_EQ(check().body, error_reply("ai_busy"));
  abort(kId);
  ASSERT_EQ(running.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(running.get().body, error_reply("aborted"));
}

}  // namespace
}  // namespace stowra::cloud
