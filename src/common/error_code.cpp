// error_code.cpp: the text table of the error codes.
#include "common/error_code.h"

#include <array>

namespace stowra {
namespace {

struct CodeText {
  ErrorCode code;
  std::string_view text;
};

// One row per code, in tag order (checked below), so a code's row is its tag.
constexpr std::array<CodeText, kErrorCodeCount> kTexts{{
    {ErrorCode::unsupported, "unsupported"},
    {ErrorCode::incompatible_bridge, "incompatible_bridge"},
    {ErrorCode::invalid_request, "invalid_request"},
    {ErrorCode::internal, "internal"},
    {ErrorCode::not_found, "not_found"},
    {ErrorCode::permission_denied, "permission_denied"},
    {ErrorCode::file_too_large, "file_too_large"},
    {ErrorCode::file_changed, "file_changed"},
    {ErrorCode::file_locked, "file_locked"},
    {ErrorCode::disk_full, "disk_full"},
    {ErrorCode::write_failed, "write_failed"},
    {ErrorCode::replace_failed, "replace_failed"},
    {ErrorCode::invalid_extension, "invalid_extension"},
    {ErrorCode::symlink_refused, "symlink_refused"},
    {ErrorCode::invalid_name, "invalid_name"},
    {ErrorCode::file_password, "file_password"},
    {ErrorCode::file_corrupt, "file_corrupt"},
    {ErrorCode::file_unsupported, "file_unsupported"},
    {ErrorCode::recovery_conflict, "recovery_conflict"},
    {ErrorCode::recovery_corrupt, "recovery_corrupt"},
    {ErrorCode::recovery_unavailable, "recovery_unavailable"},
    {ErrorCode::recovery_locked, "recovery_locked"},
    {ErrorCode::vault_unavailable, "vault_unavailable"},
    {ErrorCode::vault_locked, "vault_locked"},
    {ErrorCode::vault_denied, "vault_denied"},
    {ErrorCode::credential_missing, "credential_missing"},
    {ErrorCode::credential_invalid, "credential_invalid"},
    {ErrorCode::network, "network"},
    {ErrorCode::timeout, "timeout"},
    {ErrorCode::aborted, "aborted"},
    {ErrorCode::redirect_refused, "redirect_refused"},
    {ErrorCode::request_too_large, "request_too_large"},
    {ErrorCode::response_too_large, "response_too_large"},
    {ErrorCode::malformed_response, "malformed_response"},
    {ErrorCode::route_not_allowed, "route_not_allowed"},
    {ErrorCode::insecure_transport, "insecure_transport"},
    {ErrorCode::epoch_superseded, "epoch_superseded"},
    {ErrorCode::unknown_actor, "unknown_actor"},
    {ErrorCode::actor_mismatch, "actor_mismatch"},
    {ErrorCode::auth_pending_check_required, "auth_pending_check_required"},
    {ErrorCode::session_busy, "session_busy"},
    {ErrorCode::ai_busy, "ai_busy"},
    {ErrorCode::ai_limit, "ai_limit"},
}};

constexpr bool rows_in_tag_order() {
  for (std::size_t i = 0; i < kTexts.size(); ++i)
    if (static_cast<std::size_t>(kTexts[i].code) != i) return false;
  return true;
}
static_assert(rows_in_tag_order());

}  // namespace

std::string_view error_code_text(ErrorCode code) {
  auto tag = static_cast<std::size_t>(code);
  // Values outside the enumeration cannot be built by sound code; answer the
  // code that says so rather than reading past the table.
  if (tag >= kTexts.size()) return "internal";
  return kTexts[tag].text;
}

std::optional<ErrorCode> error_code_from_text(std::string_view text) {
  for (const auto& row : kTexts)
    if (row.text == text) return row.code;
  return std::nullopt;
}

}  // namespace stowra
