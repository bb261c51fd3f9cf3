// recovery_error.cpp: the store's kinds as error codes, in one table.
#include "recovery/recovery_error.h"

#include <cstddef>

#include "common/kind_table.h"

namespace stowra::recovery {
namespace {

struct Translation {
  RecoveryErrorKind kind;
  ErrorCode code;
};
// The file row's code is never used: file errors go through file_error_code.
constexpr Translation kTranslations[] = {
    {RecoveryErrorKind::unavailable, ErrorCode::recovery_unavailable},
    {RecoveryErrorKind::locked, ErrorCode::recovery_locked},
    {RecoveryErrorKind::conflict, ErrorCode::recovery_conflict},
    {RecoveryErrorKind::file, ErrorCode::write_failed},
};
static_assert(rows_in_kind_order(kTranslations));

}  // namespace

CommandError recovery_error_code(const RecoveryError& error) {
  if (error.kind == RecoveryErrorKind::file) return files::file_error_code(error.file);
  CommandError result{kTranslations[static_cast<std::size_t>(error.kind)].code};
  if (error.kind == RecoveryErrorKind::conflict)
    result.with_detail("currentRevision", error.current_revision ? Json(*error.current_revision) : Json(nullptr));
  return result;
}

}  // namespace stowra::recovery
