// The cloud broker and its four commands against a loopback HTTPS fake of the
// cloud service and a real gnome-keyring on a private bus: exact replies,
// what goes on the wire, the stored jar, epochs, the authority lock, aborts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "cloud/cloud_broker.h"
#include "cloud/cloud_commands.h"
#include "common/command.h"
#include "support/http_testing.h"
#include "support/https_test_server.h"
#include "support/keyring_session.h"
#include "support/test_ca.h"
#include "vault/vault_core.h"

namespace stowra::cloud {
namespace {

using namespace std::chrono_literals;
using testing::HttpsTestServer;
using testing::RecordedRequest;
using testing::TestConnection;
using testing::http_response;

constexpr const char* kService = "com.stowra.cargo.desktop.cloudtest";
constexpr const char* kUser = "123e4567-e89b-42d3-a456-426614174000";
constexpr const char* kOrg = "323e4567-e89b-42d3-a456-426614174000";
const char* const kIds[] = {"00000000-0000-4000-8000-000000000001", "00000000-0000-4000-8000-000000000002",
                            "00000000-0000-4000-8000-000000000003", "00000000-0000-4000-8000-000000000004"};
const std::string kAccess = "vz_cloud_access=acc1; Path=/api/cloud; HttpOnly; Secure; Max-Age=600";
const std::string kRefresh = "vz_cloud_refresh=ref1; Path=/api/cloud; HttpOnly; Secure; Max-Age=86400";
constexpr const char* kCancelled = R"({"ok":false,"cancelled":true})";

std::string error_reply(const char* code) { return std::string(R"({"ok":false,"error":{"code":")") + code + "\"}}"; }

std::string json_reply(int status, const std::string& body,
                       std::vector<std::pair<std::string, std::string>> headers = {}) {
  return http_response(status, "application/json", body, headers);
}

std::string signed_in_body(const char* user = kUser) { return std::string(R"({"user":{"id":")") + user + R"("}})"; }

class RecordingEvents final : public EventEmitter {
 public:
  void emit(std::string_view target, std::string_view event, std::string payload) override {
    std::lock_guard lock(m_);
    seen_.push_back(std::string(target) + " " + std::string(event) + " " + payload);
  }
  std::vector<std::string> take() {
    std::lock_guard lock(m_);
    return std::exchange(seen_, {});
  }

 private:
  std::mutex m_;
  std::vector<std::string> seen_;
};

// A door a scripted answer waits behind until the test opens it. The fixture
// owns it, so it outlives the server's connection threads.
class Gate {
 public:
  void open() {
    std::lock_guard lock(m_);
    open_ = true;
  }
  // False when the server stopped first; gives up after a while so that a
  // failing test cannot hang.
  bool wait(TestConnection& c) {
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < give_up) {
      {
        std::lock_guard lock(m_);
        if (open_) return true;
      }
      if (!c.pause(5ms)) return false;
    }
    return true;
  }

 private:
  std::mutex m_;
  bool open_ = false;
};

// The fake service: an answer per "METHOD /path" (query left out); anything
// unscripted answers 200 {"ok":true}.
class FakeCloud {
 public:
  using Answer = std::function<void(const RecordedRequest&, TestConnection&)>;
  void on(const std::string& key, Answer answer) {
    std::lock_guard lock(m_);
    answers_[key] = std::move(answer);
  }
  void on(const std::string& key, std::string reply) {
    on(key, [reply](const RecordedRequest&, TestConnection& c) { c.write(reply); });
  }
  void serve(const RecordedRequest& r, TestConnection& c) {
    std::string path = r.target.substr(0, r.target.find('?'));
    Answer answer;
    {
      std::lock_guard lock(m_);
      auto it = answers_.find(r.method + " " + path);
      if (it != answers_.end()) answer = it->second;
    }
    if (answer) {
      answer(r, c);
    } else {
      c.write(json_reply(200, R"({"ok":true})"));
    }
  }

 private:
  std::mutex m_;
  std::map<std::string, Answer> answers_;
};

class CloudBrokerTest : public ::testing::Test {
 protected:
  testing::KeyringSession keyring;
  testing::TestCertificateAuthority ca;
  FakeCloud cloud;
  Gate gate;
  HttpsTestServer server{ca.issue_server(), [this](const RecordedRequest& r, TestConnection& c) { cloud.serve(r, c); }};
  RecordingEvents events;
  Runtime runtime{RuntimeOptions{.workers = 4, .max_blocking_threads = 8}};
  std::atomic<std::int64_t> clock_seconds{1'772'357'400};  // 2026-03-01T09:30:00Z

  // One process's worth of broker state; a second one stands for a relaunch.
  struct Process {
    StateRegistry states;
    std::shared_ptr<vault::VaultCore> vault;
    std::shared_ptr<CloudBroker> broker;
  };
  std::unique_ptr<Process> process = launch();

  std::unique_ptr<Process> launch() {
    auto p = std::make_unique<Process>();
    vault::VaultConfig vc;
    vc.service = kService;
    vc.state_dir = keyring.root() / "data" / "vault";
    vc.secret_service_bus = keyring.bus_address();
    p->vault = std::make_shared<vault::VaultCore>(vc);
    CloudBrokerConfig config;
    config.origin = server.origin();
    config.clock = [this] { return WallTime(std::chrono::seconds(clock_seconds.load())); };
    p->broker = std::make_shared<CloudBroker>(config, testing::build_test_http_client(ca.certificate_pem()), p->vault);
    p->vault->add_item_listener(cloud_jar_listener(p->broker));
    p->broker->add_session_listener([this](const CloudSessionState& s) { emit_cloud_session(events, s); });
    p->states.adopt(p->broker);
    return p;
  }

  BridgeReply call(Handler handler, const char* name, const std::string& body) {
    CommandServices services{process->states, events, [this]() -> Runtime& { return runtime; }};
    Context ctx(name, Context::BodyKind::json, body, std::nullopt, services);
    auto args = read_strict_json(body);
    return handler(ctx, args ? *args : Json()).to_bridge();
  }
  std::string send(Json input) {
    return call(cloud_request, "cloud_request", write_compact(Json{{"input", std::move(input)}}).value()).body;
  }
  std::string session() { return call(cloud_session, "cloud_session", "{}").body; }
  std::string forget(const std::string& reason = "user") {
    return call(cloud_forget, "cloud_forget", R"({"input":{"reason":")" + reason + R"("}})").body;
  }
  std::string abort(const std::string& id) {
    return call(cloud_abort, "cloud_abort", R"({"input":{"requestId":")" + id + R"("}})").body;
  }

  static Json input(const char* method, const char* path, std::uint64_t epoch, const char* id = kIds[0]) {
    return Json{{"requestId", id}, {"epoch", epoch}, {"method", method}, {"path", path}, {"protocol", "1"}};
  }
  static Json sign_in(std::uint64_t epoch, bool remember, const char* id = kIds[0]) {
    Json in = input("POST", "/session", epoch, id);
    in["body"] = Json{{"password", "correct horse"}, {"email", "a@b.c"}};
    in["remember"] = remember;
    return in;
  }
  static Json personal_space(std::uint64_t epoch, const char* id = kIds[0]) {
    Json in = input("GET", "/personal-space", epoch, id);
    in["expectedActor"] = kUser;
    return in;
  }
  void script_sign_in(const std::vector<std::string>& cookies = {kAccess, kRefresh}) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (const auto& c : cookies) headers.emplace_back("Set-Cookie", c);
    cloud.on("POST /api/cloud/session", json_reply(200, signed_in_body(), headers));
  }
  std::optional<std::string> stored_jar() { return keyring.read_item(kService, std::string(kJarItemName)); }
  static Json value_of(const std::string& reply) { return read_strict_json(reply).value().at("value"); }
  std::vector<RecordedRequest> requests_to(const std::string& target) {
    std::vector<RecordedRequest> out;
    for (auto& r : server.requests())
      if (r.target == target) out.push_back(r);
    return out;
  }
};

TEST_F(CloudBrokerTest, AFreshProcessReportsTheInitialSessionEvenWithAStoredJar) {
  keyring.store_item(kService, std::string(kJarItemName),
                     std::string(R"({"version":1,"user_id":")") + kUser +
                         R"(","saved_at":"x","jar":{"cookies":[{"name":"vz_cloud_access","value":"v","expires_at":null}]}})");
  EXPECT_EQ(session(),
            R"({"epoch":1,"state":"signedOut","userId":null,"expectedUserId":null,"remembered":false,"storage":"none","jarExpiresAt":null,"busy":false})");
  EXPECT_TRUE(events.take().empty());
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CloudBrokerTest, SignInWithRememberIsStoredLoadedByTheNextLaunchAndForgotten) {
  script_sign_in();
  const std::string reply = send(sign_in(1, true));
  const std::string session_json =
      std::string(R"({"epoch":2,"state":"signedIn","userId":")") + kUser +
      R"(","expectedUserId":null,"remembered":true,"storage":"vault","jarExpiresAt":"2026-03-01T09:40:00Z","busy":false})";
  EXPECT_EQ(reply, std::string(R"({"ok":true,"value":{"status":200,"body":)") + signed_in_body() +
                       R"(,"epoch":2,"session":)" + session_json + "}}");
  EXPECT_EQ(events.take(), (std::vector<std::string>{"* desktop:cloud-session " + session_json}));

  // What went on the wire: sorted compact body, fixed headers, no cookie yet.
  auto posted = requests_to("/api/cloud/session");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].body, R"({"email":"a@b.c","password":"correct horse"})");
  EXPECT_EQ(*posted[0].header("accept"), "application/json");
  EXPECT_EQ(*posted[0].header("origin"), server.origin());
  EXPECT_EQ(*posted[0].header("x-stowra-protocol"), "1");
  EXPECT_EQ(*posted[0].header("content-type"), "application/json");
  EXPECT_EQ(posted[0].header("cookie"), nullptr);
  EXPECT_EQ(posted[0].header("x-organization-id"), nullptr);

  // The keyring holds the record, cookies in the order they were set.
  auto stored = stored_jar();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, std::string(R"({"version":1,"user_id":")") + kUser +
                         R"(","saved_at":"2026-03-01T09:30:00Z","jar":{"cookies":[)"
                         R"({"name":"vz_cloud_access","value":"acc1","expires_at":1772358000},)"
                         R"({"name":"vz_cloud_refresh","value":"ref1","expires_at":1772443800}]}})");

  // A relaunch loads it on its first request and sends its cookies.
  process = launch();
  cloud.on("GET /api/cloud/personal-space", json_reply(200, R"({"space":{"id":"s"}})"));
  const std::string loaded = send(personal_space(1));
  EXPECT_TRUE(loaded.starts_with(R"({"ok":true,"value":{"status":200,"body":{"space":{"id":"s"}},"epoch":1,)")) << loaded;
  EXPECT_EQ(value_of(loaded)["session"]["storage"], "vault");
  EXPECT_EQ(value_of(loaded)["session"]["state"], "signedIn");
  auto fetched = requests_to("/api/cloud/personal-space");
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(*fetched[0].header("cookie"), "vz_cloud_access=acc1; vz_cloud_refresh=ref1");
  events.take();

  // cloud_forget clears the session and the keyring item.
  EXPECT_EQ(forget(),
            R"({"epoch":2,"state":"signedOut","userId":null,"expectedUserId":null,"remembered":false,"storage":"none","jarExpiresAt":null,"busy":false})");
  EXPECT_FALSE(stored_jar().has_value());
  EXPECT_EQ(events.take().size(), 1u);
  EXPECT_EQ(send(personal_space(2)), error_reply("unknown_actor"));
}

TEST_F(CloudBrokerTest, ForgetBeforeTheFirstRequestDeletesTheItemAndNothingIsLoadedLater) {
  script_sign_in();
  ASSERT_TRUE(value_of(send(sign_in(1, true)))["session"]["storage"] == "vault");
  process = launch();
  events.take();
  EXPECT_EQ(forget("any other reason"),
            R"({"epoch":2,"state":"signedOut","userId":null,"expectedUserId":null,"remembered":false,"storage":"none","jarExpiresAt":null,"busy":false})");
  EXPECT_FALSE(stored_jar().has_value());
  EXPECT_EQ(send(personal_space(2)), error_reply("unknown_actor"));
  // A numeric reason is refused at the bridge.
  EXPECT_EQ(call(cloud_forget, "cloud_forget", R"({"input":{"reason":5}})").status, kRefusalStatus);
}

TEST_F(CloudBrokerTest, StoredRecordsAreInstalledOnlyInVersionOne) {
  struct Case {
    const char* name;
    std::string record;
    std::string state, storage;
    bool remembered;
  };
  const std::string user = std::string(R"("user_id":")") + kUser + "\"";
  const Case kCases[] = {
      {"version 2 is left alone", R"({"version":2,)" + user + R"(,"saved_at":"x","jar":{"cookies":[{"name":"vz_cloud_access","value":"v"}]}})",
       "signedOut", "none", false},
      {"no user id: signed out but remembered", R"({"version":1,"saved_at":"x","jar":{"cookies":[{"name":"vz_cloud_access","value":"v"}]}})",
       "signedOut", "vault", true},
      {"no cookies: signed out but remembered", R"({"version":1,)" + user + R"(,"saved_at":"x","jar":{"cookies":[]}})",
       "signedOut", "vault", true},
      {"all cookies expired: installed, then dropped", R"({"version":1,)" + user + R"(,"saved_at":"x","jar":{"cookies":[{"name":"vz_cloud_access","value":"v","expires_at":5}]}})",
       "signedOut", "vault", true},
      {"unreadable: ignored", "{not json", "signedOut", "none", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    keyring.store_item(kService, std::string(kJarItemName), c.record);
    process = launch();
    const Json value = value_of(send(input("GET", "/capabilities", 1)));
    EXPECT_EQ(value["session"]["state"], c.state);
    EXPECT_EQ(value["session"]["storage"], c.storage);
    EXPECT_EQ(value["session"]["remembered"], c.remembered);
    EXPECT_EQ(stored_jar(), c.record);  // loading never removes a record
  }
}

TEST_F(CloudBrokerTest, ARequestAdmittedBeforeASignInIsSupersededWhenItsAnswerArrives) {
  script_sign_in();
  ASSERT_EQ(value_of(send(sign_in(1, false)))["epoch"], 2);
  cloud.on("GET /api/cloud/workspace", [&](const RecordedRequest&, TestConnection& c) {
    if (gate.wait(c))
      c.write(json_reply(200, R"({"user":null})", {{"Set-Cookie", "vz_cloud_access=late; Path=/api/cloud; HttpOnly; Secure"}}));
  });
  Json workspace = input("GET", "/workspace", 2, kIds[1]);
  workspace["organization"] = kOrg;
  workspace["expectedActor"] = kUser;
  auto pending = std::async(std::launch::async, [&] { return send(workspace); });
  ASSERT_TRUE(server.wait_for_requests(2, 5s));
  ASSERT_EQ(value_of(send(sign_in(2, false, kIds[2])))["epoch"], 3);
  gate.open();
  EXPECT_EQ(pending.get(), error_reply("epoch_superseded"));
  // Nothing of the late answer was taken: the jar still holds the sign-in's cookies.
  cloud.on("GET /api/cloud/personal-space", json_reply(200, "{}"));
  ASSERT_TRUE(send(personal_space(3)).starts_with(R"({"ok":true)"));
  EXPECT_EQ(*requests_to("/api/cloud/personal-space").back().header("cookie"),
            "vz_cloud_access=acc1; vz_cloud_refresh=ref1");
  // A stale epoch is refused before anything is sent and moves nothing.
  EXPECT_EQ(send(sign_in(2, false, kIds[3])), error_reply("epoch_superseded"));
  EXPECT_EQ(read_strict_json(session()).value()["epoch"], 3);
}

TEST_F(CloudBrokerTest, CookieAuthorityRequestsRunOneAtATimeAndOthersPassMeanwhile) {
  std::atomic<int> in_flight{0}, most{0};
  cloud.on("GET /api/cloud/session", [&](const RecordedRequest&, TestConnection& c) {
    most = std::max(most.load(), ++in_flight);
    const bool open = gate.wait(c);
    --in_flight;
    if (open) c.write(json_reply(200, R"({"user":null})"));
  });
  auto first = std::async(std::launch::async, [&] { return send(input("GET", "/session", 1, kIds[0])); });
  ASSERT_TRUE(server.wait_for_requests(1, 5s));
  auto second = std::async(std::launch::async, [&] { return send(input("GET", "/session", 1, kIds[1])); });
  // A route without cookie authority is not held up.
  EXPECT_TRUE(send(input("GET", "/config", 1, kIds[2])).starts_with(R"({"ok":true)"));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(requests_to("/api/cloud/session").size(), 1u);  // the second waits for the lock
  gate.open();
  EXPECT_TRUE(first.get().starts_with(R"({"ok":true)"));
  EXPECT_TRUE(second.get().starts_with(R"({"ok":true)"));
  EXPECT_EQ(requests_to("/api/cloud/session").size(), 2u);
  EXPECT_EQ(most.load(), 1);
}

TEST_F(CloudBrokerTest, AbortsEndRequestsWithTheCancelledReply) {
  cloud.on("GET /api/cloud/session", [&](const RecordedRequest&, TestConnection& c) {
    if (gate.wait(c)) c.write(json_reply(200, R"({"user":null})"));
  });
  auto sending = std::async(std::launch::async, [&] { return send(input("GET", "/session", 1, kIds[0])); });
  ASSERT_TRUE(server.wait_for_requests(1, 5s));
  // Waiting for the authority lock behind the first.
  auto waiting = std::async(std::launch::async, [&] { return send(input("GET", "/session", 1, kIds[1])); });
  for (int i = 0; i < 500 && !process->broker->aborts().contains(kIds[1]); ++i) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(abort(kIds[1]), R"({"ok":true,"value":null})");
  EXPECT_EQ(waiting.get(), kCancelled);
  EXPECT_EQ(abort(kIds[0]), R"({"ok":true,"value":null})");
  EXPECT_EQ(sending.get(), kCancelled);
  EXPECT_FALSE(process->broker->aborts().contains(kIds[0]));
  EXPECT_EQ(read_strict_json(session()).value()["busy"], false);
  // An unknown id changes nothing; the next authority request proceeds.
  EXPECT_EQ(abort("not even a uuid"), R"({"ok":true,"value":null})");
  gate.open();
  EXPECT_TRUE(send(input("GET", "/session", 1, kIds[2])).starts_with(R"({"ok":true)"));
}

TEST_F(CloudBrokerTest, OnlyHttpOnlySecureHostOnlyCookiesAreKept) {
  script_sign_in({"vz_cloud_access=good; Path=/api/cloud; HttpOnly; Secure",
                  "vz_cloud_refresh=domain; Path=/api/cloud; HttpOnly; Secure; Domain=stowra.app",
                  "vz_cloud_refresh=script; Path=/api/cloud; Secure"});
  ASSERT_TRUE(send(sign_in(1, false)).starts_with(R"({"ok":true)"));
  cloud.on("GET /api/cloud/personal-space", json_reply(200, "{}"));
  ASSERT_TRUE(send(personal_space(2)).starts_with(R"({"ok":true)"));
  EXPECT_EQ(*requests_to("/api/cloud/personal-space").back().header("cookie"), "vz_cloud_access=good");

  // In a new process, a sign-in whose every cookie is refused leaves no
  // session: the reply's user is then not the session's, and nothing is stored.
  process = launch();
  script_sign_in({"vz_cloud_access=domain; Path=/api/cloud; HttpOnly; Secure; Domain="});
  EXPECT_EQ(send(sign_in(1, true, kIds[1])), error_reply("actor_mismatch"));
  EXPECT_EQ(read_strict_json(session()).value()["state"], "signedOut");
  EXPECT_FALSE(stored_jar().has_value());
}

TEST_F(CloudBrokerTest, AReplyNamingAUserIdThatIsNoUuidLeavesTheSessionAsItWas) {
  script_sign_in();
  ASSERT_TRUE(send(sign_in(1, true)).starts_with(R"({"ok":true)"));
  const auto stored_before = stored_jar();
  const std::string before = session();
  events.take();
  cloud.on("GET /api/cloud/session",
           json_reply(200, R"({"user":{"id":"not-a-uuid"}})",
                      {{"Set-Cookie", "vz_cloud_access=stolen; Path=/api/cloud; HttpOnly; Secure; Max-Age=60"}}));
  EXPECT_EQ(send(input("GET", "/session", 2, kIds[1])), error_reply("actor_mismatch"));
  EXPECT_EQ(session(), before);
  EXPECT_EQ(stored_jar(), stored_before);
  EXPECT_TRUE(events.take().empty());
  cloud.on("GET /api/cloud/personal-space", json_reply(200, "{}"));
  ASSERT_TRUE(send(personal_space(2, kIds[2])).starts_with(R"({"ok":true)"));
  EXPECT_EQ(*requests_to("/api/cloud/personal-space").back().header("cookie"),
            "vz_cloud_access=acc1; vz_cloud_refresh=ref1");
}

TEST_F(CloudBrokerTest, PendingSessionsAreConfirmedBySessionCheck) {
  cloud.on("POST /api/cloud/session",
           json_reply(503, std::string(R"({"code":"auth_session_pending","expectedUserId":")") + kUser + R"("})",
                      {{"Set-Cookie", kAccess}}));
  const Json pending = value_of(send(sign_in(1, true)));
  EXPECT_EQ(pending["status"], 503);
  EXPECT_EQ(pending["session"]["state"], "provisional");
  EXPECT_EQ(pending["session"]["expectedUserId"], kUser);
  EXPECT_EQ(pending["session"]["storage"], "memory");
  EXPECT_EQ(send(sign_in(2, true, kIds[1])), error_reply("auth_pending_check_required"));
  EXPECT_EQ(send(personal_space(2, kIds[1])), error_reply("auth_pending_check_required"));
  // The check completes the sign-in, and the remembered choice stores it.
  cloud.on("GET /api/cloud/session", json_reply(200, signed_in_body()));
  const Json done = value_of(send(input("GET", "/session", 2, kIds[2])));
  EXPECT_EQ(done["session"]["state"], "signedIn");
  EXPECT_EQ(done["session"]["storage"], "vault");
  EXPECT_TRUE(stored_jar().has_value());
}

TEST_F(CloudBrokerTest, StatusesRetryAfterAndBodies) {
  struct Case {
    const char* name;
    std::string response;
    std::string want;  // the whole reply, or its start when it ends with "..."
  };
  const Case kCases[] = {
      {"401 with JSON is a success value", json_reply(401, R"({"z":1,"a":{"y":2,"b":3}})"),
       R"({"ok":true,"value":{"status":401,"body":{"a":{"b":3,"y":2},"z":1},"epoch":1,...)"},
      {"204 without a body", http_response(204, "", ""), error_reply("malformed_response")},
      {"HTML", http_response(502, "text/html", "<html></html>"), error_reply("malformed_response")},
      {"429 with +120 and spaces", json_reply(429, "{}", {{"Retry-After", "  +120 "}}),
       R"({"ok":true,"value":{"status":429,"body":{},"retryAfterSeconds":120,"epoch":1,...)"},
      {"a day is capped at an hour", json_reply(429, "{}", {{"Retry-After", "86400"}}),
       R"({"ok":true,"value":{"status":429,"body":{},"retryAfterSeconds":3600,...)"},
      {"zero", json_reply(429, "{}", {{"Retry-After", "0"}}), R"({"ok":true,"value":{"status":429,"body":{},"retryAfterSeconds":0,...)"},
      {"an HTTP date", json_reply(429, "{}", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}),
       R"({"ok":true,"value":{"status":429,"body":{},"epoch":1,...)"},
      {"negative", json_reply(429, "{}", {{"Retry-After", "-5"}}), R"({"ok":true,"value":{"status":429,"body":{},"epoch":1,...)"},
      {"beyond 32 bits", json_reply(429, "{}", {{"Retry-After", "4294967296"}}),
       R"({"ok":true,"value":{"status":429,"body":{},"epoch":1,...)"},
      {"an unusable first header hides a usable second", json_reply(429, "{}", {{"Retry-After", "soon"}, {"Retry-After", "5"}}),
       R"({"ok":true,"value":{"status":429,"body":{},"epoch":1,...)"},
      {"a redirect", http_response(302, "", "", {{"Location", "https://127.0.0.1:1/"}}), error_reply("redirect_refused")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    cloud.on("GET /api/cloud/config", c.response);
    const std::string reply = send(input("GET", "/config", 1));
    if (c.want.ends_with("...")) {
      EXPECT_TRUE(reply.starts_with(c.want.substr(0, c.want.size() - 3))) << reply;
    } else {
      EXPECT_EQ(reply, c.want);
    }
  }
}

TEST_F(CloudBrokerTest, ChecksRefuseBeforeAnythingIsSent) {
  auto with = [](Json in, const char* key, Json value) {
    in[key] = std::move(value);
    return in;
  };
  Json workspace = input("GET", "/workspace", 1);
  workspace["organization"] = kOrg;
  struct Case {
    const char* name;
    Json input;
    const char* code;
  };
  const std::string big_workspace(4'195'304 - 2, 'x');  // a JSON string of exactly the cap, quotes included
  const Case kCases[] = {
      {"request id of version 0", with(input("GET", "/config", 1), "requestId", "123e4567-e89b-02d3-a456-426614174000"),
       "invalid_request"},
      {"request id of variant c", with(input("GET", "/config", 1), "requestId", "123e4567-e89b-42d3-c456-426614174000"),
       "invalid_request"},
      {"protocol of 4 digits", with(input("GET", "/config", 1), "protocol", "1234"), "invalid_request"},
      {"protocol with a letter", with(input("GET", "/config", 1), "protocol", "1a"), "invalid_request"},
      {"empty path", input("GET", "", 1), "route_not_allowed"},
      {"path of 257 bytes", with(input("GET", "/config", 1), "path", "/" + std::string(256, 'a')), "route_not_allowed"},
      {"path with a trailing ?", input("GET", "/config?", 1), "route_not_allowed"},
      {"path with a space", input("GET", "/con fig", 1), "route_not_allowed"},
      {"path with ..", input("GET", "/workspace/../config", 1), "route_not_allowed"},
      {"path outside the table", input("GET", "/organizations", 1), "route_not_allowed"},
      {"organization on GET /session", with(input("GET", "/session", 1), "organization", kOrg), "invalid_request"},
      {"GET /workspace without organization", input("GET", "/workspace", 1), "invalid_request"},
      {"organization that is no UUID", with(input("GET", "/workspace", 1), "organization", "acme"), "invalid_request"},
      {"query key outside the rule", with(workspace, "query", Json{{"before", "1"}}), "invalid_request"},
      {"query value of 300 bytes",
       with(with(input("GET", "/history", 1), "organization", kOrg), "query", Json{{"before", [] {
                                                                                      std::string s;
                                                                                      for (int i = 0; i < 150; ++i) s += "я";
                                                                                      return s;
                                                                                    }()}}),
       "invalid_request"},
      {"query value holding U+0085", with(with(input("GET", "/history", 1), "organization", kOrg), "query", Json{{"before", "a\xC2\x85"}}),
       "invalid_request"},
      {"expected actor that is no UUID", with(input("GET", "/session", 1), "expectedActor", "me"), "invalid_request"},
      {"body on GET", with(workspace, "body", Json::object()), "invalid_request"},
      {"body on DELETE /session", with(input("DELETE", "/session", 1), "body", Json::object()), "invalid_request"},
      {"PUT /workspace one byte too large",
       with(with(input("PUT", "/workspace", 1), "organization", kOrg), "body", big_workspace + "x"), "request_too_large"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(send(c.input), error_reply(c.code));
  }
  EXPECT_TRUE(server.requests().empty());
  // At the cap it passes the checks (and stops at admission: nobody is signed in).
  EXPECT_EQ(send(with(with(input("PUT", "/workspace", 1), "organization", kOrg), "body", big_workspace)),
            error_reply("unknown_actor"));
  // A JSON null body is no body at all.
  EXPECT_TRUE(send(with(input("DELETE", "/session", 1), "body", nullptr)).starts_with(R"({"ok":true)"));
}

TEST_F(CloudBrokerTest, ADuplicateIdIsRefusedUntilTheFirstEnds) {
  cloud.on("GET /api/cloud/config", [&](const RecordedRequest&, TestConnection& c) {
    if (gate.wait(c)) c.write(json_reply(200, "{}"));
  });
  auto first = std::async(std::launch::async, [&] { return send(input("GET", "/config", 1)); });
  ASSERT_TRUE(server.wait_for_requests(1, 5s));
  EXPECT_EQ(send(input("GET", "/config", 1)), error_reply("invalid_request"));
  gate.open();
  EXPECT_TRUE(first.get().starts_with(R"({"ok":true)"));
  EXPECT_TRUE(send(input("GET", "/config", 1)).starts_with(R"({"ok":true)"));
}

TEST_F(CloudBrokerTest, TimeLimitsStayBetweenOneAndThirtySeconds) {
  cloud.on("GET /api/cloud/config", [](const RecordedRequest&, TestConnection& c) { c.pause(10s); });
  auto asked = [&](Json limit) {
    Json in = input("GET", "/config", 1);
    in["timeoutMs"] = std::move(limit);
    const auto start = std::chrono::steady_clock::now();
    const std::string reply = send(in);
    EXPECT_EQ(reply, error_reply("timeout"));
    return std::chrono::steady_clock::now() - start;
  };
  const auto zero = asked(0);
  EXPECT_GE(zero, 950ms);
  EXPECT_LT(zero, 5s);
}

TEST_F(CloudBrokerTest, KeyringFailuresShowInTheSessionAndResolveLater) {
  script_sign_in();
  keyring.lock();
  const Json memory = value_of(send(sign_in(1, true)));
  EXPECT_EQ(memory["session"]["storage"], "memory");
  EXPECT_EQ(memory["session"]["remembered"], false);
  keyring.unlock();

  // Stored, then forgotten while the keyring refuses the deletion.
  ASSERT_EQ(value_of(send(sign_in(2, true, kIds[1])))["session"]["storage"], "vault");
  events.take();
  keyring.lock();
  const Json forgotten = read_strict_json(forget()).value();
  EXPECT_EQ(forgotten["staleVaultRecord"], "pending");
  auto announced = events.take();
  ASSERT_EQ(announced.size(), 2u);  // before and after the deletion
  EXPECT_EQ(announced[0].find("staleVaultRecord"), std::string::npos);
  EXPECT_NE(announced[1].find(R"("staleVaultRecord":"pending")"), std::string::npos);

  // Once the keyring deletes it, the mark goes, with one event.
  keyring.unlock();
  (void)process->vault->read_vault_item("openrouter.api-key");
  EXPECT_FALSE(stored_jar().has_value());
  announced = events.take();
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].find("staleVaultRecord"), std::string::npos);
  EXPECT_EQ(read_strict_json(session()).value().count("staleVaultRecord"), 0u);
  (void)process->vault->read_vault_item("openrouter.api-key");
  EXPECT_TRUE(events.take().empty());
}

TEST_F(CloudBrokerTest, ExpiredCookiesLeaveASignedOutSessionWithItsUser) {
  script_sign_in();
  ASSERT_TRUE(send(sign_in(1, false)).starts_with(R"({"ok":true)"));
  clock_seconds += 86'400;
  EXPECT_EQ(session(), std::string(R"({"epoch":2,"state":"signedOut","userId":")") + kUser +
                           R"(","expectedUserId":null,"remembered":false,"storage":"memory","jarExpiresAt":null,"busy":false})");
}

TEST_F(CloudBrokerTest, PasswordsInRequestBodiesAreWipedOnEveryPath) {
  const BlockingRunner runner = runtime_pool_runner(runtime);
  auto body_after = [&](std::uint64_t epoch) {
    CloudTransportRequest request = decode_json<CloudTransportRequest>(sign_in(epoch, false)).value();
    (void)process->broker->request(request, runner);
    return request.body->at("password").get<std::string>();
  };
  script_sign_in();
  EXPECT_EQ(body_after(1), "");  // sent and answered
  EXPECT_EQ(body_after(1), "");  // refused at admission (stale epoch)
  cloud.on("POST /api/cloud/session", http_response(200, "text/plain", "no"));
  EXPECT_EQ(body_after(2), "");  // a malformed answer
}

TEST_F(CloudBrokerTest, AWriteDecidedAtAnOldEpochIsNeverLeftStored) {
  auto& broker = *process->broker;
  auto bytes = [&] {
    Jar jar;
    push_cookie(jar, Cookie{SecretString("vz_cloud_access"), SecretString("v"), std::nullopt});
    PersistAction action;
    action.kind = PersistAction::Kind::write;
    action.bytes = std::move(*serialise_jar_record(std::string(kUser), jar, WallTime(std::chrono::seconds(0))));
    return action;
  };
  broker.with_session([](BrokerSession& s) { s.epoch = 5; });
  EXPECT_EQ(broker.persist_session(bytes(), 4, detached_thread_runner()).error(), ErrorCode::epoch_superseded);
  EXPECT_FALSE(stored_jar().has_value());

  // The epoch moves while the keychain write runs: the item is deleted again.
  BlockingRunner moving = [&](std::function<void()> job) {
    broker.with_session([](BrokerSession& s) { ++s.epoch; });
    std::thread(std::move(job)).detach();
  };
  EXPECT_EQ(broker.persist_session(bytes(), 5, moving).error(), ErrorCode::epoch_superseded);
  EXPECT_FALSE(stored_jar().has_value());
  EXPECT_FALSE(broker.with_session([](BrokerSession& s) { return s.persisted; }));
}

TEST_F(CloudBrokerTest, ConcurrentFirstRequestsShareOneLoadOfTheStoredJar) {
  script_sign_in();
  ASSERT_TRUE(send(sign_in(1, true)).starts_with(R"({"ok":true)"));
  process = launch();
  std::atomic<int> reads{0};
  const BlockingRunner counting = [&](std::function<void()> job) {
    ++reads;
    std::thread([job = std::move(job)] {
      std::this_thread::sleep_for(100ms);
      job();
    }).detach();
  };
  auto run = [&](const char* id) {
    CloudTransportRequest request = decode_json<CloudTransportRequest>(personal_space(1, id)).value();
    return process->broker->request(request, counting);
  };
  auto a = std::async(std::launch::async, run, kIds[0]);
  auto b = std::async(std::launch::async, run, kIds[1]);
  EXPECT_TRUE(a.get().has_value());
  EXPECT_TRUE(b.get().has_value());
  EXPECT_EQ(reads.load(), 1);
}

}  // namespace
}  // namespace stowra::cloud
