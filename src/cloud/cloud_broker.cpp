// cloud_broker.cpp: the request routine of cloud_request, the one-time load
// of the stored jar, persistence of the jar, cloud_forget and the listeners.
#include "cloud/cloud_broker.h"

#include <algorithm>
#include <charconv>

#include "cloud/uuid_text.h"
#include "security/secret_json.h"

namespace stowra::cloud {
namespace {

using security::SecretJson;
using security::SecretText;

constexpr std::size_t kMaxPathBytes = 256;
constexpr std::size_t kMaxQueryValueBytes = 200;
constexpr std::chrono::milliseconds kMinTimeLimit{1'000};
constexpr std::uint32_t kMaxRetryAfterSeconds = 3'600;

struct JarRead {
  Result<std::optional<SecretString>, vault::VaultError> item = std::optional<SecretString>{};
  vault::ItemRevocation revocation = vault::ItemRevocation::none;
};

JarRead read_jar_blocking(vault::VaultCore& vault) {
  JarRead out;
  out.item = vault.read_vault_item(kJarItemName);
  out.revocation = vault.item_revocation_state(kJarItemName);
  return out;
}

bool is_protocol(std::string_view text) {
  return !text.empty() && text.size() <= 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Path rules that hold before any rule of the table is looked at.
bool is_plain_path(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathBytes || path.front() != '/') return false;
  if (path.find("..") != std::string_view::npos || path.find("//") != std::string_view::npos) return false;
  if (path.find_first_of("?#") != std::string_view::npos) return false;
  return std::all_of(path.begin(), path.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x21 && b <= 0x7E;
  });
}

// No character below U+0020, none from U+007F to U+009F. The text is valid
// UTF-8 (the request was read strictly), so U+0080 to U+009F are exactly the
// pairs 0xC2 0x80 to 0xC2 0x9F.
bool is_clean_query_value(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto b = static_cast<unsigned char>(value[i]);
    if (b < 0x20 || b == 0x7F) return false;
    if (b == 0xC2 && i + 1 < value.size()) {
      const auto next = static_cast<unsigned char>(value[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

// A copy whose every buffer is wiped when released; object members come out
// in ascending byte order when it is written.
std::optional<SecretJson> secret_copy(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return SecretJson(nullptr);
    case Json::value_t::boolean: return SecretJson(value.get<bool>());
    case Json::value_t::number_integer: return SecretJson(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return SecretJson(value.get<std::uint64_t>());
    case Json::value_t::number_float: return SecretJson(value.get<double>());
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      return SecretJson(SecretText(text.data(), text.size()));
    }
    case Json::value_t::array: {
      SecretJson out = SecretJson::array();
      for (const auto& item : value) {
        auto copy = secret_copy(item);
        if (!copy) return std::nullopt;
        out.push_back(std::move(*copy));
      }
      return out;
    }
    case Json::value_t::object: {
      SecretJson out = SecretJson::object();
      for (const auto& [name, item] : value.items()) {
        auto copy = secret_copy(item);
        if (!copy) return std::nullopt;
        out[SecretText(name.data(), name.size())] = std::move(*copy);
      }
      return out;
    }
    default:
      return std::nullopt;  // binary and discarded values are not JSON
  }
}

void wipe_json_strings(Json& value) {
  if (value.is_string()) {
    wipe(value.get_ref<std::string&>());
  } else if (value.is_structured()) {
    for (auto& item : value) wipe_json_strings(item);
  }
}

// The compact text of the body, sorted, as the bytes that are sent.
Result<SecretString, ErrorCode> body_bytes(const Json& body, std::uint64_t max_bytes) {
  auto copy = secret_copy(body);
  if (!copy) return fail(ErrorCode::invalid_request);
  SecretText text;
  try {
    text = security::dump_secret_json(*copy);
  } catch (const SecretJson::exception&) {
    return fail(ErrorCode::invalid_request);
  }
  if (text.size() > max_bytes) return fail(ErrorCode::request_too_large);
  SecretString bytes;
  bytes.mutable_value().reserve(text.size());
  bytes.mutable_value().append(text.data(), text.size());
  return bytes;
}

// The response body for the page, written again with sorted members.
Json sorted_copy(const Json& body) { return Json(nlohmann::json(body)); }

vault::ItemRevocation revocation_of(const Result<vault::RemoveOutcome, vault::VaultError>& removed) {
  if (!removed) return vault::ItemRevocation::unprotected;  // a record held in memory only, or worse
  return *removed == vault::RemoveOutcome::removed ? vault::ItemRevocation::none : vault::ItemRevocation::pending;
}

}  // namespace

std::optional<FairLock::Guard> FairLock::acquire(const std::stop_token& abort) {
  // Registered before the lock is taken: a signal already set runs the
  // callback right here, and it takes the lock itself.
  std::stop_callback wake(abort, [this] {
    std::lock_guard guard(mutex_);
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  if (!held_ && queue_.empty()) {
    held_ = true;
    return Guard(this);
  }
  const auto mine = queue_.insert(queue_.end(), next_ticket_++);
  while (true) {
    if (!held_ && queue_.begin() == mine) {
      queue_.pop_front();
      held_ = true;
      return Guard(this);
    }
    if (abort.stop_requested()) {
      queue_.erase(mine);
      changed_.notify_all();  // the next waiter may now be first
      return std::nullopt;
    }
    changed_.wait(lock);
  }
}

void FairLock::release() {
  {
    std::lock_guard guard(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

CloudBroker::CloudBroker(CloudBrokerConfig config, BrokerHttpClient transport, std::shared_ptr<vault::VaultCore> vault)
    : config_(std::move(config)), transport_(std::move(transport)), vault_(std::move(vault)) {}

void CloudBroker::add_session_listener(SessionListener listener) {
  std::lock_guard guard(listeners_lock_);
  listeners_.push_back(std::move(listener));
}

void CloudBroker::notify_session_listeners(const CloudSessionState& state) {
  std::lock_guard guard(listeners_lock_);
  for (const auto& listener : listeners_) listener(state);
}

CloudSessionState CloudBroker::refresh_jar_expiry() {
  const WallTime now = config_.clock();
  std::lock_guard guard(jar_lock_);
  return session_snapshot(session_, now);
}

void CloudBroker::on_credential_item_changed(const std::string& item_name) {
  if (item_name != kJarItemName) return;
  CloudSessionState snapshot;
  {
    const WallTime now = config_.clock();
    std::lock_guard guard(jar_lock_);
    if (session_.stale_vault_record == vault::ItemRevocation::none) return;
    session_.stale_vault_record = vault::ItemRevocation::none;
    snapshot = session_snapshot(session_, now);
  }
  notify_session_listeners(snapshot);
}

void CloudBroker::install_loaded_jar(std::optional<SecretString> bytes, vault::ItemRevocation revocation) {
  std::lock_guard guard(jar_lock_);
  // cloud_forget (or anything else) that ran meanwhile wins over the stored jar.
  const bool pristine = session_.epoch == 1 && session_.state == SessionPhase::signed_out && session_.jar.cookies.empty();
  if (!pristine) return;
  if (bytes) {
    auto record = read_jar_record(bytes->view());
    if (record && record->version == 1) session_ = install_jar_record(std::move(*record));
  }
  session_.stale_vault_record = revocation;
}

Result<Unit, ErrorCode> CloudBroker::ensure_jar_loaded(const std::stop_token& abort, const BlockingRunner& run_blocking) {
  {
    std::stop_callback wake(abort, [this] {
      std::lock_guard guard(load_lock_);
      load_changed_.notify_all();
    });
    std::unique_lock lock(load_lock_);
    while (true) {
      if (load_state_ == LoadState::done) return Unit{};
      if (load_state_ == LoadState::idle) {
        load_state_ = LoadState::running;
        break;
      }
      if (abort.stop_requested()) return fail(ErrorCode::aborted);
      load_changed_.wait(lock);
    }
  }
  // This request runs the load; the others wait for its end.
  auto finish = [this](LoadState state) {
    {
      std::lock_guard guard(load_lock_);
      load_state_ = state;
    }
    load_changed_.notify_all();
  };
  auto read = run_blocking_against_abort<JarRead>(run_blocking, abort,
                                                  [vault = vault_] { return read_jar_blocking(*vault); });
  if (auto* ended = std::get_if<RaceEnd>(&read)) {
    // The result of an aborted read is thrown away; a later request loads again.
    finish(LoadState::idle);
    return fail(*ended == RaceEnd::aborted ? ErrorCode::aborted : ErrorCode::internal);
  }
  auto& loaded = std::get<JarRead>(read);
  // A store that failed counts as nothing stored.
  std::optional<SecretString> bytes;
  if (loaded.item && *loaded.item) bytes = std::move(**loaded.item);
  install_loaded_jar(std::move(bytes), loaded.revocation);
  finish(LoadState::done);
  return Unit{};
}

Result<vault::ItemRevocation, ErrorCode> CloudBroker::delete_stored_jar(const BlockingRunner& run_blocking) {
  using Removed = Result<vault::RemoveOutcome, vault::VaultError>;
  auto removed = run_blocking_against_abort<Removed>(run_blocking, std::stop_token{},
                                                     [vault = vault_] { return vault->remove_vault_item(kJarItemName); });
  if (std::holds_alternative<RaceEnd>(removed)) return fail(ErrorCode::internal);
  return revocation_of(std::get<Removed>(removed));
}

Result<Unit, ErrorCode> CloudBroker::persist_session(PersistAction action, std::uint64_t epoch,
                                                     const BlockingRunner& run_blocking) {
  if (action.kind == PersistAction::Kind::nothing) return Unit{};
  // One keychain write or delete of the jar at a time, in arrival order.
  auto serial = persist_lock_.acquire();

  if (action.kind == PersistAction::Kind::remove) {
    auto removed = delete_stored_jar(run_blocking);
    if (!removed) return fail(removed.error());
    std::lock_guard guard(jar_lock_);
    session_.stale_vault_record = *removed;
    if (session_.epoch == epoch) {
      session_.persisted = false;
      session_.storage = session_.jar.cookies.empty() ? SessionStorage::none : SessionStorage::memory;
    }
    return Unit{};
  }

  {
    std::lock_guard guard(jar_lock_);
    if (session_.epoch != epoch) return fail(ErrorCode::epoch_superseded);
  }
  using Written = Result<Unit, vault::VaultError>;
  auto bytes = std::make_shared<SecretString>(std::move(action.bytes));
  auto written = run_blocking_against_abort<Written>(
      run_blocking, std::stop_token{},
      [vault = vault_, bytes] { return vault->write_vault_item(kJarItemName, bytes->view()); });
  bytes.reset();
  if (std::holds_alternative<RaceEnd>(written)) return fail(ErrorCode::internal);
  {
    std::lock_guard guard(jar_lock_);
    if (session_.epoch == epoch) {
      if (std::get<Written>(written)) {
        session_.storage = SessionStorage::vault;
        session_.stale_vault_record = vault::ItemRevocation::none;
        session_.persisted = true;
      } else {
        // The cookies stay for this run only; the session shows it.
        session_.storage = SessionStorage::memory;
        session_.remembered = false;
      }
      return Unit{};
    }
  }
  // The session moved on while the record was written: it must not stay stored.
  auto removed = delete_stored_jar(run_blocking);
  if (removed) {
    std::lock_guard guard(jar_lock_);
    session_.stale_vault_record = *removed;
  }
  return fail(ErrorCode::epoch_superseded);
}

CloudSessionState CloudBroker::forget(const BlockingRunner& run_blocking) {
  CloudSessionState first;
  {
    const WallTime now = config_.clock();
    std::lock_guard guard(jar_lock_);
    clear_jar(session_.jar);
    session_.state = SessionPhase::signed_out;
    session_.user_id.reset();
    session_.expected_user_id.reset();
    session_.remembered = false;
    session_.storage = SessionStorage::none;
    ++session_.epoch;
    session_.persisted = false;
    first = session_snapshot(session_, now);
  }
  {
    // From now on no request of this process loads the stored jar; a load
    // under way finishes but installs nothing, the epoch being past 1.
    std::lock_guard guard(load_lock_);
    if (load_state_ == LoadState::idle) load_state_ = LoadState::done;
  }
  load_changed_.notify_all();
  notify_session_listeners(first);
  PersistAction remove;
  remove.kind = PersistAction::Kind::remove;
  (void)persist_session(std::move(remove), first.epoch, run_blocking);
  CloudSessionState second = refresh_jar_expiry();
  if (second != first) notify_session_listeners(second);
  return second;
}

Result<CheckedRequest, ErrorCode> check_cloud_request(const CloudTransportRequest& request,
                                                      std::chrono::milliseconds default_time_limit) {
  if (!is_canonical_uuid(request.request_id)) return fail(ErrorCode::invalid_request);
  if (!is_protocol(request.protocol)) return fail(ErrorCode::invalid_request);
  if (!is_plain_path(request.path)) return fail(ErrorCode::route_not_allowed);
  const auto segments = split_path_segments(request.path);
  const RouteRule* rule = match_route(request.method, segments);
  if (rule == nullptr) return fail(ErrorCode::route_not_allowed);
  if (rule->organization != request.organization.has_value()) return fail(ErrorCode::invalid_request);
  if (request.organization && !is_canonical_uuid(*request.organization)) return fail(ErrorCode::invalid_request);
  if (request.query) {
    for (const auto& [name, value] : *request.query) {
      if (std::find(rule->query.begin(), rule->query.end(), name) == rule->query.end())
        return fail(ErrorCode::invalid_request);
      if (value.size() > kMaxQueryValueBytes || !is_clean_query_value(value)) return fail(ErrorCode::invalid_request);
    }
  }
  if (request.expected_actor && !is_canonical_uuid(*request.expected_actor)) return fail(ErrorCode::invalid_request);

  CheckedRequest checked;
  checked.rule = rule;
  if (request.body) {
    if (request.method == "GET" || rule->max_body_bytes == 0) return fail(ErrorCode::invalid_request);
    auto bytes = body_bytes(*request.body, rule->max_body_bytes);
    if (!bytes) return fail(bytes.error());
    checked.body = std::move(*bytes);
  }
  checked.time_limit = default_time_limit;
  if (request.timeout_ms) {
    const auto asked = *request.timeout_ms;
    const auto capped = std::min<std::uint64_t>(asked, static_cast<std::uint64_t>(default_time_limit.count()));
    checked.time_limit = std::max(kMinTimeLimit, std::chrono::milliseconds(static_cast<std::int64_t>(capped)));
  }
  return checked;
}

std::optional<std::uint32_t> read_retry_after(const std::string* header_value) {
  if (header_value == nullptr) return std::nullopt;
  std::string_view text = *header_value;
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint32_t seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;  // above 4,294,967,295
  return std::min(seconds, kMaxRetryAfterSeconds);
}

Result<Json, CommandError> CloudBroker::request(CloudTransportRequest& request, const BlockingRunner& run_blocking) {
  // The body of a sign-in or registration holds the user's password; every
  // copy made here is wiped on the way out, whichever way that is.
  struct BodyWipe {
    std::optional<Json>& body;
    ~BodyWipe() {
      if (body) wipe_json_strings(*body);
    }
  } body_wipe{request.body};

  auto checked = check_cloud_request(request, config_.default_time_limit);
  if (!checked) return fail(CommandError(checked.error()));
  auto registration = aborts_.register_request(request.request_id);
  if (!registration) return fail(CommandError(ErrorCode::invalid_request));
  const RouteRule& rule = *checked->rule;
  const std::stop_token abort = registration->signal();

  if (auto loaded = ensure_jar_loaded(abort, run_blocking); !loaded) return fail(CommandError(loaded.error()));
  {
    std::lock_guard guard(jar_lock_);
    if (auto refused = admit_cloud_request(session_, request, rule.cookie_authority, rule.session))
      return fail(CommandError(*refused));
  }
  // Held until the outcome is settled: cookie-authority requests run one at a time.
  std::optional<FairLock::Guard> authority =
      rule.cookie_authority ? authority_lock_.acquire(abort) : std::optional<FairLock::Guard>();
  if (rule.cookie_authority && !authority) return fail(CommandError(ErrorCode::aborted));
  Admission admission;
  {
    const WallTime now = config_.clock();
    std::lock_guard guard(jar_lock_);
    auto admitted = apply_admission(session_, request, rule, now);
    if (!admitted) return fail(CommandError(admitted.error()));
    admission = std::move(*admitted);
  }
  auto clear_busy = [this] {
    std::lock_guard guard(jar_lock_);
    session_.busy = false;
  };

  const CloudEndpoint endpoint{config_.origin, config_.prefix, config_.response_cap};
  auto sent = transport_.send(build_transport_request(endpoint, request, rule.max_response_bytes,
                                                      std::move(admission.cookie_header), std::move(checked->body),
                                                      checked->time_limit),
                              abort);
  if (!sent) {
    clear_busy();
    return fail(transport_error_code(sent.error()));
  }
  // From here on the abort signal is no longer watched.
  auto body = sent->body.empty() ? Result<Json, JsonReadError>(fail(JsonReadError{"empty"}))
                                 : read_strict_json(sent->body);
  if (!body) {
    clear_busy();
    return fail(CommandError(ErrorCode::malformed_response));
  }
  const auto retry_after = read_retry_after(sent->header("retry-after"));

  Result<Absorbed, ErrorCode> absorbed = fail(ErrorCode::internal);
  {
    const WallTime now = config_.clock();
    std::lock_guard guard(jar_lock_);
    absorbed = absorb_response_cookies(session_, request, rule, admission, sent->status, sent->headers, *body, now);
  }
  if (!absorbed) return fail(CommandError(absorbed.error()));
  const CloudSessionState absorbed_state = absorbed->snapshot;

  bool actor_mismatch = false;
  if (rule.cookie_authority && sent->status >= 200 && sent->status <= 299) {
    if (const std::string* id = reply_user_id_text(*body)) actor_mismatch = actor_differs(*id, absorbed_state);
  }
  const bool stored = absorbed->action.kind != PersistAction::Kind::nothing;
  if (auto persisted = persist_session(std::move(absorbed->action), absorbed_state.epoch, run_blocking); !persisted)
    return fail(CommandError(persisted.error()));
  const CloudSessionState reply_state = stored ? refresh_jar_expiry() : absorbed_state;
  if (rule.cookie_authority || rule.session != SessionMode::none) {
    // Something moved the session after this response was absorbed.
    if (refresh_jar_expiry().epoch != absorbed_state.epoch) return fail(CommandError(ErrorCode::epoch_superseded));
  }
  notify_session_listeners(reply_state);
  if (actor_mismatch) return fail(CommandError(ErrorCode::actor_mismatch));

  Json value = Json::object();
  value["status"] = sent->status;
  value["body"] = sorted_copy(*body);
  if (retry_after) value["retryAfterSeconds"] = *retry_after;
  value["epoch"] = reply_state.epoch;
  value["session"] = write_cloud_session_state(reply_state);
  return value;
}

vault::VaultItemListener cloud_jar_listener(const std::shared_ptr<CloudBroker>& broker) {
  return [weak = std::weak_ptr<CloudBroker>(broker)](const std::string& item_name) {
    if (auto live = weak.lock()) live->on_credential_item_changed(item_name);
  };
}

void emit_cloud_session(EventEmitter& events, const CloudSessionState& state) {
  auto text = write_compact(write_cloud_session_state(state));
  if (!text) return;
  events.emit("*", kCloudSessionEvent, std::move(*text));
}

}  // namespace stowra::cloud
