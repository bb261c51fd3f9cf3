// http.h: the one HTTPS transport of both brokers. A single exchange per
// `send`, under rules no caller can loosen: https only, no redirects, a time
// limit over the whole exchange, a byte cap on the response body, and the
// caller's abort signal watched throughout.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_outcome.h"
#include "common/result.h"
#include "common/secret_wipe.h"

namespace stowra::cloud {

// Why a `send` failed, in table order. Only `internal` carries a text.
enum class TransportErrorKind : std::uint8_t {
  network,
  timeout,
  aborted,
  redirect_refused,
  response_too_large,
  insecure_transport,
  internal,
};
inline constexpr std::size_t kTransportErrorKindCount = 7;

struct TransportError {
  TransportErrorKind kind;
  std::string text;  // "method" for an unusable method; empty otherwise

  bool operator==(const TransportError&) const = default;
};

// One header. Request values carry cookies and the AI key, and response
// values carry session cookies, so the value wipes itself when released.
struct HttpHeader {
  std::string name;
  SecretString value;

  HttpHeader(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
};

struct BrokerHttpRequest {
  std::string method;
  std::string url;
  std::vector<HttpHeader> headers;  // sent in list order, duplicates included
  std::optional<std::string> body;  // absent: no body
  std::chrono::nanoseconds time_limit{std::chrono::seconds(30)};  // whole exchange
  std::uint64_t response_cap = 0;  // largest body accepted, in bytes
};

struct BrokerHttpResponse {
  std::uint16_t status = 0;  // never 300 to 399
  // Lowercase names; values decoded as UTF-8 with U+FFFD for invalid bytes.
  // Entries of one name stand together in arrival order, names in the order
  // of their first occurrence.
  std::vector<HttpHeader> headers;
  std::string body;

  // The first value under a lowercase name, or nullptr.
  const std::string* header(std::string_view lowercase_name) const;
};

// The shared client. Copies are references to the same immutable client and
// its connection pool; an unavailable client (its build failed) answers every
// `send` with `network` without touching the network.
class BrokerHttpClient {
 public:
  class Impl;

  BrokerHttpClient() = default;  // the unavailable client
  explicit BrokerHttpClient(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

  bool available() const { return impl_ != nullptr; }

  // Runs one exchange on the calling thread and returns when it has ended.
  // `abort` turning true ends it with `aborted` within a few milliseconds.
  // The request is consumed: its header values and body are wiped whatever the outcome.
  Result<BrokerHttpResponse, TransportError> send(BrokerHttpRequest request, std::stop_token abort) const;

 private:
  std::shared_ptr<const Impl> impl_;
};

// Builds the process's one client with the product's user agent
// ("Stowra-Desktop/0.22.0 (linux; x86_64)", context::user_agent()). Never
// fails: when the client cannot be built (an agent holding control bytes, a
// TLS layer that does not start) the result is the unavailable client.
BrokerHttpClient build_broker_http_client(std::string_view user_agent);

// The error both brokers answer a failed `send` with: the kind's code, and a
// message only for `internal` (the kind's text).
CommandError transport_error_code(const TransportError& error);

}  // namespace stowra::cloud
