// The session rules of the cloud broker without a network: the stored jar
// record, the admission gate and its effects, the request builder, the
// Set-Cookie rules and the transition table, all on a pinned clock.
#include <gtest/gtest.h>

#include "cloud/cookie_jar.h"
#include "cloud/routes.h"
#include "cloud/session.h"

namespace stowra::cloud {
namespace {

using std::chrono::seconds;

// 2026-03-01T09:30:00Z
const WallTime kNow = WallTime(seconds(1'772'357'400));
constexpr std::int64_t kNowSeconds = 1'772'357'400;
const std::string kUser = "123e4567-e89b-42d3-a456-426614174000";
const std::string kOther = "223e4567-e89b-42d3-a456-426614174000";

Cookie cookie(std::string name, std::string value, std::optional<std::int64_t> expires = std::nullopt) {
  return Cookie{SecretString(std::move(name)), SecretString(std::move(value)), expires};
}

std::vector<std::string> names(const Jar& jar) {
  std::vector<std::string> out;
  for (const auto& c : jar.cookies) out.push_back(c.name.view() + "=" + c.value.view());
  return out;
}

const RouteRule& rule(const char* method, const char* path) {
  const auto segments = split_path_segments(path);
  const RouteRule* found = match_route(method, segments);
  if (found == nullptr) throw std::logic_error("no rule");
  return *found;
}

CloudTransportRequest request(std::string method, std::string path, std::uint64_t epoch = 1) {
  CloudTransportRequest r;
  r.request_id = kUser;
  r.epoch = epoch;
  r.method = std::move(method);
  r.path = std::move(path);
  r.protocol = "1";
  return r;
}

BrokerSession signed_in(std::uint64_t epoch = 1) {
  BrokerSession s;
  s.epoch = epoch;
  s.state = SessionPhase::signed_in;
  s.user_id = kUser;
  push_cookie(s.jar, cookie("vz_cloud_access", "a1"));
  s.storage = SessionStorage::memory;
  return s;
}

BrokerSession provisional(std::uint64_t epoch = 1) {
  BrokerSession s;
  s.epoch = epoch;
  s.state = SessionPhase::provisional;
  s.expected_user_id = kUser;
  push_cookie(s.jar, cookie("vz_cloud_access", "a1"));
  return s;
}

// --- the stored record ---------------------------------------------------------------

TEST(JarRecord, WritesTheStoredFormInItsFixedOrderAndReadsItBack) {
  Jar jar;
  push_cookie(jar, cookie("vz_cloud_access", "a\"b", 1'772'443'800));
  push_cookie(jar, cookie("vz_cloud_refresh", "r", std::nullopt));
  auto bytes = serialise_jar_record(kUser, jar, kNow + std::chrono::milliseconds(250));
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->view(),
            R"({"version":1,"user_id":")" + kUser +
                R"(","saved_at":"2026-03-01T09:30:00.25Z","jar":{"cookies":[)"
                R"({"name":"vz_cloud_access","value":"a\"b","expires_at":1772443800},)"
                R"({"name":"vz_cloud_refresh","value":"r","expires_at":null}]}})");
  auto back = read_jar_record(bytes->view());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->version, 1);
  EXPECT_EQ(back->user_id, kUser);
  EXPECT_EQ(names(back->jar), (std::vector<std::string>{"vz_cloud_access=a\"b", "vz_cloud_refresh=r"}));
  EXPECT_EQ(back->jar.cookies[0].expires_at, 1'772'443'800);
  EXPECT_FALSE(back->jar.cookies[1].expires_at.has_value());

  auto anonymous = serialise_jar_record(std::nullopt, Jar{}, kNow);
  EXPECT_EQ(anonymous->view(), R"({"version":1,"user_id":null,"saved_at":"2026-03-01T09:30:00Z","jar":{"cookies":[]}})");
}

TEST(JarRecord, ReaderTakesWhatTheRulesAllowAndNothingElse) {
  const std::string cookie_object = R"({"name":"n","value":"v","expires_at":5})";
  struct Case {
    const char* name;
    std::string text;
    bool readable;
  };
  const Case kCases[] = {
      {"members in another order", R"({"jar":{"cookies":[]},"saved_at":"x","version":1})", true},
      {"user_id null", R"({"version":1,"user_id":null,"jar":{"cookies":[]},"saved_at":"x"})", true},
      {"extra members at every level",
       R"({"version":1,"extra":[1,{"a":2}],"jar":{"cookies":[{"name":"n","value":"v","more":true}],"x":0},"saved_at":"x"})",
       true},
      {"array forms", R"([1,null,[[["n","v",null]]],"x"])", true},
      {"version 2 reads (the loader refuses it)", R"({"version":2,"jar":{"cookies":[]},"saved_at":"x"})", true},
      {"white space after", std::string(R"({"version":1,"jar":{"cookies":[]},"saved_at":"x"})") + " \n", true},
      {"a member twice", R"({"version":1,"version":1,"jar":{"cookies":[]},"saved_at":"x"})", false},
      {"a cookie member twice", R"({"version":1,"jar":{"cookies":[{"name":"n","name":"m","value":"v"}]},"saved_at":"x"})",
       false},
      {"version 256", R"({"version":256,"jar":{"cookies":[]},"saved_at":"x"})", false},
      {"version as a fraction", R"({"version":1.0,"jar":{"cookies":[]},"saved_at":"x"})", false},
      {"no saved_at", R"({"version":1,"jar":{"cookies":[]}})", false},
      {"no jar", R"({"version":1,"saved_at":"x"})", false},
      {"a cookie without a value", R"({"version":1,"jar":{"cookies":[{"name":"n"}]},"saved_at":"x"})", false},
      {"an expiry beyond 64 bits", R"({"version":1,"jar":{"cookies":[{"name":"n","value":"v","expires_at":9223372036854775808}]},"saved_at":"x"})",
       false},
      {"an expiry as text", R"({"version":1,"jar":{"cookies":[{"name":"n","value":"v","expires_at":"5"}]},"saved_at":"x"})",
       false},
      {"a second value", R"({"version":1,"jar":{"cookies":[]},"saved_at":"x"} {})", false},
      {"not JSON", "version=1", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_jar_record(c.text).has_value(), c.readable);
  }
}

TEST(JarRecord, InstallSignsInOnlyWithAUserAndCookies) {
  JarRecord full{1, kUser, {}, "x"};
  push_cookie(full.jar, cookie("vz_cloud_access", "a"));
  auto session = install_jar_record(std::move(full));
  EXPECT_EQ(session.state, SessionPhase::signed_in);
  EXPECT_EQ(session.user_id, kUser);
  EXPECT_EQ(session.epoch, 1u);
  EXPECT_TRUE(session.remembered && session.persisted);
  EXPECT_EQ(session.storage, SessionStorage::vault);

  auto no_user = install_jar_record(JarRecord{1, std::nullopt, {}, "x"});
  EXPECT_EQ(no_user.state, SessionPhase::signed_out);
  EXPECT_TRUE(no_user.remembered && no_user.persisted);
  EXPECT_EQ(no_user.storage, SessionStorage::vault);
}

// --- jar and snapshot ------------------------------------------------------------------

TEST(Jar, ExpiryAtNowRemovesAndOrderFollowsTheLatestSetting) {
  Jar jar;
  push_cookie(jar, cookie("a", "1", kNowSeconds));
  push_cookie(jar, cookie("b", "2", kNowSeconds + 1));
  push_cookie(jar, cookie("c", "3"));
  push_cookie(jar, cookie("a", "4"));
  remove_cookie(jar, "a");
  EXPECT_EQ(names(jar), (std::vector<std::string>{"b=2", "c=3"}));
  push_cookie(jar, cookie("d", "5", kNowSeconds));
  drop_expired_cookies(jar, kNow);
  EXPECT_EQ(names(jar), (std::vector<std::string>{"b=2", "c=3"}));
}

TEST(Snapshot, AnEmptiedJarSignsOutButKeepsTheUserId) {
  BrokerSession s = signed_in(3);
  s.jar.cookies.clear();
  push_cookie(s.jar, cookie("vz_cloud_access", "a", kNowSeconds));
  s.stale_vault_record = vault::ItemRevocation::pending;
  auto snapshot = session_snapshot(s, kNow);
  EXPECT_EQ(write_compact(write_cloud_session_state(snapshot)).value(),
            R"({"epoch":3,"state":"signedOut","userId":")" + kUser +
                R"(","expectedUserId":null,"remembered":false,"storage":"memory","jarExpiresAt":null,"busy":false,"staleVaultRecord":"pending"})");

  BrokerSession fresh;
  EXPECT_EQ(write_compact(write_cloud_session_state(session_snapshot(fresh, kNow))).value(),
            R"({"epoch":1,"state":"signedOut","userId":null,"expectedUserId":null,"remembered":false,"storage":"none","jarExpiresAt":null,"busy":false})");

  BrokerSession two = signed_in();
  push_cookie(two.jar, cookie("vz_cloud_refresh", "r", kNowSeconds + 86'400));
  push_cookie(two.jar, cookie("vz_cloud_access", "x", kNowSeconds + 60));
  EXPECT_EQ(session_snapshot(two, kNow).jar_expires_at, "2026-03-01T09:31:00Z");
}

// --- admission -------------------------------------------------------------------------

TEST(AdmissionGate, DecidesByTheRulesInOrder) {
  struct Case {
    const char* name;
    BrokerSession session;
    const char* method;
    const char* path;
    std::uint64_t epoch;
    std::optional<std::string> actor;
    std::optional<ErrorCode> want;
  };
  std::vector<Case> cases;
  cases.push_back({"no session route passes with any epoch", signed_in(4), "GET", "/config", 1, {}, std::nullopt});
  cases.push_back({"stale epoch on sign-in", BrokerSession{}, "POST", "/session", 7, {}, ErrorCode::epoch_superseded});
  cases.push_back({"sign-in while provisional", provisional(), "POST", "/session", 1, {}, ErrorCode::auth_pending_check_required});
  cases.push_back({"session check while provisional", provisional(), "GET", "/session", 1, {}, std::nullopt});
  cases.push_back({"sign-out while provisional", provisional(), "DELETE", "/session", 1, {}, std::nullopt});
  cases.push_back({"second factor while provisional", provisional(), "POST", "/mfa/verify", 1, kUser,
                   ErrorCode::auth_pending_check_required});
  cases.push_back({"optional with an actor while signed out", BrokerSession{}, "GET", "/session", 1, kOther, std::nullopt});
  cases.push_back({"optional with another actor", signed_in(), "GET", "/session", 1, kOther, ErrorCode::actor_mismatch});
  cases.push_back({"required while signed out", BrokerSession{}, "GET", "/personal-space", 1, kUser, ErrorCode::unknown_actor});
  cases.push_back({"required without an actor", signed_in(), "GET", "/personal-space", 1, {}, ErrorCode::unknown_actor});
  std::string upper = kUser;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  cases.push_back({"required with the actor in other case", signed_in(), "GET", "/personal-space", 1, upper, std::nullopt});
  cases.push_back({"required with another actor", signed_in(), "GET", "/personal-space", 1, kOther, ErrorCode::actor_mismatch});
  BrokerSession no_user = signed_in();
  no_user.user_id.reset();
  cases.push_back({"required, signed in without a user id", std::move(no_user), "GET", "/personal-space", 1, kUser, ErrorCode::actor_mismatch});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = request(c.method, c.path, c.epoch);
    r.expected_actor = c.actor;
    const RouteRule& route = rule(c.method, c.path);
    EXPECT_EQ(admit_cloud_request(c.session, r, route.cookie_authority, route.session), c.want);
  }
}

TEST(AdmissionEffects, RaiseTheEpochRecordRememberSetBusyAndBuildTheCookieHeader) {
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    std::uint64_t epoch_after;
    bool remember_recorded;
    bool busy;
    std::optional<std::string> cookie;
  };
  const Case kCases[] = {
      {"sign-in raises the epoch and records remember", "POST", "/session", 2, true, true, std::nullopt},
      {"registration records remember", "POST", "/register", 2, true, true, std::nullopt},
      {"session check leaves the epoch", "GET", "/session", 1, false, true, "vz_cloud_access=a1; vz_cloud_refresh=r1"},
      {"sign-out raises the epoch and sends cookies", "DELETE", "/session", 2, false, true,
       "vz_cloud_access=a1; vz_cloud_refresh=r1"},
      {"config sends no cookie", "GET", "/config", 1, false, false, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    BrokerSession s = signed_in();
    push_cookie(s.jar, cookie("vz_cloud_refresh", "r1"));
    push_cookie(s.jar, cookie("vz_cloud_stale", "x", kNowSeconds));
    s.busy = !c.busy;
    auto r = request(c.method, c.path);
    r.remember = true;
    if (std::string_view(c.path) == "/session" && std::string_view(c.method) == "POST") {
      s = BrokerSession{};  // signing in from signed out
    }
    auto admitted = apply_admission(s, r, rule(c.method, c.path), kNow);
    ASSERT_TRUE(admitted.has_value());
    EXPECT_EQ(admitted->epoch, c.epoch_after);
    EXPECT_EQ(s.epoch, c.epoch_after);
    EXPECT_EQ(admitted->remember_recorded, c.remember_recorded);
    EXPECT_EQ(admitted->remember, c.remember_recorded);
    EXPECT_EQ(s.busy, c.busy);
    EXPECT_EQ(admitted->cookie_header ? std::optional<std::string>(admitted->cookie_header->view()) : std::nullopt,
              c.cookie);
  }
  // A refusal changes nothing.
  BrokerSession stale;
  auto refused = apply_admission(stale, request("POST", "/session", 9), rule("POST", "/session"), kNow);
  EXPECT_EQ(refused.error(), ErrorCode::epoch_superseded);
  EXPECT_EQ(stale.epoch, 1u);
  EXPECT_FALSE(stale.busy);
}

TEST(TransportRequest, UrlQueryAndHeadersInTheirFixedOrder) {
  auto r = request("GET", "/history");
  r.query = std::map<std::string, std::string>{{"b", "x y"}, {"a", "ä&*-._~"}};
  r.organization = kUser;
  r.protocol = "3";
  auto built = build_transport_request({"https://cloud.test", "/api/cloud", 8'388'608}, r, 524'288,
                                       SecretString("vz_cloud_access=a1"), SecretString("{}"), std::chrono::seconds(5));
  EXPECT_EQ(built.method, "GET");
  EXPECT_EQ(built.url, "https://cloud.test/api/cloud/history?a=%C3%A4%26*-._%7E&b=x+y");
  std::vector<std::string> headers;
  for (const auto& h : built.headers) headers.push_back(h.name + ": " + h.value.view());
  EXPECT_EQ(headers, (std::vector<std::string>{"accept: application/json", "origin: https://cloud.test",
                                               "x-stowra-protocol: 3", "x-organization-id: " + kUser,
                                               "content-type: application/json", "cookie: vz_cloud_access=a1"}));
  EXPECT_EQ(built.body, "{}");
  EXPECT_EQ(built.response_cap, 524'288u);
  EXPECT_EQ(built.time_limit, std::chrono::seconds(5));

  auto bare = build_transport_request({"https://cloud.test", "/api/cloud", 8'388'608}, request("GET", "/workspace"),
                                      16'777'216, std::nullopt, std::nullopt, std::chrono::seconds(30));
  EXPECT_EQ(bare.url, "https://cloud.test/api/cloud/workspace");
  EXPECT_EQ(bare.headers.size(), 3u);
  EXPECT_FALSE(bare.body.has_value());
  EXPECT_EQ(bare.response_cap, 8'388'608u);
}

// --- Set-Cookie ------------------------------------------------------------------------

TEST(SetCookie, AcceptsOnlySessionCookiesUnderTheStrictRules) {
  const std::string ok = "; Path=/api/cloud; HttpOnly; Secure";
  const std::string big(8'193, 'v');
  struct Case {
    const char* name;
    std::string header;
    std::string want;  // "ignore", "remove NAME" or "set NAME=VALUE@EXPIRY"
  };
  const Case kCases[] = {
      {"access capped at a day", "vz_cloud_access=a1" + ok + "; Max-Age=999999",
       "set vz_cloud_access=a1@" + std::to_string(kNowSeconds + 86'400)},
      {"refresh capped at thirty days", "vz_cloud_refresh=r1" + ok + "; Max-Age=99999999",
       "set vz_cloud_refresh=r1@" + std::to_string(kNowSeconds + 2'592'000)},
      {"no Max-Age, no expiry", " vz_cloud_access = a1 " + ok, "set vz_cloud_access=a1@none"},
      {"attribute names in any case, SameSite ignored", "vz_cloud_access=a1; path=/api/cloud; HTTPONLY; secure=1; SameSite=Strict; Expires=x",
       "set vz_cloud_access=a1@none"},
      {"Max-Age +60", "vz_cloud_access=a1" + ok + "; Max-Age=+60", "set vz_cloud_access=a1@" + std::to_string(kNowSeconds + 60)},
      {"a later Max-Age wins", "vz_cloud_access=a1" + ok + "; Max-Age=0; Max-Age=60",
       "set vz_cloud_access=a1@" + std::to_string(kNowSeconds + 60)},
      {"Max-Age 0 removes", "vz_cloud_access=a1" + ok + "; Max-Age=0", "remove vz_cloud_access"},
      {"Max-Age -1 removes", "vz_cloud_refresh=a1" + ok + "; Max-Age=-1", "remove vz_cloud_refresh"},
      {"an empty value removes", "vz_cloud_access=" + ok, "remove vz_cloud_access"},
      {"a Domain attribute", "vz_cloud_access=a1" + ok + "; Domain=stowra.app", "ignore"},
      {"an empty Domain attribute", "vz_cloud_access=a1" + ok + "; Domain", "ignore"},
      {"no HttpOnly", "vz_cloud_access=a1; Path=/api/cloud; Secure", "ignore"},
      {"no Secure", "vz_cloud_access=a1; Path=/api/cloud; HttpOnly", "ignore"},
      {"no Path", "vz_cloud_access=a1; HttpOnly; Secure", "ignore"},
      {"a trailing slash in the path", "vz_cloud_access=a1; Path=/api/cloud/; HttpOnly; Secure", "ignore"},
      {"the path in capitals", "vz_cloud_access=a1; Path=/API/cloud; HttpOnly; Secure", "ignore"},
      {"a space in the value", "vz_cloud_access=a b" + ok, "ignore"},
      {"a value of 8,193 bytes", "vz_cloud_access=" + big + ok, "ignore"},
      {"Max-Age abc", "vz_cloud_access=a1" + ok + "; Max-Age=abc", "ignore"},
      {"Max-Age without a value", "vz_cloud_access=a1" + ok + "; Max-Age", "ignore"},
      {"Max-Age beyond 64 bits", "vz_cloud_access=a1" + ok + "; Max-Age=9223372036854775808", "ignore"},
      {"another cookie name", "session=a1" + ok, "ignore"},
      {"a name in other case", "VZ_CLOUD_ACCESS=a1" + ok, "ignore"},
      {"no attributes at all", "vz_cloud_access=a1", "ignore"},
      {"no equals sign", "vz_cloud_access" + ok, "ignore"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto change = read_set_cookie(c.header, kNow);
    std::string got = "ignore";
    if (auto* removal = std::get_if<RemoveCookie>(&change)) got = "remove " + removal->name;
    if (auto* set = std::get_if<Cookie>(&change))
      got = "set " + set->name.view() + "=" + set->value.view() + "@" +
            (set->expires_at ? std::to_string(*set->expires_at) : std::string("none"));
    EXPECT_EQ(got, c.want);
  }
}

// --- absorption ------------------------------------------------------------------------

std::vector<HttpHeader> set_cookies(std::initializer_list<const char*> values) {
  std::vector<HttpHeader> out;
  for (const char* v : values) out.emplace_back("set-cookie", v);
  return out;
}

const char* kAccessA2 = "vz_cloud_access=a2; Path=/api/cloud; HttpOnly; Secure; Max-Age=600";

struct Exchange {
  BrokerSession before;
  const char* method;
  const char* path;
  bool remember = false;
  std::uint16_t status = 200;
  std::string body = "{}";
  std::vector<HttpHeader> headers;
};

Result<Absorbed, ErrorCode> absorb(BrokerSession& s, Exchange& e) {
  auto r = request(e.method, e.path, s.epoch);
  r.remember = e.remember;
  const RouteRule& route = rule(e.method, e.path);
  auto admitted = apply_admission(s, r, route, kNow);
  if (!admitted) throw std::logic_error("not admitted");
  return absorb_response_cookies(s, r, route, *admitted, e.status, e.headers, read_strict_json(e.body).value(), kNow);
}

TEST(Absorption, TransitionTable) {
  const std::string user_body = R"({"user":{"id":")" + kUser + R"("}})";
  const std::string other_body = R"({"user":{"id":")" + kOther + R"("}})";
  const std::string pending_body = R"({"code":"auth_session_pending","expectedUserId":")" + kOther + R"("})";
  std::string upper_user = kUser;
  for (char& c : upper_user) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* name;
    Exchange exchange;
    SessionPhase state;
    std::optional<std::string> user_id;
    std::uint64_t epoch;  // after absorption
    std::vector<std::string> jar;
    PersistAction::Kind action;
  };
  BrokerSession persisted_in = signed_in();
  persisted_in.persisted = true;
  persisted_in.remembered = true;
  std::vector<Case> cases;
  cases.push_back({"sign-in with remember writes the record",
                   {BrokerSession{}, "POST", "/session", true, 200, user_body, set_cookies({kAccessA2})},
                   SessionPhase::signed_in, kUser, 2, {"vz_cloud_access=a2"}, PersistAction::Kind::write});
  cases.push_back({"sign-in without remember while stored deletes the record",
                   {std::move(persisted_in), "POST", "/session", false, 200, user_body, set_cookies({kAccessA2})},
                   SessionPhase::signed_in, kUser, 2, {"vz_cloud_access=a2"}, PersistAction::Kind::remove});
  cases.push_back({"sign-out with a 500 still clears the jar",
                   {signed_in(), "DELETE", "/session", false, 500, R"({"error":"x"})", set_cookies({kAccessA2})},
                   SessionPhase::signed_out, std::nullopt, 2, {}, PersistAction::Kind::nothing});
  cases.push_back({"provisional check with the user in other case signs in",
                   {provisional(), "GET", "/session", false, 200, R"({"user":{"id":")" + upper_user + R"("}})", {}},
                   SessionPhase::signed_in, upper_user, 1, {"vz_cloud_access=a1"}, PersistAction::Kind::nothing});
  cases.push_back({"provisional check with another user drops the session",
                   {provisional(), "GET", "/session", false, 200, other_body, set_cookies({kAccessA2})},
                   SessionPhase::signed_out, std::nullopt, 2, {}, PersistAction::Kind::nothing});
  cases.push_back({"provisional check with user null drops the session",
                   {provisional(), "GET", "/session", false, 200, R"({"user":null})", {}},
                   SessionPhase::signed_out, std::nullopt, 2, {}, PersistAction::Kind::nothing});
  cases.push_back({"signed in and user null keeps the jar",
                   {signed_in(), "GET", "/session", false, 200, R"({"user":null})", {}},
                   SessionPhase::signed_out, std::nullopt, 1, {"vz_cloud_access=a1"}, PersistAction::Kind::nothing});
  cases.push_back({"pending 503 makes a signed-in session provisional",
                   {signed_in(), "GET", "/session", false, 503, pending_body, {}},
                   SessionPhase::provisional, std::nullopt, 1, {"vz_cloud_access=a1"}, PersistAction::Kind::nothing});
  cases.push_back({"pending with an id that is no UUID changes nothing",
                   {signed_in(), "GET", "/session", false, 503, R"({"code":"auth_session_pending","expectedUserId":"x"})", {}},
                   SessionPhase::signed_in, kUser, 1, {"vz_cloud_access=a1"}, PersistAction::Kind::nothing});
  cases.push_back({"a 401 that empties the jar signs out",
                   {signed_in(), "GET", "/session", false, 401, R"({"error":"expired"})",
                    set_cookies({"vz_cloud_access=; Path=/api/cloud; HttpOnly; Secure"})},
                   SessionPhase::signed_out, std::nullopt, 1, {}, PersistAction::Kind::nothing});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrokerSession s = std::move(c.exchange.before);
    auto absorbed = absorb(s, c.exchange);
    ASSERT_TRUE(absorbed.has_value());
    EXPECT_EQ(s.state, c.state);
    EXPECT_EQ(s.user_id, c.user_id);
    EXPECT_EQ(s.epoch, c.epoch);
    EXPECT_EQ(names(s.jar), c.jar);
    EXPECT_EQ(absorbed->action.kind, c.action);
    EXPECT_FALSE(s.busy);
    EXPECT_EQ(absorbed->snapshot.epoch, s.epoch);
  }
}

TEST(Absorption, SettingTheSameCookieTwiceKeepsTheSecondAtTheEnd) {
  BrokerSession s = signed_in();
  push_cookie(s.jar, cookie("vz_cloud_refresh", "r1"));
  Exchange e{{}, "GET", "/session", false, 200, "{}",
             set_cookies({"vz_cloud_access=x1; Path=/api/cloud; HttpOnly; Secure",
                          "vz_cloud_access=x2; Path=/api/cloud; HttpOnly; Secure", "junk"})};
  ASSERT_TRUE(absorb(s, e).has_value());
  EXPECT_EQ(names(s.jar), (std::vector<std::string>{"vz_cloud_refresh=r1", "vz_cloud_access=x2"}));
}

TEST(Absorption, AMovedEpochAbsorbsNothing) {
  BrokerSession s = signed_in();
  auto r = request("GET", "/workspace");
  r.organization = kUser;
  r.expected_actor = kUser;
  const RouteRule& route = rule("GET", "/workspace");
  auto admitted = apply_admission(s, r, route, kNow);
  ASSERT_TRUE(admitted.has_value());
  ++s.epoch;  // a sign-in was admitted meanwhile
  auto absorbed = absorb_response_cookies(s, r, route, *admitted, 200, set_cookies({kAccessA2}),
                                          read_strict_json(R"({"user":null})").value(), kNow);
  EXPECT_EQ(absorbed.error(), ErrorCode::epoch_superseded);
  EXPECT_EQ(names(s.jar), (std::vector<std::string>{"vz_cloud_access=a1"}));
  EXPECT_EQ(s.state, SessionPhase::signed_in);
}

TEST(Absorption, AReplyWhoseUserIdIsNoUuidChangesNothing) {
  BrokerSession s = signed_in();
  s.remembered = true;
  s.persisted = true;
  Exchange e{{}, "GET", "/session", false, 200, R"({"user":{"id":"not-a-uuid"}})", set_cookies({kAccessA2})};
  auto absorbed = absorb(s, e);
  EXPECT_EQ(absorbed.error(), ErrorCode::actor_mismatch);
  EXPECT_EQ(names(s.jar), (std::vector<std::string>{"vz_cloud_access=a1"}));
  EXPECT_EQ(s.state, SessionPhase::signed_in);
  EXPECT_EQ(s.user_id, kUser);
  EXPECT_FALSE(s.busy);
}

TEST(ActorConfirmation, ComparesIgnoringAsciiCaseOnly) {
  CloudSessionState snapshot;
  EXPECT_TRUE(actor_differs(kUser, snapshot));
  snapshot.user_id = kUser;
  std::string upper = kUser;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(actor_differs(upper, snapshot));
  EXPECT_TRUE(actor_differs(kOther, snapshot));
  EXPECT_TRUE(actor_differs(kUser + " ", snapshot));
}

}  // namespace
}  // namespace stowra::cloud
