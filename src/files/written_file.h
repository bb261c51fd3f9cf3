// written_file.h: the stamp the durable writer returns for a written file.
// Kept apart so that the fallback after a failed final status query can be
// tested without having to make a real stat fail at that exact moment.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "files/file_stamp.h"

namespace stowra::files {

// `after_rename`: the target's status after the rename, or null when that
// query failed; `temp_status`: the temporary file's status taken before the
// rename (a rename keeps the inode, so it still names the written file).
FileStamp settle_written_file(const struct stat* after_rename, const struct stat& temp_status,
                              std::uint64_t bytes_written, const Digest& digest);

}  // namespace stowra::files
