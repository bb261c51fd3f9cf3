// vault_commands.cpp: decode, one vault step on the blocking pool, answer.
// Failures of the store show inside the status records; only the provider
// check and a broken step fail these commands.
#include "vault/vault_commands.h"

#include "common/kind_table.h"
#include "common/record.h"
#include "vault/credential_status.h"
#include "vault/vault_state.h"

namespace stowra::vault {
namespace {

struct ProviderRequest {
  std::string provider;
  static constexpr auto fields() { return std::tuple{field("provider", &ProviderRequest::provider)}; }
};

struct CredentialSetRequest {
  std::string provider;
  SecretString secret;
  bool remember = false;
  static constexpr auto fields() {
    return std::tuple{field("provider", &CredentialSetRequest::provider),
                      field("secret", &CredentialSetRequest::secret),
                      field("remember", &CredentialSetRequest::remember)};
  }
};

struct Translation {
  VaultErrorKind kind;
  ErrorCode code;
  bool keeps_message;
};
constexpr Translation kTranslations[] = {
    {VaultErrorKind::unavailable, ErrorCode::vault_unavailable, true},
    {VaultErrorKind::locked, ErrorCode::vault_locked, false},
    {VaultErrorKind::denied, ErrorCode::vault_denied, false},
    {VaultErrorKind::invalid, ErrorCode::invalid_request, false},
    {VaultErrorKind::missing, ErrorCode::not_found, false},
    {VaultErrorKind::internal, ErrorCode::internal, true},
};
static_assert(std::size(kTranslations) == kVaultErrorKindCount);
static_assert(rows_in_kind_order(kTranslations));

// Success replies of credential_set and credential_remove: the two events,
// then the outcome whose value is the same status.
Reply announce(Context& ctx, const CredentialStatus& status) {
  emit_credential_events(ctx.events(), status);
  return Reply::ok(write_credential_status(status));
}

Reply vault_status(Context& ctx, const Json&) {
  auto& state = ctx.state<VaultState>();
  auto status = ctx.blocking([&] { return state.core().read_vault_status(); });
  if (!status) return Reply::internal_refusal();
  return Reply::bare(write_vault_status(*status));
}

// Only "openrouter" has a key. Any other provider text would otherwise be
// answered with the stored OpenRouter key's status under that name, so it is
// refused; the refusal never repeats the text, which could be a pasted key.
Reply credential_status(Context& ctx, const Json& args) {
  auto& state = ctx.state<VaultState>();
  auto req = decode_input<ProviderRequest>(ctx, args);
  if (!req) return req.error();
  if (req->provider != kOpenRouterProvider)
    return command_detail::invalid_args(ctx, "invalid_request: provider must be `openrouter`");
  auto status = ctx.blocking([&] { return read_credential_status(state, req->provider); });
  if (!status) return Reply::internal_refusal();
  return Reply::bare(write_credential_status(*status));
}

Reply credential_set(Context& ctx, const Json& args) {
  auto& state = ctx.state<VaultState>();
  auto req = decode_input<CredentialSetRequest>(ctx, args);
  if (!req) return req.error();
  auto result = ctx.blocking([&] {
    auto set = set_ai_key(state, req->provider, req->secret.view(), req->remember);
    wipe(req->secret.mutable_value());
    return set;
  });
  wipe(req->secret.mutable_value());  // also when the step broke before its own wipe
  if (!result) return Reply::error({ErrorCode::internal});
  if (!*result) return Reply::error(ai_key_error_to_command_error(result->error()));
  return announce(ctx, **result);
}

Reply credential_remove(Context& ctx, const Json& args) {
  auto& state = ctx.state<VaultState>();
  auto req = decode_input<ProviderRequest>(ctx, args);
  if (!req) return req.error();
  if (req->provider != kOpenRouterProvider) return Reply::error({ErrorCode::invalid_request});
  auto status = ctx.blocking([&] {
    state.sessions().remove(kOpenRouterProvider);
    // Whatever the store answers: a refused deletion leaves a revocation
    // record, which the status reports as staleVaultRecord.
    (void)state.core().remove_vault_item(kAiKeyItem);
    return read_credential_status(state, kOpenRouterProvider);
  });
  if (!status) return Reply::error({ErrorCode::internal});
  return announce(ctx, *status);
}

const CommandEntry kVaultCommands[] = {
    {"vault_status", vault_status},
    {"credential_status", credential_status},
    {"credential_set", credential_set},
    {"credential_remove", credential_remove},
};

}  // namespace

CommandError vault_error_to_command_error(const VaultError& error) {
  const Translation& row = kTranslations[static_cast<std::size_t>(error.kind)];
  CommandError out(row.code);
  if (row.keeps_message) out.with_message(error.message);
  return out;
}

CommandError ai_key_error_to_command_error(const AiKeyError& error) {
  switch (error.kind) {
    case AiKeyErrorKind::provider_refused: return {ErrorCode::invalid_request};
    case AiKeyErrorKind::key_malformed: return {ErrorCode::credential_invalid};
    case AiKeyErrorKind::vault_locked: return {ErrorCode::vault_locked};
    case AiKeyErrorKind::vault_denied: return {ErrorCode::vault_denied};
    case AiKeyErrorKind::vault_unavailable: return {ErrorCode::vault_unavailable};
    case AiKeyErrorKind::credential_missing: return {ErrorCode::credential_missing};
    case AiKeyErrorKind::store_failed: return vault_error_to_command_error(error.store);
  }
  return {ErrorCode::internal};
}

std::span<const CommandEntry> vault_commands() { return kVaultCommands; }

}  // namespace stowra::vault
