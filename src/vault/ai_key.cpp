// ai_key.cpp: the key's form and label, its stored record, and where it lives.
#include "vault/ai_key.h"

#include "vault/credential_status.h"
#include "common/json_escape.h"
#include "vault/record_reader.h"
#include "vault/time_text.h"

namespace stowra::vault {
namespace {

constexpr FieldSpec kStoredKeyFields[] = {
    {"v", FieldType::integer},
    {"secret", FieldType::string},
    {"updated_at", FieldType::string},
};

bool is_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

AiKeyError store_failed(VaultError error) { return AiKeyError{AiKeyErrorKind::store_failed, std::move(error)}; }

}  // namespace

bool is_ai_key_form(std::string_view key) {
  if (key.size() < kAiKeyMinBytes || key.size() > kAiKeyMaxBytes) return false;
  if (key.substr(0, kAiKeyPrefix.size()) != kAiKeyPrefix) return false;
  for (char c : key.substr(kAiKeyPrefix.size()))
    if (!is_key_char(c)) return false;
  return true;
}

std::optional<std::string> ai_key_label(std::string_view key) {
  if (!is_ai_key_form(key)) return std::nullopt;
  std::string label(kAiKeyPrefix);
  label += "\u2026";
  label += key.substr(key.size() - 4);
  return label;
}

SecretString serialise_stored_key(std::string_view secret, std::string_view updated_at) {
  SecretString out;
  std::string& text = out.mutable_value();
  // Escaping can at most sextuple a byte; one allocation holds the whole record.
  text.reserve(48 + 6 * (secret.size() + updated_at.size()));
  text += "{\"v\":1,\"secret\":";
  append_json_string(text, secret);
  text += ",\"updated_at\":";
  append_json_string(text, updated_at);
  text += '}';
  return out;
}

std::optional<StoredKey> parse_stored_key(std::string_view text) {
  auto fields = read_stored_record(text, kStoredKeyFields);
  if (!fields) return std::nullopt;
  auto& values = *fields;
  if (values[0].integer < 0 || values[0].integer > 255) return std::nullopt;
  if (values[0].integer != 1 || !is_ai_key_form(values[1].text.view())) return std::nullopt;
  return StoredKey{std::move(values[1].text), std::string(values[2].text.view())};
}

Result<std::optional<StoredKey>, VaultError> read_stored_key(VaultState& state) {
  auto bytes = state.core().read_vault_item(kAiKeyItem);
  if (!bytes) return fail(bytes.error());
  if (!*bytes) return std::optional<StoredKey>{};
  return parse_stored_key((*bytes)->view());
}

Result<CredentialStatus, AiKeyError> set_ai_key(VaultState& state, std::string_view provider,
                                                std::string_view key, bool remember) {
  if (provider != kOpenRouterProvider) return fail(AiKeyError{AiKeyErrorKind::provider_refused});
  if (!is_ai_key_form(key)) return fail(AiKeyError{AiKeyErrorKind::key_malformed});
  const std::string updated_at = now_time_text();
  if (remember) {
    const VaultStatus status = state.core().read_vault_status();
    if (status.state == BackendState::locked) return fail(AiKeyError{AiKeyErrorKind::vault_locked});
    if (status.state == BackendState::denied) return fail(AiKeyError{AiKeyErrorKind::vault_denied});
    if (status.state != BackendState::available || !status.persistent)
      return fail(AiKeyError{AiKeyErrorKind::vault_unavailable});
    const SecretString record = serialise_stored_key(key, updated_at);
    auto written = state.core().write_vault_item(kAiKeyItem, record.view());
    if (!written) return fail(store_failed(written.error()));
    state.sessions().remove(kOpenRouterProvider);
  } else {
    // Whatever the store answers, the old key reads as absent afterwards: it is
    // gone, or a revocation record stands for it.
    (void)state.core().remove_vault_item(kAiKeyItem);
    state.sessions().put(kOpenRouterProvider, SessionKey{SecretString(std::string(key)), updated_at});
  }
  return read_credential_status(state, kOpenRouterProvider);
}

Result<SecretString, AiKeyError> read_ai_key(VaultState& state, std::string_view provider) {
  if (provider != kOpenRouterProvider) return fail(AiKeyError{AiKeyErrorKind::provider_refused});
  if (auto copy = state.sessions().copy(provider)) return std::move(copy->secret);
  auto stored = read_stored_key(state);
  if (!stored) return fail(store_failed(stored.error()));
  if (!*stored) return fail(AiKeyError{AiKeyErrorKind::credential_missing});
  return std::move((*stored)->secret);
}

}  // namespace stowra::vault
