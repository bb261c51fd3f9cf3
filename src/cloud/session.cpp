// session.cpp: the admission gate, the request builder, the Set-Cookie rules
// and the session transition table.
#include "cloud/session.h"

#include <charconv>

#include "cloud/uuid_text.h"
#include "common/percent_encode.h"

namespace stowra::cloud {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

// RFC 6265 cookie-octet: printable ASCII without space, '"', ',', ';' and '\'.
bool is_cookie_octet(unsigned char c) {
  return c == 0x21 || (c >= 0x23 && c <= 0x2B) || (c >= 0x2D && c <= 0x3A) || (c >= 0x3C && c <= 0x5B) ||
         (c >= 0x5D && c <= 0x7E);
}

// A decimal signed 64-bit number with an optional sign, nothing else.
std::optional<std::int64_t> parse_max_age(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(INT64_MAX);
  if (!negative && magnitude > kMax) return std::nullopt;
  if (negative && magnitude > kMax + 1) return std::nullopt;
  if (negative) return magnitude == kMax + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

// The three body signals of a response.
struct BodySignals {
  std::optional<std::string> user_id;  // `user`.`id`, a canonical UUID text
  bool user_null = false;
  std::optional<std::string> pending;  // the pending session's user
};

BodySignals read_body_signals(std::uint16_t status, const Json& body) {
  BodySignals signals;
  if (!body.is_object()) return signals;
  if (auto user = body.find("user"); user != body.end()) {
    if (user->is_null()) {
      signals.user_null = true;
    } else if (user->is_object()) {
      auto id = user->find("id");
      if (id != user->end() && id->is_string() && is_canonical_uuid(id->get_ref<const std::string&>()))
        signals.user_id = id->get<std::string>();
    }
  }
  if (status == 503) {
    auto code = body.find("code");
    if (code != body.end() && code->is_string() && code->get_ref<const std::string&>() == "auth_session_pending")
      signals.pending = read_expected_user_id(body);
  }
  return signals;
}

void sign_out(BrokerSession& session) {
  session.state = SessionPhase::signed_out;
  session.user_id.reset();
  session.expected_user_id.reset();
  session.remembered = false;
}

// The transition table; the first case whose condition holds decides.
void apply_transition(BrokerSession& session, const CloudTransportRequest& request, const Admission& admission,
                      std::uint16_t status, const BodySignals& signals) {
  const bool ok = is_success(status);
  if (request.method == "DELETE") {
    clear_jar(session.jar);
    sign_out(session);
    return;
  }
  if (ok && signals.user_id) {
    if (session.state == SessionPhase::provisional &&
        (!session.expected_user_id || !ids_match(*session.expected_user_id, *signals.user_id))) {
      // The pending session turned out to belong to someone else: drop it.
      clear_jar(session.jar);
      ++session.epoch;
      sign_out(session);
      return;
    }
    session.state = SessionPhase::signed_in;
    session.user_id = signals.user_id;
    session.expected_user_id.reset();
    if (admission.remember_recorded) session.remembered = admission.remember;
    return;
  }
  if (ok && signals.user_null) {
    if (session.state == SessionPhase::provisional) {
      clear_jar(session.jar);
      ++session.epoch;
    }
    sign_out(session);
    return;
  }
  if (signals.pending) {
    session.state = SessionPhase::provisional;
    session.expected_user_id = signals.pending;
    session.user_id.reset();
    session.remembered = admission.remember_recorded ? admission.remember : false;
  }
}

SessionStorage storage_by_jar(const BrokerSession& session) {
  return session.jar.cookies.empty() ? SessionStorage::none : SessionStorage::memory;
}

PersistAction decide_persistence(BrokerSession& session, WallTime now) {
  PersistAction action;
  if (session.remembered && session.state == SessionPhase::signed_in && !session.jar.cookies.empty()) {
    if (auto bytes = serialise_jar_record(session.user_id, session.jar, now)) {
      action.kind = PersistAction::Kind::write;
      action.bytes = std::move(*bytes);
    } else {
      session.storage = session.persisted ? SessionStorage::vault : SessionStorage::memory;
    }
  } else if (session.persisted) {
    action.kind = PersistAction::Kind::remove;
  } else {
    session.storage = storage_by_jar(session);
  }
  return action;
}

// The Cookie header, "name=value; name=value", built in one reserved buffer.
std::optional<SecretString> cookie_header(const Jar& jar) {
  if (jar.cookies.empty()) return std::nullopt;
  std::size_t length = 0;
  for (const auto& c : jar.cookies) length += c.name.view().size() + 1 + c.value.view().size() + 2;
  SecretString header;
  std::string& text = header.mutable_value();
  text.reserve(length);
  for (const auto& c : jar.cookies) {
    if (!text.empty()) text += "; ";
    text += c.name.view();
    text += '=';
    text += c.value.view();
  }
  return header;
}

}  // namespace

std::string_view session_phase_word(SessionPhase phase) {
  switch (phase) {
    case SessionPhase::signed_out: return "signedOut";
    case SessionPhase::provisional: return "provisional";
    case SessionPhase::signed_in: return "signedIn";
  }
  return "signedOut";
}

std::string_view session_storage_word(SessionStorage storage) {
  switch (storage) {
    case SessionStorage::vault: return "vault";
    case SessionStorage::memory: return "memory";
    case SessionStorage::none: return "none";
  }
  return "none";
}

Json write_cloud_session_state(const CloudSessionState& s) {
  const auto text_or_null = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  Json out = Json::object();
  out["epoch"] = s.epoch;
  out["state"] = session_phase_word(s.state);
  out["userId"] = text_or_null(s.user_id);
  out["expectedUserId"] = text_or_null(s.expected_user_id);
  out["remembered"] = s.remembered;
  out["storage"] = session_storage_word(s.storage);
  out["jarExpiresAt"] = text_or_null(s.jar_expires_at);
  out["busy"] = s.busy;
  vault::write_stale_vault_record_field(out, s.stale_vault_record);
  return out;
}

CloudSessionState session_snapshot(BrokerSession& session, WallTime now) {
  drop_expired_cookies(session.jar, now);
  if (session.jar.cookies.empty() && session.state != SessionPhase::signed_out) {
    session.state = SessionPhase::signed_out;
    session.expected_user_id.reset();
  }
  CloudSessionState out;
  out.epoch = session.epoch;
  out.state = session.state;
  out.user_id = session.user_id;
  out.expected_user_id = session.expected_user_id;
  out.remembered = session.remembered;
  out.storage = session.storage;
  out.busy = session.busy;
  out.stale_vault_record = session.stale_vault_record;
  // A stored expiry too far out for a four-digit year reads as none.
  if (auto earliest = earliest_expiry(session.jar)) out.jar_expires_at = expiry_text(*earliest);
  return out;
}

BrokerSession install_jar_record(JarRecord record) {
  BrokerSession session;
  const bool signed_in = record.user_id.has_value() && !record.jar.cookies.empty();
  session.jar = std::move(record.jar);
  session.user_id = std::move(record.user_id);
  session.remembered = true;
  session.persisted = true;
  session.state = signed_in ? SessionPhase::signed_in : SessionPhase::signed_out;
  session.storage = SessionStorage::vault;
  return session;
}

bool ids_match(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

std::optional<ErrorCode> admit_cloud_request(const BrokerSession& session, const CloudTransportRequest& request,
                                             bool cookie_authority, SessionMode mode) {
  if (!cookie_authority && mode == SessionMode::none) return std::nullopt;
  if (request.epoch != session.epoch) return ErrorCode::epoch_superseded;
  if (session.state == SessionPhase::provisional && cookie_authority && request.method == "POST")
    return ErrorCode::auth_pending_check_required;
  const auto& actor = request.expected_actor;
  switch (mode) {
    case SessionMode::none:
      return std::nullopt;
    case SessionMode::optional:
      if (!actor || session.state != SessionPhase::signed_in || !session.user_id) return std::nullopt;
      if (ids_match(*actor, *session.user_id)) return std::nullopt;
      return ErrorCode::actor_mismatch;
    case SessionMode::required:
      if (session.state == SessionPhase::provisional) return ErrorCode::auth_pending_check_required;
      if (session.state == SessionPhase::signed_out) return ErrorCode::unknown_actor;
      if (!actor) return ErrorCode::unknown_actor;
      if (!session.user_id) return ErrorCode::actor_mismatch;
      if (ids_match(*actor, *session.user_id)) return std::nullopt;
      return ErrorCode::actor_mismatch;
  }
  return ErrorCode::internal;
}

Result<Admission, ErrorCode> apply_admission(BrokerSession& session, const CloudTransportRequest& request,
                                             const RouteRule& rule, WallTime now) {
  if (auto refused = admit_cloud_request(session, request, rule.cookie_authority, rule.session))
    return fail(*refused);
  if (rule.cookie_authority && request.method != "GET") ++session.epoch;
  Admission admission;
  if (rule.cookie_authority && request.method == "POST" && (request.path == "/session" || request.path == "/register")) {
    admission.remember_recorded = true;
    admission.remember = request.remember.value_or(false);
  }
  session.busy = rule.cookie_authority;
  if (rule.session != SessionMode::none) {
    drop_expired_cookies(session.jar, now);
    admission.cookie_header = cookie_header(session.jar);
  }
  admission.epoch = session.epoch;
  return admission;
}

std::string form_urlencode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
                       c == '-' || c == '.' || c == '_';
    if (plain) {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      append_percent_escape(out, c);
    }
  }
  return out;
}

BrokerHttpRequest build_transport_request(const CloudEndpoint& endpoint, const CloudTransportRequest& request,
                                          std::uint64_t route_max_response_bytes,
                                          std::optional<SecretString> cookie_header,
                                          std::optional<SecretString> body, std::chrono::milliseconds time_limit) {
  BrokerHttpRequest out;
  out.method = request.method;
  out.url = endpoint.origin + endpoint.prefix + request.path;
  if (request.query && !request.query->empty()) {
    char separator = '?';
    for (const auto& [key, value] : *request.query) {
      out.url += separator;
      out.url += form_urlencode(key);
      out.url += '=';
      out.url += form_urlencode(value);
      separator = '&';
    }
  }
  out.headers.emplace_back("accept", "application/json");
  out.headers.emplace_back("origin", endpoint.origin);
  out.headers.emplace_back("x-stowra-protocol", request.protocol);
  if (request.organization) out.headers.emplace_back("x-organization-id", *request.organization);
  if (body) out.headers.emplace_back("content-type", "application/json");
  if (cookie_header) out.headers.emplace_back("cookie", std::move(cookie_header->mutable_value()));
  if (body) out.body = std::move(body->mutable_value());
  out.time_limit = time_limit;
  out.response_cap = std::min(endpoint.response_cap, route_max_response_bytes);
  return out;
}

CookieChange read_set_cookie(std::string_view header, WallTime now) {
  const auto semicolon = header.find(';');
  if (semicolon == std::string_view::npos) return IgnoreCookie{};
  const std::string_view pair = header.substr(0, semicolon);
  std::string_view rest = header.substr(semicolon + 1);
  const auto equals = pair.find('=');
  if (equals == std::string_view::npos) return IgnoreCookie{};
  const std::string_view name = trim(pair.substr(0, equals));
  const std::string_view value = trim(pair.substr(equals + 1));
  if (name != kAccessCookie && name != kRefreshCookie) return IgnoreCookie{};
  if (value.size() > kMaxCookieValueBytes) return IgnoreCookie{};
  for (char c : value)
    if (!is_cookie_octet(static_cast<unsigned char>(c))) return IgnoreCookie{};

  std::optional<std::string_view> path;
  bool http_only = false, secure = false, domain = false;
  std::optional<std::int64_t> max_age;
  while (true) {
    const auto next = rest.find(';');
    const std::string_view attribute = trim(rest.substr(0, next));
    const auto eq = attribute.find('=');
    std::string attribute_name(trim(attribute.substr(0, eq)));
    for (char& c : attribute_name) c = ascii_lower(c);
    std::optional<std::string_view> attribute_value;
    if (eq != std::string_view::npos) attribute_value = trim(attribute.substr(eq + 1));
    if (attribute_name == "path") {
      path = attribute_value;
    } else if (attribute_name == "httponly") {
      http_only = true;
    } else if (attribute_name == "secure") {
      secure = true;
    } else if (attribute_name == "domain") {
      domain = true;
    } else if (attribute_name == "max-age") {
      // A broken Max-Age spoils the whole cookie, not just the attribute.
      if (!attribute_value) return IgnoreCookie{};
      max_age = parse_max_age(*attribute_value);
      if (!max_age) return IgnoreCookie{};
    }
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + 1);
  }
  if (path != std::optional<std::string_view>("/api/cloud") || !http_only || !secure || domain) return IgnoreCookie{};
  if ((max_age && *max_age <= 0) || value.empty()) return RemoveCookie{std::string(name)};
  Cookie cookie{SecretString(std::string(name)), SecretString(std::string(value)), std::nullopt};
  if (max_age) {
    const std::int64_t cap = name == kAccessCookie ? kAccessCookieMaxAge : kRefreshCookieMaxAge;
    cookie.expires_at = unix_seconds(now) + std::min(*max_age, cap);
  }
  return cookie;
}

Result<Absorbed, ErrorCode> absorb_response_cookies(BrokerSession& session, const CloudTransportRequest& request,
                                                    const RouteRule& rule, const Admission& admission,
                                                    std::uint16_t status, const std::vector<HttpHeader>& headers,
                                                    const Json& body, WallTime now) {
  session.busy = false;
  if (!rule.cookie_authority && rule.session == SessionMode::none) return Absorbed{{}, session_snapshot(session, now)};
  if (session.epoch != admission.epoch) return fail(ErrorCode::epoch_superseded);
  if (!rule.cookie_authority) return Absorbed{{}, session_snapshot(session, now)};
  // A successful reply naming a user in a form no session can hold is refused
  // whole: its cookies must not outlive the refusal in the jar or the store.
  if (is_success(status)) {
    if (const std::string* id = reply_user_id_text(body); id && !is_canonical_uuid(*id))
      return fail(ErrorCode::actor_mismatch);
  }

  for (const auto& header : headers) {
    if (header.name != "set-cookie") continue;
    auto change = read_set_cookie(header.value.view(), now);
    if (auto* removal = std::get_if<RemoveCookie>(&change)) {
      remove_cookie(session.jar, removal->name);
    } else if (auto* cookie = std::get_if<Cookie>(&change)) {
      remove_cookie(session.jar, cookie->name.view());
      push_cookie(session.jar, std::move(*cookie));
    }
  }
  apply_transition(session, request, admission, status, read_body_signals(status, body));
  if (session.jar.cookies.empty() && session.state != SessionPhase::signed_out) sign_out(session);
  PersistAction action = decide_persistence(session, now);
  return Absorbed{std::move(action), session_snapshot(session, now)};
}

bool actor_differs(std::string_view id, const CloudSessionState& snapshot) {
  return !snapshot.user_id || !ids_match(id, *snapshot.user_id);
}

std::optional<std::string> read_expected_user_id(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  auto it = body.find("expectedUserId");
  if (it == body.end() || !it->is_string() || !is_canonical_uuid(it->get_ref<const std::string&>())) return std::nullopt;
  return it->get<std::string>();
}

const std::string* reply_user_id_text(const Json& body) {
  if (!body.is_object()) return nullptr;
  auto user = body.find("user");
  if (user == body.end() || !user->is_object()) return nullptr;
  auto id = user->find("id");
  if (id == user->end() || !id->is_string()) return nullptr;
  return &id->get_ref<const std::string&>();
}

}  // namespace stowra::cloud
