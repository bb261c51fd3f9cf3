// durable_writer.h: the one writer of user files and recovery copies. A crash at
// any moment leaves either the old content or the new one, never a mixture.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "files/file_error.h"
#include "files/file_stamp.h"

namespace stowra::files {

// Writes `bytes` to a private temporary file beside `target` (".qvx-" + 16 hex
// + ".tmp"), flushes it to the device, gives it the target's permission mode
// (a new target: 0666 less the file-creation mask), renames it over the target
// and flushes the directory.
//
// With `expected`, the target must still be the file that stamp describes
// (identity, size, time and content digest), checked before anything is
// written and again just before the rename; otherwise `changed`.
//
// Returns the state of the written file. Once the rename succeeded the new
// content is in place, so the result is a success even if the final status
// query fails (the identity then comes from the temporary file).
Result<FileStamp, FileErrorKind> write_durably(const std::filesystem::path& target, std::string_view bytes,
                                               const std::optional<FileStamp>& expected);

// Flushes the directory `dir` to the device; failures are ignored because the
// callers have nothing better to do than carry on.
void sync_directory(const std::filesystem::path& dir);

// True for names the writer gives its temporary files.
bool is_temporary_file_name(std::string_view name);

}  // namespace stowra::files
