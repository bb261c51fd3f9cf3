// commands.cpp: decode, run the cipher and the key store on the blocking pool,
// send the credential events before the reply where a key may have changed.
#include "security/commands.h"

#include <chrono>
#include <initializer_list>
#include <utility>

#include "common/json_scan.h"

#include "common/command_outcome.h"
#include "security/envelope_cipher.h"
#include "security/secret_staging.h"
#include "security/text_request.h"
#include "vault/ai_key.h"
#include "vault/credential_status.h"
#include "vault/time_text.h"
#include "vault/vault_commands.h"
#include "vault/vault_state.h"
#include "vault/vault_status.h"

namespace stowra::security {
namespace {

struct SecretEncodeRequest {
  Json snapshot;
  SecretString password;
  static constexpr auto fields() {
    return std::tuple{field("snapshot", &SecretEncodeRequest::snapshot),
                      field("password", &SecretEncodeRequest::password)};
  }
};

// secret_decode and secret_stage take the same three members.
struct EnvelopeRequest {
  SecretString envelope;
  SecretString password;
  std::string remember_key;
  static constexpr auto fields() {
    return std::tuple{field("envelope", &EnvelopeRequest::envelope), field("password", &EnvelopeRequest::password),
                      field("rememberKey", &EnvelopeRequest::remember_key)};
  }
};

struct StageIdRequest {
  std::string stage_id;
  static constexpr auto fields() { return std::tuple{field("stageId", &StageIdRequest::stage_id)}; }
};

// The cipher's failures carry the code only: no message, no detail.
CommandError envelope_error(EnvelopeError kind) {
  switch (kind) {
    case EnvelopeError::corrupt: return {ErrorCode::file_corrupt};
    case EnvelopeError::unsupported: return {ErrorCode::file_unsupported};
    case EnvelopeError::too_large: return {ErrorCode::file_too_large};
    case EnvelopeError::password_length: return {ErrorCode::file_password};
    case EnvelopeError::wrong_password: return {ErrorCode::file_password};
    case EnvelopeError::invalid_key: return {ErrorCode::credential_invalid};
  }
  return {ErrorCode::internal};
}

std::optional<RememberKey> remember_key_of(std::string_view text) {
  if (text == "session") return RememberKey::session;
  if (text == "vault") return RememberKey::vault;
  if (text == "discard") return RememberKey::discard;
  return std::nullopt;
}

// The envelope text: from the body's text when the request was read that way
// (the record then holds a stand-in), else the record's own.
Result<SecretString, Reply> envelope_of(EnvelopeRequest& req, const std::optional<std::string_view>& text) {
  if (!text) return std::move(req.envelope);
  // The record's decoder already refused anything but a text here.
  std::size_t pos = 1;
  JsonText raw;
  json_scan_detail::scan_text(*text, pos, raw);
  SecretString envelope;
  envelope.mutable_value().reserve(raw.raw.size());
  append_decoded_json_text(raw, envelope.mutable_value());
  return envelope;
}

// Room for the outcome around a value (see Reply::ok_text).
constexpr std::size_t kOutcomeHeadroom = 64;

// A text as a JSON string, escaped as the JSON writer escapes it; the text is
// valid UTF-8 (an envelope this side wrote).
std::string json_string_text(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 64 + kOutcomeHeadroom);
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(text.substr(run));
  out += '"';
  return out;
}

// A reply value whose members are given as written JSON, in order: the
// snapshot goes in as the text it already is.
std::string members_text(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
  std::size_t size = 2 + kOutcomeHeadroom;
  for (const auto& [name, value] : members) size += name.size() + value.size() + 4;
  std::string out;
  out.reserve(size);
  out += '{';
  for (const auto& [name, value] : members) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += name;
    out += "\":";
    out += value;
  }
  out += '}';
  return out;
}

std::string json_text(const Json& value) { return value.dump(); }

struct Decoded {
  SecretText snapshot;
  bool imported = false;
  vault::CredentialStatus credential;
};

Result<Decoded, CommandError> decode_envelope_blocking(std::string_view envelope, std::string_view password,
                                                       RememberKey remember, vault::VaultState& state) {
  auto opened = open_workspace_envelope_text(envelope, password);
  if (!opened) return fail(envelope_error(opened.error()));
  Decoded out;
  if (opened->key && remember != RememberKey::discard) {
    auto set = vault::set_ai_key(state, vault::kOpenRouterProvider, opened->key->view(), remember == RememberKey::vault);
    if (!set) return fail(vault::ai_key_error_to_command_error(set.error()));
    out.imported = true;
  }
  out.snapshot = std::move(opened->snapshot);
  out.credential = vault::read_credential_status(state, vault::kOpenRouterProvider);
  return out;
}

Reply secret_encode(Context& ctx, const Json&) {
  auto& state = ctx.state<vault::VaultState>();
  std::optional<std::string_view> snapshot_text;
  auto req = decode_text_input<SecretEncodeRequest>(ctx, "snapshot", snapshot_text);
  if (!req) return req.error();
  auto done = ctx.blocking([&]() -> Result<std::string, CommandError> {
    auto key = vault::read_ai_key(state, vault::kOpenRouterProvider);
    if (!key) return fail(vault::ai_key_error_to_command_error(key.error()));
    std::string written;
    if (!snapshot_text) {
      auto text = write_compact(req->snapshot);
      if (!text) return fail(CommandError{ErrorCode::file_corrupt});
      written = std::move(*text);
    }
    auto sealed = seal_workspace_text(snapshot_text ? *snapshot_text : std::string_view(written), req->password.view(),
                                      key->view());
    stowra::wipe(written);
    if (!sealed) return fail(envelope_error(sealed.error()));
    return std::move(*sealed);
  });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(done->error());
  // The envelope is up to 75 MiB: written once as the JSON string it becomes.
  std::string value = json_string_text(**done);
  std::string().swap(**done);
  value.insert(0, R"({"envelope":)");
  value += R"(,"includesSecrets":true})";
  return Reply::ok_text(std::move(value));
}

Reply secret_decode(Context& ctx, const Json&) {
  auto& state = ctx.state<vault::VaultState>();
  std::optional<std::string_view> envelope_text;
  auto req = decode_text_input<EnvelopeRequest>(ctx, "envelope", envelope_text);
  if (!req) return req.error();
  auto remember = remember_key_of(req->remember_key);
  if (!remember) return Reply::error({ErrorCode::invalid_request});
  auto envelope = envelope_of(*req, envelope_text);
  if (!envelope) return envelope.error();
  auto done = ctx.blocking([&] { return decode_envelope_blocking(envelope->view(), req->password.view(), *remember, state); });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(done->error());
  Decoded& decoded = **done;
  vault::emit_credential_events(ctx.events(), decoded.credential);
  std::string value = members_text({{"snapshot", std::string_view(decoded.snapshot.data(), decoded.snapshot.size())},
                                    {"credentialImported", decoded.imported ? "true" : "false"},
                                    {"credential", json_text(vault::write_credential_status(decoded.credential))}});
  wipe(decoded.snapshot);
  return Reply::ok_text(std::move(value));
}

Reply secret_stage(Context& ctx, const Json&) {
  auto& state = ctx.state<vault::VaultState>();
  auto& staging = ctx.state<SecretStaging>();
  std::optional<std::string_view> envelope_text;
  auto req = decode_text_input<EnvelopeRequest>(ctx, "envelope", envelope_text);
  if (!req) return req.error();
  auto remember = remember_key_of(req->remember_key);
  if (!remember) return Reply::error({ErrorCode::invalid_request});
  auto envelope = envelope_of(*req, envelope_text);
  if (!envelope) return envelope.error();
  auto done = ctx.blocking([&]() -> Result<std::string, CommandError> {
    auto opened = open_workspace_envelope_text(envelope->view(), req->password.view());
    if (!opened) return fail(envelope_error(opened.error()));
    Json stage_id = nullptr, key_label = nullptr, expires_at = nullptr;
    // Nothing is staged, and the table is not touched, for a file without a
    // key or when the caller discards it.
    if (opened->key && *remember != RememberKey::discard) {
      if (!vault::is_ai_key_form(opened->key->view())) return fail(CommandError{ErrorCode::credential_invalid});
      auto label = vault::ai_key_label(opened->key->view());
      auto staged = staging.stage(SecretString(std::string(opened->key->view())), *remember);
      if (!staged) return fail(CommandError{ErrorCode::internal});  // the entropy source failed
      stage_id = std::move(*staged);
      expires_at = vault::time_text(std::chrono::system_clock::now() + kStageLifetime);
      key_label = label ? Json(*label) : Json(nullptr);
    }
    auto credential = vault::read_credential_status(state, vault::kOpenRouterProvider);
    std::string value = members_text({{"stageId", json_text(stage_id)},
                                      {"snapshot", std::string_view(opened->snapshot.data(), opened->snapshot.size())},
                                      {"includesSecrets", opened->includes_secrets ? "true" : "false"},
                                      {"keyLabel", json_text(key_label)},
                                      {"credential", json_text(vault::write_credential_status(credential))},
                                      {"expiresAt", json_text(expires_at)}});
    wipe(opened->snapshot);
    return value;
  });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(done->error());
  return Reply::ok_text(std::move(**done));
}

Reply secret_commit(Context& ctx, const Json& args) {
  auto& state = ctx.state<vault::VaultState>();
  auto& staging = ctx.state<SecretStaging>();
  auto req = decode_input<StageIdRequest>(ctx, args);
  if (!req) return req.error();
  auto done = ctx.blocking([&]() -> Result<vault::CredentialStatus, CommandError> {
    // Taken out of the table first: the entry is consumed even when storing fails.
    auto staged = staging.take(req->stage_id);
    if (!staged) return fail(CommandError{ErrorCode::not_found});
    auto set = vault::set_ai_key(state, vault::kOpenRouterProvider, staged->secret.view(),
                                 staged->remember == RememberKey::vault);
    if (!set) return fail(vault::ai_key_error_to_command_error(set.error()));
    return std::move(*set);
  });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(done->error());
  vault::emit_credential_events(ctx.events(), **done);
  Json value;
  value["credentialImported"] = true;
  value["credential"] = vault::write_credential_status(**done);
  return Reply::ok(std::move(value));
}

Reply secret_abort(Context& ctx, const Json& args) {
  auto& staging = ctx.state<SecretStaging>();
  auto req = decode_input<StageIdRequest>(ctx, args);
  if (!req) return req.error();
  auto done = ctx.blocking([&] {
    staging.discard(req->stage_id);
    return true;
  });
  if (!done) return Reply::error({ErrorCode::internal});
  return Reply::unit();
}

const CommandEntry kSecretCommands[] = {
    {"secret_stage", secret_stage},   {"secret_commit", secret_commit}, {"secret_abort", secret_abort},
    {"secret_encode", secret_encode}, {"secret_decode", secret_decode},
};

}  // namespace

std::span<const CommandEntry> secret_commands() { return kSecretCommands; }

}  // namespace stowra::security
