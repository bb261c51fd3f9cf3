// file_error.cpp: classification of operating-system errors into file kinds, and
// the one table that turns a kind into the error the page sees.
#include "files/file_error.h"

#include <cerrno>
#include <iterator>

#include "common/kind_table.h"

namespace stowra::files {
namespace {

struct Translation {
  FileErrorKind kind;
  ErrorCode code;
  bool read_only;
};
constexpr Translation kTranslations[] = {
    {FileErrorKind::not_found, ErrorCode::not_found, false},
    {FileErrorKind::permission_denied, ErrorCode::permission_denied, false},
    {FileErrorKind::read_only, ErrorCode::permission_denied, true},
    {FileErrorKind::disk_full, ErrorCode::disk_full, false},
    {FileErrorKind::too_large, ErrorCode::file_too_large, false},
    {FileErrorKind::bad_record, ErrorCode::invalid_request, false},
    {FileErrorKind::changed, ErrorCode::file_changed, false},
    {FileErrorKind::not_regular, ErrorCode::symlink_refused, false},
    {FileErrorKind::unknown_ref, ErrorCode::invalid_request, false},
    {FileErrorKind::busy, ErrorCode::file_locked, false},
    {FileErrorKind::replace_failed, ErrorCode::replace_failed, false},
    {FileErrorKind::other, ErrorCode::write_failed, false},
};
static_assert(std::size(kTranslations) == kFileErrorKindCount);
static_assert(rows_in_kind_order(kTranslations));

}  // namespace

CommandError file_error_code(FileErrorKind kind) {
  const Translation& row = kTranslations[static_cast<std::size_t>(kind)];
  CommandError error{row.code};
  if (row.read_only) error.with_detail("readOnly", true);
  return error;
}

FileErrorKind file_error_kind_of(int os_error) {
  // The specific numbers come first: they say more than the general category
  // (a symbolic link refused by O_NOFOLLOW arrives as ELOOP).
  switch (os_error) {
    case EFBIG:
      return FileErrorKind::too_large;
    case ENOSPC:
    case EDQUOT:
      return FileErrorKind::disk_full;
    case EROFS:
      return FileErrorKind::read_only;
    case ELOOP:
      return FileErrorKind::not_regular;
    case ENOENT:
      return FileErrorKind::not_found;
    case EACCES:
    case EPERM:
      return FileErrorKind::permission_denied;
    case ENOTDIR:
    case EISDIR:
      return FileErrorKind::not_regular;
    default:
      return FileErrorKind::other;
  }
}

}  // namespace stowra::files
