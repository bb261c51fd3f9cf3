// file_error.cpp: classification of operating-system errors into file kinds.
#include "files/file_error.h"

#include <cerrno>

namespace stowra::files {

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
