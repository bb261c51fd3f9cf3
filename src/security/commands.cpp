// commands.cpp: decode, run the cipher and the key store on the blocking pool,
// send the credential events before the reply where a key may have changed.
#include "security/commands.h"

#include <chrono>

#include "common/command_outcome.h"
#include "security/envelope_cipher.h"
#include "security/secret_staging.h"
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

// The snapshot as the page gets it: members in ascending byte order, which
// ordered Json keeps when it reads the sorted text.
Result<Json, CommandError> page_snapshot(const SecretJson& snapshot) {
  SecretText text = dump_secret_json(snapshot);
  auto json = read_strict_json(std::string_view(text.data(), text.size()));
  wipe(text);
  if (!json) return fail(CommandError{ErrorCode::file_corrupt});
  return std::move(*json);
}

Result<SecretJson, CommandError> secret_snapshot(const Json& snapshot) {
  auto text = write_compact(snapshot);
  if (!text) return fail(CommandError{ErrorCode::file_corrupt});
  auto parsed = parse_secret_json(*text);
  stowra::wipe(*text);
  if (!parsed) return fail(CommandError{ErrorCode::file_corrupt});
  return std::move(*parsed);
}

struct Decoded {
  Json snapshot;
  bool imported = false;
  vault::CredentialStatus credential;
};

Result<Decoded, CommandError> decode_envelope_blocking(const EnvelopeRequest& req, RememberKey remember,
                                                       vault::VaultState& state) {
  auto opened = open_workspace_envelope(req.envelope.view(), req.password.view());
  if (!opened) return fail(envelope_error(opened.error()));
  Decoded out;
  if (opened->key && remember != RememberKey::discard) {
    auto set = vault::set_ai_key(state, vault::kOpenRouterProvider, opened->key->view(), remember == RememberKey::vault);
    if (!set) return fail(vault::ai_key_error_to_command_error(set.error()));
    out.imported = true;
  }
  auto snapshot = page_snapshot(opened->snapshot);
  if (!snapshot) return fail(snapshot.error());
  out.snapshot = std::move(*snapshot);
  out.credential = vault::read_credential_status(state, vault::kOpenRouterProvider);
  return out;
}

Reply secret_encode(Context& ctx, const Json& args) {
  auto& state = ctx.state<vault::VaultState>();
  auto req = decode_input<SecretEncodeRequest>(ctx, args);
  if (!req) return req.error();
  auto done = ctx.blocking([&]() -> Result<std::string, CommandError> {
    auto key = vault::read_ai_key(state, vault::kOpenRouterProvider);
    if (!key) return fail(vault::ai_key_error_to_command_error(key.error()));
    auto snapshot = secret_snapshot(req->snapshot);
    if (!snapshot) return fail(snapshot.error());
    auto sealed = seal_workspace_envelope(std::move(*snapshot), req->password.view(), key->view());
    if (!sealed) return fail(envelope_error(sealed.error()));
    return std::move(*sealed);
  });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(done->error());
  Json value;
  value["envelope"] = std::move(**done);
  value["includesSecrets"] = true;
  return Reply::ok(std::move(value));
}

Reply secret_decode(Context& ctx, const Json& args) {
  auto& state = ctx.state<vault::VaultState>();
  auto req = decode_input<EnvelopeRequest>(ctx, args);
  if (!req) return req.error();
  auto remember = remember_key_of(req->remember_key);
  if (!remember) return Reply::error({ErrorCode::invalid_request});
  auto done = ctx.blocking([&] { return decode_envelope_blocking(*req, *remember, state); });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(done->error());
  Decoded& decoded = **done;
  vault::emit_credential_events(ctx.events(), decoded.credential);
  Json value;
  value["snapshot"] = std::move(decoded.snapshot);
  value["credentialImported"] = decoded.imported;
  value["credential"] = vault::write_credential_status(decoded.credential);
  return Reply::ok(std::move(value));
}

Reply secret_stage(Context& ctx, const Json& args) {
  auto& state = ctx.state<vault::VaultState>();
  auto& staging = ctx.state<SecretStaging>();
  auto req = decode_input<EnvelopeRequest>(ctx, args);
  if (!req) return req.error();
  auto remember = remember_key_of(req->remember_key);
  if (!remember) return Reply::error({ErrorCode::invalid_request});
  auto done = ctx.blocking([&]() -> Result<Json, CommandError> {
    auto opened = open_workspace_envelope(req->envelope.view(), req->password.view());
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
    auto snapshot = page_snapshot(opened->snapshot);
    if (!snapshot) return fail(snapshot.error());
    auto credential = vault::read_credential_status(state, vault::kOpenRouterProvider);
    Json value;
    value["stageId"] = std::move(stage_id);
    value["snapshot"] = std::move(*snapshot);
    value["includesSecrets"] = opened->includes_secrets;
    value["keyLabel"] = std::move(key_label);
    value["credential"] = vault::write_credential_status(credential);
    value["expiresAt"] = std::move(expires_at);
    return value;
  });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(done->error());
  return Reply::ok(std::move(**done));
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
