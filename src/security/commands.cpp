// commands.cpp: decode, run the cipher and the key store on the blocking pool,
// send the credential events before the reply where a key may have changed.
#include "security/commands.h"

#include <chrono>
#include <cstring>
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

// Writes into a text that is decoded where it stands: decoding never
// lengthens a text, so what is written never overtakes what is still read.
struct DecodeInPlace {
  char* at;
  void append(const char* data, std::size_t n) {
    std::memmove(at, data, n);
    at += n;
  }
  DecodeInPlace& operator+=(char c) {
    *at++ = c;
    return *this;
  }
};

// The envelope text: from the body's text when the request was read that way
// (the record then holds a stand-in), else the record's own. A JSON string
// holding an envelope always has escapes (the envelope's own quotes), so it
// is decoded where it stands in the body, which is taken into `body` to be
// wiped when the command is done, as the dispatcher would.
std::string_view envelope_of(Context& ctx, EnvelopeRequest& req, const std::optional<std::string_view>& text,
                             SecretString& body) {
  if (!text) return req.envelope.view();
  const std::size_t at = static_cast<std::size_t>(text->data() - ctx.raw_body().data());
  body = SecretString(ctx.take_raw_body());
  char* const start = body.mutable_value().data() + at + 1;
  const std::string_view quoted(start - 1, text->size());
  // The record's decoder already refused anything but a text here.
  std::size_t pos = 1;
  JsonText raw;
  json_scan_detail::scan_text(quoted, pos, raw);
  DecodeInPlace out{start};
  append_decoded_json_text(raw, out);
  return {start, static_cast<std::size_t>(out.at - start)};
}

// A reply written whole into one text: the outcome's head, then the value's
// members in order. Room for the large member is made by whoever writes it.
class ReplyText {
 public:
  ReplyText() {
    text_ += Reply::kOkTextHead;
    text_ += '{';
  }
  std::string& text() { return text_; }
  // The name of the next member.
  void name(std::string_view name) {
    if (text_.back() != '{') text_ += ',';
    text_ += '"';
    text_ += name;
    text_ += "\":";
  }
  void member(std::string_view name, std::string_view json) {
    this->name(name);
    text_ += json;
  }
  // The written members after the large one, which the text has room for:
  // it must not grow and leave a copy of the snapshot behind.
  void members_after(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    std::size_t size = text_.size() + 2;
    for (const auto& [name, value] : members) size += name.size() + value.size() + 4;
    reserve_wiped(text_, size);
    for (const auto& [name, value] : members) member(name, value);
  }
  Reply finish() && {
    text_ += "}}";
    return Reply::ok_written(std::move(text_));
  }
  // A reply given up holds part of a snapshot.
  ~ReplyText() { stowra::wipe(text_); }

 private:
  std::string text_;
};

// Room kept after the snapshot for the members that follow it.
constexpr std::size_t kRoomAfterSnapshot = 1024;

std::string json_text(const Json& value) { return value.dump(); }

struct Decoded {
  bool imported = false;
  vault::CredentialStatus credential;
};

Result<Decoded, CommandError> decode_envelope_blocking(std::string_view envelope, std::string_view password,
                                                       RememberKey remember, vault::VaultState& state,
                                                       std::string& snapshot_out) {
  auto decrypted = decrypt_workspace_envelope(envelope, password);
  if (!decrypted) return fail(envelope_error(decrypted.error()));
  auto key = append_opened_snapshot(*decrypted, snapshot_out, kRoomAfterSnapshot);
  if (!key) return fail(envelope_error(key.error()));
  Decoded out;
  if (*key && remember != RememberKey::discard) {
    auto set = vault::set_ai_key(state, vault::kOpenRouterProvider, (*key)->view(), remember == RememberKey::vault);
    if (!set) return fail(vault::ai_key_error_to_command_error(set.error()));
    out.imported = true;
  }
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
    // The envelope is up to 75 MiB: sealed straight into the reply, as the
    // JSON string it becomes there.
    static constexpr std::string_view kBefore = R"({"ok":true,"value":{"envelope":)";
    static_assert(kBefore.starts_with(Reply::kOkTextHead));
    const EnvelopeFrame frame{kBefore, R"(,"includesSecrets":true}})", true};
    auto sealed = seal_workspace_text(snapshot_text ? *snapshot_text : std::string_view(written), req->password.view(),
                                      key->view(), frame);
    stowra::wipe(written);
    if (!sealed) return fail(envelope_error(sealed.error()));
    return std::move(*sealed);
  });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(done->error());
  return Reply::ok_written(std::move(**done));
}

Reply secret_decode(Context& ctx, const Json&) {
  auto& state = ctx.state<vault::VaultState>();
  std::optional<std::string_view> envelope_text;
  auto req = decode_text_input<EnvelopeRequest>(ctx, "envelope", envelope_text);
  if (!req) return req.error();
  auto remember = remember_key_of(req->remember_key);
  if (!remember) return Reply::error({ErrorCode::invalid_request});
  SecretString body;
  const std::string_view envelope = envelope_of(ctx, *req, envelope_text, body);
  ReplyText reply;
  reply.name("snapshot");
  auto done = ctx.blocking(
      [&] { return decode_envelope_blocking(envelope, req->password.view(), *remember, state, reply.text()); });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(done->error());
  Decoded& decoded = **done;
  vault::emit_credential_events(ctx.events(), decoded.credential);
  reply.members_after({{"credentialImported", decoded.imported ? "true" : "false"},
                       {"credential", json_text(vault::write_credential_status(decoded.credential))}});
  return std::move(reply).finish();
}

Reply secret_stage(Context& ctx, const Json&) {
  auto& state = ctx.state<vault::VaultState>();
  auto& staging = ctx.state<SecretStaging>();
  std::optional<std::string_view> envelope_text;
  auto req = decode_text_input<EnvelopeRequest>(ctx, "envelope", envelope_text);
  if (!req) return req.error();
  auto remember = remember_key_of(req->remember_key);
  if (!remember) return Reply::error({ErrorCode::invalid_request});
  SecretString body;
  const std::string_view envelope = envelope_of(ctx, *req, envelope_text, body);
  auto done = ctx.blocking([&]() -> Result<Reply, CommandError> {
    auto decrypted = decrypt_workspace_envelope(envelope, req->password.view());
    if (!decrypted) return fail(envelope_error(decrypted.error()));
    // Nothing is staged, and the table is not touched, for a file without a
    // key or when the caller discards it. The stage id comes first in the
    // reply: a slot as long as one is kept for it, filled in once staged.
    const bool staging_key = decrypted->includes_secrets && *remember != RememberKey::discard;
    static constexpr std::string_view kIdSlot = R"("00000000-0000-0000-0000-000000000000")";
    ReplyText reply;
    reply.member("stageId", staging_key ? kIdSlot : "null");
    const std::size_t id_at = reply.text().size() - kIdSlot.size();
    reply.name("snapshot");
    auto key = append_opened_snapshot(*decrypted, reply.text(), kRoomAfterSnapshot);
    if (!key) return fail(envelope_error(key.error()));
    Json key_label = nullptr, expires_at = nullptr;
    if (staging_key) {
      const SecretString& opened_key = **key;  // a file that includes secrets carries one
      if (!vault::is_ai_key_form(opened_key.view())) return fail(CommandError{ErrorCode::credential_invalid});
      auto label = vault::ai_key_label(opened_key.view());
      auto staged = staging.stage(SecretString(std::string(opened_key.view())), *remember);
      if (!staged) return fail(CommandError{ErrorCode::internal});  // the entropy source failed
      const std::string id = json_text(Json(*staged));
      // In place when the id has the slot's length, as every id has.
      reply.text().replace(id_at, kIdSlot.size(), id);
      expires_at = vault::time_text(std::chrono::system_clock::now() + kStageLifetime);
      key_label = label ? Json(*label) : Json(nullptr);
    }
    auto credential = vault::read_credential_status(state, vault::kOpenRouterProvider);
    reply.members_after({{"includesSecrets", decrypted->includes_secrets ? "true" : "false"},
                         {"keyLabel", json_text(key_label)},
                         {"credential", json_text(vault::write_credential_status(credential))},
                         {"expiresAt", json_text(expires_at)}});
    return std::move(reply).finish();
  });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(done->error());
  return std::move(**done);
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
