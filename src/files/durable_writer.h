// durable_writer.h: the one writer of user files and recovery copies. A crash at
// any moment leaves either the old content or the new one, never a mixture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "files/file_error.h"
#include "files/file_stamp.h"

namespace stowra::files {

// Writes `bytes` to a private temporary file in the folder of `target`,
// flushes it to the device, gives it the target's permission mode (a new
// target: 0666 less the file-creation mask), puts it in place and flushes the
// directory. The temporary file has no name while it is written (O_TMPFILE):
// a new target gets it by a link that never replaces a file; an existing
// target by a rename from a temporary name (".qvx-" + 16 hex + ".tmp") the
// file takes just before. Where the file system has no unnamed files, the
// file has that name from the start.
//
// With `expected`, the target must still be the file that stamp describes
// (identity, size, time and content digest), checked before anything is
// written and again just before the rename; otherwise `changed`.
//
// A target that is absent when the writer looks is never replaced: when
// another program creates it before the rename, the answer is `changed` and
// its file stays. With ExistingTarget::refuse a target that is already there
// is `changed` too (the caller checked it was free).
//
// A writer killed before the file is in place leaves the old target whole
// and, while the file is unnamed, nothing else. Killed while the file has a
// name, it leaves that temporary file, which the write journal recorded
// before the name existed (write_journal.h) so that the next start removes
// it. Each call also removes leftovers of dead writers from the target's
// folder (leftover_sweep.h), and so does opening a file in a folder; the
// temporary files of live writers, in this process or another, stay.
//
// Returns the state of the written file. Once the rename succeeded the new
// content is in place, so the result is a success even if the final status
// query fails (the identity then comes from the temporary file).
enum class ExistingTarget : std::uint8_t { may_replace, refuse };
Result<FileStamp, FileErrorKind> write_durably(const std::filesystem::path& target, std::string_view bytes,
                                               const std::optional<FileStamp>& expected,
                                               ExistingTarget existing = ExistingTarget::may_replace);

// Moves `from` to `to` only when nothing is at `to`: renameat2 with
// RENAME_NOREPLACE, or a hard link and an unlink where the file system has no
// such rename. -1 with errno (EEXIST when `to` exists) on failure.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);
int link_then_unlink(const std::filesystem::path& from, const std::filesystem::path& to);

// Called with the target just before the temporary file is moved into place;
// tests put another program's action into that window. Null: nothing.
using BeforeRenameHook = void (*)(const std::filesystem::path& target);
void set_before_rename_hook(BeforeRenameHook hook);

// Tests take the road of file systems without unnamed files with false.
void set_unnamed_temporaries(bool allowed);

// Flushes the open file `fd` to the device, retrying an interrupted call;
// 0, or -1 with errno.
int fsync_retrying(int fd);

// Flushes the directory `dir` to the device; failures are ignored because the
// callers have nothing better to do than carry on.
void sync_directory(const std::filesystem::path& dir);

// True for names the writer gives its temporary files.
bool is_temporary_file_name(std::string_view name);

}  // namespace stowra::files
