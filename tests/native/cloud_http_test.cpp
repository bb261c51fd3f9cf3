// Tests of the HTTPS transport against loopback servers with a run-time CA.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cloud/http.h"
#include "support/http_testing.h"
#include "support/https_test_server.h"
#include "support/test_ca.h"

namespace stowra::cloud {
namespace {

using namespace std::chrono_literals;
using testing::HttpsTestServer;
using testing::RecordedRequest;
using testing::TestConnection;
using testing::http_response;

std::string chunked_response(const std::vector<std::string>& chunks) {
  std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  char size[32];
  for (const auto& c : chunks) {
    std::snprintf(size, sizeof size, "%zx\r\n", c.size());
    out += size + c + "\r\n";
  }
  return out + "0\r\n\r\n";
}

class Transport : public ::testing::Test {
 protected:
  testing::TestCertificateAuthority ca;
  testing::ServerCredentials credentials = ca.issue_server();
  BrokerHttpClient client = testing::build_test_http_client(ca.certificate_pem());

  BrokerHttpRequest get(const HttpsTestServer& server, std::string path = "/x", std::uint64_t cap = 1 << 20) {
    BrokerHttpRequest r;
    r.method = "GET";
    r.url = server.origin() + path;
    r.time_limit = 10s;
    r.response_cap = cap;
    return r;
  }

  // A server that answers every request with the same bytes.
  std::unique_ptr<HttpsTestServer> answering(std::string reply) {
    return std::make_unique<HttpsTestServer>(credentials,
                                             [reply](const RecordedRequest&, TestConnection& c) { c.write(reply); });
  }
};

TEST_F(Transport, RefusesEveryUrlThatIsNotHttpsWithoutConnecting) {
  auto server = answering(http_response(200, "text/plain", "hi"));
  const std::string host = "127.0.0.1:" + std::to_string(server->port());
  for (const std::string& url : {"http://" + host + "/", "HTTPS://" + host + "/", std::string("https:/"), std::string()}) {
    SCOPED_TRACE(url);
    auto r = get(*server);
    r.url = url;
    auto result = client.send(std::move(r), {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, TransportErrorKind::insecure_transport);
  }
  EXPECT_EQ(server->connections_accepted(), 0u);

  BrokerHttpRequest bare;
  bare.method = "GET";
  bare.url = "https://";
  bare.response_cap = 10;
  auto result = client.send(std::move(bare), {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, TransportErrorKind::network);
}

TEST_F(Transport, RefusesMethodsThatAreNoTokenAndHeadersThatCouldInjectBeforeSending) {
  auto server = answering(http_response(200, "text/plain", "hi"));
  for (const char* method : {"", "GE T", "GET\r\n"}) {
    SCOPED_TRACE(method);
    auto r = get(*server);
    r.method = method;
    auto result = client.send(std::move(r), {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), (TransportError{TransportErrorKind::internal, "method"}));
  }
  struct Case {
    const char* name;
    std::string header_name, value;
  };
  const Case kCases[] = {
      {"line feed in value", "x-a", "a\nx-injected: 1"},
      {"carriage return in value", "x-a", "a\rb"},
      {"NUL in value", "x-a", std::string("a\0b", 3)},
      {"DEL in value", "x-a", "a\x7f"},
      {"control byte in value", "x-a", "a\x01"},
      {"colon in name", "x:a", "v"},
      {"empty name", "", "v"},
      {"space in name", "x a", "v"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto r = get(*server);
    r.headers.emplace_back("authorization", "Bearer sk-or-v1-abc");
    r.headers.emplace_back(c.header_name, c.value);
    auto result = client.send(std::move(r), {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, TransportErrorKind::network);
  }
  EXPECT_EQ(server->connections_accepted(), 0u);

  // A tab and bytes above 0x7F are ordinary value bytes.
  auto r = get(*server);
  r.headers.emplace_back("x-ok", "a\tb\xC3\xA9");
  EXPECT_TRUE(client.send(std::move(r), {}));
}

TEST_F(Transport, SendsHeadersInOrderWithDefaultsOnlyWhereAbsentAndTheBodyWithItsLength) {
  auto server = answering(http_response(200, "application/json", "{}"));
  auto r = get(*server, "/api/v1/chat?x=1");
  r.method = "POST";
  r.headers.emplace_back("x-first", "1");
  r.headers.emplace_back("x-dup", "a");
  r.headers.emplace_back("x-dup", "b");
  r.headers.emplace_back("x-empty", "");
  r.body = std::string(5000, 'z');
  ASSERT_TRUE(client.send(std::move(r), {}));

  auto r2 = get(*server);
  r2.headers.emplace_back("accept", "application/json");
  r2.headers.emplace_back("user-agent", "custom");
  ASSERT_TRUE(client.send(std::move(r2), {}));

  const auto seen = server->requests();
  ASSERT_EQ(seen.size(), 2u);
  const RecordedRequest& post = seen[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.target, "/api/v1/chat?x=1");
  EXPECT_EQ(post.body, std::string(5000, 'z'));
  EXPECT_EQ(*post.header("content-length"), "5000");
  EXPECT_EQ(*post.header("accept"), "*/*");
  EXPECT_EQ(*post.header("user-agent"), testing::kTestUserAgent);
  EXPECT_EQ(post.header("expect"), nullptr);
  EXPECT_EQ(post.header("content-type"), nullptr);
  ASSERT_NE(post.header("x-empty"), nullptr);
  EXPECT_EQ(*post.header("x-empty"), "");
  std::vector<std::string> order;
  for (const auto& [n, v] : post.headers)
    if (n.starts_with("x-")) order.push_back(n + "=" + v);
  EXPECT_EQ(order, (std::vector<std::string>{"x-first=1", "x-dup=a", "x-dup=b", "x-empty="}));

  EXPECT_EQ(seen[1].count("accept"), 1u);
  EXPECT_EQ(*seen[1].header("accept"), "application/json");
  EXPECT_EQ(*seen[1].header("user-agent"), "custom");
  // Both exchanges went over one kept-alive connection.
  EXPECT_EQ(server->connections_accepted(), 1u);
}

TEST_F(Transport, AnAgentWithControlBytesLeavesOnlyTheUnavailableClient) {
  EXPECT_TRUE(build_broker_http_client("Stowra-Desktop/0.22.0 (linux; x86_64)").available());
  EXPECT_TRUE(build_broker_http_client("agent\twith tab").available());
  EXPECT_FALSE(build_broker_http_client("agent\n").available());
  EXPECT_FALSE(build_broker_http_client("agent\x7f").available());
}

TEST_F(Transport, ReturnsEveryNonRedirectStatusWithItsBody) {
  for (int status : {200, 204, 400, 401, 404, 429, 500}) {
    SCOPED_TRACE(status);
    const std::string body = status == 204 ? "" : "body " + std::to_string(status);
    auto server = answering(http_response(status, "text/plain", body));
    auto result = client.send(get(*server), {});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, status);
    EXPECT_EQ(result->body, body);
  }
}

TEST_F(Transport, RefusesEveryRedirectAndNeverContactsTheLocation) {
  auto elsewhere = answering(http_response(200, "text/plain", "followed"));
  for (int status : {301, 302, 303, 304, 307, 308}) {
    SCOPED_TRACE(status);
    auto server = answering(http_response(status, "", "", {{"Location", elsewhere->origin() + "/"},
                                                           {"Set-Cookie", "s=1"}}));
    auto result = client.send(get(*server), {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, TransportErrorKind::redirect_refused);
  }
  EXPECT_EQ(elsewhere->connections_accepted(), 0u);
}

TEST_F(Transport, EnforcesTheCapOnTheDeclaredLengthAndOnTheBodyRead) {
  constexpr std::uint64_t kCap = 1000;
  struct Case {
    const char* name;
    std::string reply;
    bool accepted;
  };
  const Case kCases[] = {
      {"declared length equal to the cap", http_response(200, "text/plain", std::string(kCap, 'a')), true},
      // The server declares one byte more than the cap and sends nothing: the
      // refusal must come from the head alone.
      {"declared length cap + 1", "HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n", false},
      {"chunked body reaching the cap", chunked_response({std::string(600, 'a'), std::string(400, 'b')}), true},
      {"chunked body one byte over", chunked_response({std::string(600, 'a'), std::string(401, 'b')}), false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto server = answering(c.reply);
    const auto start = std::chrono::steady_clock::now();
    auto result = client.send(get(*server, "/x", kCap), {});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    ASSERT_EQ(result.has_value(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(result->body.size(), kCap);
    } else {
      EXPECT_EQ(result.error().kind, TransportErrorKind::response_too_large);
    }
  }
}

TEST_F(Transport, LowercasesHeaderNamesGroupsRepeatsAndReplacesInvalidUtf8) {
  std::string reply =
      "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX-Other: o\r\nSET-COOKIE: b=2\r\nX-Bytes: ok\xFF\xC3(\xE2\x82\r\n"
      "Content-Length: 2\r\n\r\nhi";
  auto server = answering(reply);
  auto result = client.send(get(*server), {});
  ASSERT_TRUE(result);
  std::vector<std::string> seen;
  for (const auto& h : result->headers) seen.push_back(h.name + "=" + h.value.view());
  EXPECT_EQ(seen, (std::vector<std::string>{"set-cookie=a=1", "set-cookie=b=2", "x-other=o",
                                            "x-bytes=ok\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD", "content-length=2"}));
  EXPECT_EQ(*result->header("x-other"), "o");
}

TEST_F(Transport, TimesOutOnASlowBodyAndOnAServerThatNeverAnswers) {
  HttpsTestServer slow(credentials, [](const RecordedRequest&, TestConnection& c) {
    c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nstart");
    c.pause(30s);
  });
  auto r = get(slow);
  r.time_limit = 500ms;
  auto result = client.send(std::move(r), {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, TransportErrorKind::timeout);

  HttpsTestServer silent(credentials, nullptr, HttpsTestServer::Mode::silent);
  auto r2 = get(silent);
  r2.time_limit = 500ms;
  auto result2 = client.send(std::move(r2), {});
  ASSERT_FALSE(result2);
  EXPECT_EQ(result2.error().kind, TransportErrorKind::timeout);
}

TEST_F(Transport, FailsWithNetworkOnARefusedConnectionAndAnUntrustedChain) {
  std::uint16_t closed_port;
  {
    auto gone = answering("");
    closed_port = gone->port();
  }
  BrokerHttpRequest r;
  r.method = "GET";
  r.url = "https://127.0.0.1:" + std::to_string(closed_port) + "/";
  r.response_cap = 10;
  auto result = client.send(std::move(r), {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, TransportErrorKind::network);

  testing::TestCertificateAuthority stranger("Unknown CA");
  HttpsTestServer untrusted(stranger.issue_server(),
                            [](const RecordedRequest&, TestConnection& c) { c.write(http_response(200, "", "x")); });
  auto result2 = client.send(get(untrusted), {});
  ASSERT_FALSE(result2);
  EXPECT_EQ(result2.error().kind, TransportErrorKind::network);
  EXPECT_TRUE(untrusted.requests().empty());

  // The host name is checked too: a certificate for another name fails.
  HttpsTestServer wrong_name(ca.issue_server({"example.invalid"}, {}),
                             [](const RecordedRequest&, TestConnection& c) { c.write(http_response(200, "", "x")); });
  auto result3 = client.send(get(wrong_name), {});
  ASSERT_FALSE(result3);
  EXPECT_EQ(result3.error().kind, TransportErrorKind::network);
}

TEST_F(Transport, AnAbortEndsTheExchangeAtOnce) {
  HttpsTestServer slow(credentials, [](const RecordedRequest&, TestConnection& c) {
    c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nstart");
    c.pause(30s);
  });

  std::stop_source already;
  already.request_stop();
  auto early = client.send(get(slow), already.get_token());
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().kind, TransportErrorKind::aborted);
  EXPECT_EQ(slow.connections_accepted(), 0u);

  std::stop_source source;
  std::thread aborter([&] {
    slow.wait_for_requests(1, 5s);
    std::this_thread::sleep_for(50ms);
    source.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  auto result = client.send(get(slow), source.get_token());
  const auto took = std::chrono::steady_clock::now() - start;
  aborter.join();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, TransportErrorKind::aborted);
  EXPECT_LT(took, 5s);  // the server would hold the body for 30 s
}

TEST_F(Transport, AnAbandonedAbortSignalLetsTheExchangeFinish) {
  auto server = answering(http_response(200, "text/plain", "done"));
  std::stop_token token;
  {
    std::stop_source source;
    token = source.get_token();
  }
  auto result = client.send(get(*server), token);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "done");
}

TEST_F(Transport, TheUnavailableClientAnswersNetworkWithoutSending) {
  auto server = answering(http_response(200, "text/plain", "x"));
  BrokerHttpClient unavailable;
  EXPECT_FALSE(unavailable.available());
  auto result = unavailable.send(get(*server), {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, TransportErrorKind::network);
  EXPECT_EQ(server->connections_accepted(), 0u);
}

}  // namespace
}  // namespace stowra::cloud

namespace stowra::cloud {
namespace {

TEST(TransportErrorCode, EachKindHasItsCodeAndOnlyInternalAMessage) {
  struct Case {
    TransportErrorKind kind;
    const char* written;
  };
  const Case kCases[] = {
      {TransportErrorKind::network, R"({"code":"network"})"},
      {TransportErrorKind::timeout, R"({"code":"timeout"})"},
      {TransportErrorKind::aborted, R"({"code":"aborted"})"},
      {TransportErrorKind::redirect_refused, R"({"code":"redirect_refused"})"},
      {TransportErrorKind::response_too_large, R"({"code":"response_too_large"})"},
      {TransportErrorKind::insecure_transport, R"({"code":"insecure_transport"})"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(command_error_json(transport_error_code({c.kind, {}})).dump(), c.written);
  }
  EXPECT_EQ(command_error_json(transport_error_code({TransportErrorKind::internal, "method"})).dump(),
            R"({"code":"internal","message":"method"})");
}

}  // namespace
}  // namespace stowra::cloud
