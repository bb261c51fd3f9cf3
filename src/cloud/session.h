// session.h: the cloud session as the broker keeps it (BrokerSession), the
// page's view of it (CloudSessionState), and the pure rules every request
// passes through: the admission gate and its effects, the HTTPS request
// built from it, and the absorption of a response's cookies and session
// signals. The callers hold the jar lock around every function that takes a
// BrokerSession; none of them blocks.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "cloud/cookie_jar.h"
#include "cloud/http.h"
#include "cloud/routes.h"
#include "common/error_code.h"
#include "common/json.h"
#include "common/record.h"
#include "common/result.h"
#include "vault/vault_status.h"

namespace stowra::cloud {

inline constexpr std::string_view kAccessCookie = "vz_cloud_access";
inline constexpr std::string_view kRefreshCookie = "vz_cloud_refresh";
inline constexpr std::int64_t kAccessCookieMaxAge = 86'400;
inline constexpr std::int64_t kRefreshCookieMaxAge = 2'592'000;
inline constexpr std::size_t kMaxCookieValueBytes = 8'192;

using WallTime = std::chrono::system_clock::time_point;

// The page's request record. Members in declared order; the array form is
// accepted too.
struct CloudTransportRequest {
  std::string request_id;
  std::uint64_t epoch = 0;
  std::string method;
  std::string path;
  std::optional<std::map<std::string, std::string>> query;  // byte order of the names
  std::optional<std::string> organization;
  std::optional<Json> body;  // null: no body
  std::optional<std::string> expected_actor;
  std::string protocol;
  std::optional<bool> remember;
  std::optional<std::uint64_t> timeout_ms;

  static constexpr auto fields() {
    return std::tuple{field("requestId", &CloudTransportRequest::request_id),
                      field("epoch", &CloudTransportRequest::epoch),
                      field("method", &CloudTransportRequest::method),
                      field("path", &CloudTransportRequest::path),
                      field("query", &CloudTransportRequest::query),
                      field("organization", &CloudTransportRequest::organization),
                      field("body", &CloudTransportRequest::body),
                      field("expectedActor", &CloudTransportRequest::expected_actor),
                      field("protocol", &CloudTransportRequest::protocol),
                      field("remember", &CloudTransportRequest::remember),
                      field("timeoutMs", &CloudTransportRequest::timeout_ms)};
  }
};

enum class SessionPhase { signed_out, provisional, signed_in };
enum class SessionStorage { vault, memory, none };

struct BrokerSession {
  Jar jar;
  std::optional<std::string> user_id;
  std::optional<std::string> expected_user_id;  // only while provisional
  std::uint64_t epoch = 1;
  bool remembered = false;
  bool busy = false;
  bool persisted = false;  // the jar is kept in "cloud.session-jar"
  SessionPhase state = SessionPhase::signed_out;
  SessionStorage storage = SessionStorage::none;
  vault::ItemRevocation stale_vault_record = vault::ItemRevocation::none;
};

// A copy of the session for the page.
struct CloudSessionState {
  std::uint64_t epoch = 1;
  SessionPhase state = SessionPhase::signed_out;
  std::optional<std::string> user_id;
  std::optional<std::string> expected_user_id;
  bool remembered = false;
  SessionStorage storage = SessionStorage::none;
  std::optional<std::string> jar_expires_at;
  bool busy = false;
  vault::ItemRevocation stale_vault_record = vault::ItemRevocation::none;

  bool operator==(const CloudSessionState&) const = default;
};

std::string_view session_phase_word(SessionPhase phase);
std::string_view session_storage_word(SessionStorage storage);

// Keys in order: epoch, state, userId, expectedUserId, remembered, storage,
// jarExpiresAt, busy, then staleVaultRecord only when there is one.
Json write_cloud_session_state(const CloudSessionState& state);

// Drops expired cookies, falls back to signed out when the jar emptied
// (userId and remembered stay), and copies the session.
CloudSessionState session_snapshot(BrokerSession& session, WallTime now);

// The session a stored record of version 1 stands for.
BrokerSession install_jar_record(JarRecord record);

// Same length and equal once A to Z are lower-cased.
bool ids_match(std::string_view a, std::string_view b);

// The gate alone: nullopt admits, otherwise the refusal. Changes nothing.
std::optional<ErrorCode> admit_cloud_request(const BrokerSession& session, const CloudTransportRequest& request,
                                             bool cookie_authority, SessionMode mode);

struct Admission {
  std::optional<SecretString> cookie_header;
  std::uint64_t epoch = 0;  // the session epoch after admission
  bool remember_recorded = false;
  bool remember = false;
};

// The gate once more and, when it admits, its effects: the epoch raised for a
// state-changing cookie-authority request, remember recorded for sign-in and
// registration, busy set to the route's authority, and the Cookie header from
// the unexpired cookies for a route that uses the session.
Result<Admission, ErrorCode> apply_admission(BrokerSession& session, const CloudTransportRequest& request,
                                             const RouteRule& rule, WallTime now);

struct CloudEndpoint {
  std::string origin;  // "https://host", no path
  std::string prefix;  // "/api/cloud"
  std::uint64_t response_cap = 8'388'608;
};

// The HTTPS request: URL with the query form-encoded in key order, headers in
// their fixed order, the body bytes, the time limit and the response cap.
// The Cookie header and the body move into the request, which wipes them.
BrokerHttpRequest build_transport_request(const CloudEndpoint& endpoint, const CloudTransportRequest& request,
                                          std::uint64_t route_max_response_bytes,
                                          std::optional<SecretString> cookie_header,
                                          std::optional<SecretString> body, std::chrono::milliseconds time_limit);

// application/x-www-form-urlencoded bytes of one key or value.
std::string form_urlencode(std::string_view text);

// What one Set-Cookie header asks of the jar.
struct IgnoreCookie {};
struct RemoveCookie {
  std::string name;
};
using CookieChange = std::variant<IgnoreCookie, RemoveCookie, Cookie>;
CookieChange read_set_cookie(std::string_view header, WallTime now);

// What the response leaves to be done with the stored jar.
struct PersistAction {
  enum class Kind { nothing, write, remove };
  Kind kind = Kind::nothing;
  SecretString bytes;  // the serialised record, for write
};

struct Absorbed {
  PersistAction action;
  CloudSessionState snapshot;
};

// Absorbs one response into the session: busy cleared, the epoch compared
// with the admission's, Set-Cookie headers and body signals applied by the
// transition table, and the persistence decided. Fails with epoch_superseded
// (nothing absorbed), or with actor_mismatch when a successful cookie-authority
// reply names a user id that is not a canonical UUID (nothing absorbed either).
Result<Absorbed, ErrorCode> absorb_response_cookies(BrokerSession& session, const CloudTransportRequest& request,
                                                    const RouteRule& rule, const Admission& admission,
                                                    std::uint16_t status, const std::vector<HttpHeader>& headers,
                                                    const Json& body, WallTime now);

// True when the snapshot has no user id or it differs from `id` beyond ASCII case.
bool actor_differs(std::string_view id, const CloudSessionState& snapshot);

// `expectedUserId` of an object when it is a canonical UUID text.
std::optional<std::string> read_expected_user_id(const Json& body);

// The `user`.`id` text of a body, whatever its form, or nullptr.
const std::string* reply_user_id_text(const Json& body);

}  // namespace stowra::cloud
