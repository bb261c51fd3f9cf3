// durable_writer.cpp: temporary file, flush, guard, rename, directory flush.
#include "files/durable_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <string>

#include "common/entropy.h"
#include "common/hex.h"
#include "files/leftover_sweep.h"
#include "files/unique_fd.h"
#include "files/write_journal.h"
#include "files/written_file.h"
#include "context/identity.h"

namespace stowra::files {
namespace {

constexpr int kTempNameAttempts = 8;
constexpr std::string_view kTempPrefix = context::kTemporaryFilePrefix;
constexpr std::string_view kTempSuffix = ".tmp";

FileErrorKind last_error() { return file_error_kind_of(errno); }

std::atomic<BeforeRenameHook> before_rename_hook{nullptr};
std::atomic<bool> unnamed_allowed{true};

// Errors of an O_TMPFILE open that mean the kernel or the file system has no
// unnamed files (EISDIR: a kernel that reads the flag as O_DIRECTORY only).
bool no_unnamed_files(int error) { return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL; }

std::string random_temp_name() {
  std::array<std::uint8_t, 8> random{};
  if (!fill_random(random)) return {};
  return std::string(kTempPrefix) + hex_lower(random) + std::string(kTempSuffix);
}

// The process's file-creation mask, read without changing it (umask() would
// set it process-wide, racing every other thread that creates files). When it
// cannot be read, the most private mask is assumed.
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      try {
        return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
      } catch (const std::exception&) {
        break;
      }
    }
  }
  return 077;
}

bool same_identity(const struct stat& status, const FileStamp& expected) {
  return static_cast<std::uint64_t>(status.st_dev) == expected.device &&
         static_cast<std::uint64_t>(status.st_ino) == expected.inode;
}

// Before a guarded save writes anything: the target's current content must be
// exactly what the handle recorded.
std::optional<FileErrorKind> verify_current_content(const std::filesystem::path& target,
                                                    const FileStamp& expected) {
  UniqueFd fd(::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return errno == ENOENT ? FileErrorKind::changed : last_error();
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return last_error();
  if (!S_ISREG(status.st_mode)) return FileErrorKind::not_regular;
  if (static_cast<std::uint64_t>(status.st_size) != expected.size || !same_identity(status, expected))
    return FileErrorKind::changed;
  Sha256 hasher;
  std::string chunk(std::min<std::uint64_t>(expected.size + 1, 1 << 20), '\0');
  if (chunk.empty()) chunk.resize(1);
  std::uint64_t total = 0;
  const std::uint64_t cap = expected.size + 1;
  while (total < cap) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), cap - total));
    ssize_t n = ::read(fd.get(), chunk.data(), want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (n == 0) break;
    hasher.update(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    total += static_cast<std::uint64_t>(n);
  }
  if (total != expected.size || hasher.finish() != expected.digest) return FileErrorKind::changed;
  return std::nullopt;
}

// Before the new content replaces the target: nothing replaced or touched the
// target while it was written.
std::optional<FileErrorKind> verify_unchanged_status(const std::filesystem::path& target,
                                                     const FileStamp& expected) {
  struct stat status {};
  if (::lstat(target.c_str(), &status) != 0) return errno == ENOENT ? FileErrorKind::changed : last_error();
  if (!S_ISREG(status.st_mode)) return FileErrorKind::not_regular;
  if (static_cast<std::uint64_t>(status.st_size) != expected.size || !same_identity(status, expected) ||
      modified_time_of(status) != expected.modified)
    return FileErrorKind::changed;
  return std::nullopt;
}

// The temporary file: unnamed while its content is written, so that a writer
// killed then leaves nothing in the user's folder. `path` is empty until it
// has a name; `record` covers the time it has one.
struct TempFile {
  UniqueFd folder;
  UniqueFd fd;
  std::filesystem::path path;
  std::optional<WriteRecord> record;
};

Result<TempFile, FileErrorKind> create_temp_file(const std::filesystem::path& dir, std::string_view target_name) {
  TempFile temp;
  // O_PATH: a folder the user may write into but not list is still a folder to save in.
  temp.folder = UniqueFd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!temp.folder) return fail(last_error());
  // Private while the content is written: others get access only once the
  // final mode is set, after the flush.
  if (unnamed_allowed.load(std::memory_order_acquire)) {
    temp.fd = UniqueFd(::openat(temp.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (temp.fd) {
      lock_unnamed_as_writer(temp.fd.get());
      return temp;
    }
    if (!no_unnamed_files(errno)) return fail(last_error());
  }
  // A file system without unnamed files: the file is named from the start,
  // and recorded before it is created.
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    std::string name = random_temp_name();
    if (name.empty()) return fail(FileErrorKind::other);
    std::filesystem::path candidate = dir / name;
    auto record = WriteRecord::make(temp.folder.get(), dir, name, target_name);
    UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
      if (errno != EEXIST) return fail(last_error());
      continue;
    }
    // Held until the file is renamed or removed, so that a sweep in another
    // process or thread leaves it alone. A file a sweep took in the moment
    // before the lock is the sweep's to remove; the writer starts afresh.
    if (lock_as_writer(fd.get(), candidate) == WriterLock::lost) continue;
    temp.fd = std::move(fd);
    temp.path = std::move(candidate);
    temp.record = std::move(record);
    return temp;
  }
  return fail(FileErrorKind::other);
}

// Links the unnamed file `fd` in as `to`; fails with EEXIST when the name is
// taken, never replacing it. Through /proc, which needs no privilege; the
// empty-path form (which does) where /proc is not mounted.
int link_unnamed(int fd, const std::filesystem::path& to) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int error = errno;
  if (error != ENOENT || ::access("/proc/self/fd", F_OK) == 0) {
    errno = error;
    return -1;
  }
  return ::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH);
}

// An unnamed file that is to replace an existing target needs a name for the
// rename, which alone replaces a file in one step: a fresh temporary name,
// recorded before the link makes it.
std::optional<FileErrorKind> name_for_rename(TempFile& temp, const std::filesystem::path& dir,
                                             std::string_view target_name) {
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    std::string name = random_temp_name();
    if (name.empty()) return FileErrorKind::other;
    auto record = WriteRecord::make(temp.folder.get(), dir, name, target_name);
    if (link_unnamed(temp.fd.get(), dir / name) != 0) {
      if (errno == EEXIST) continue;
      return last_error();
    }
    temp.path = dir / name;
    temp.record = std::move(record);
    return std::nullopt;
  }
  return FileErrorKind::other;
}

std::optional<FileErrorKind> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 30));
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

// Steps 5 to 10, with the temporary file already created. Any failure is
// returned to the caller, which removes the temporary file.
Result<FileStamp, FileErrorKind> fill_and_replace(TempFile& temp, const std::filesystem::path& target,
                                                  std::string_view bytes, std::optional<mode_t> target_mode,
                                                  const std::optional<FileStamp>& expected, bool& renamed) {
  const bool target_is_new = !target_mode;
  if (auto failure = write_all(temp.fd.get(), bytes)) return fail(*failure);
  if (fsync_retrying(temp.fd.get()) != 0) return fail(last_error());
  mode_t mode = target_mode ? *target_mode : (0666 & ~current_umask());
  if (::fchmod(temp.fd.get(), mode) != 0) return fail(last_error());
  struct stat temp_status {};
  if (::fstat(temp.fd.get(), &temp_status) != 0) return fail(last_error());
  if (temp.path.empty() && !target_is_new) {
    if (auto failure = name_for_rename(temp, target.parent_path(), target.filename().native())) return fail(*failure);
  }
  if (expected) {
    if (auto failure = verify_unchanged_status(target, *expected)) return fail(*failure);
  }
  if (auto hook = before_rename_hook.load(std::memory_order_acquire)) hook(target);
  // A new name must still be free: a file another program put there since the
  // status query is theirs, not ours to replace. An unnamed file linked in
  // as the target is that check by itself.
  int moved;
  if (temp.path.empty())
    moved = link_unnamed(temp.fd.get(), target);
  else if (target_is_new)
    moved = rename_no_replace(temp.path, target);
  else
    moved = ::rename(temp.path.c_str(), target.c_str());
  if (moved != 0) {
    if (target_is_new && errno == EEXIST) return fail(FileErrorKind::changed);
    FileErrorKind kind = last_error();
    return fail(kind == FileErrorKind::other ? FileErrorKind::replace_failed : kind);
  }
  renamed = true;
  sync_directory(target.parent_path());
  struct stat after {};
  bool have_after = ::lstat(target.c_str(), &after) == 0;
  return settle_written_file(have_after ? &after : nullptr, temp_status, bytes.size(), sha256(bytes));
}

}  // namespace

int fsync_retrying(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

FileStamp settle_written_file(const struct stat* after_rename, const struct stat& temp_status,
                              std::uint64_t bytes_written, const Digest& digest) {
  FileStamp stamp;
  const struct stat& source = after_rename ? *after_rename : temp_status;
  stamp.size = after_rename ? static_cast<std::uint64_t>(after_rename->st_size) : bytes_written;
  stamp.modified = modified_time_of(source);
  stamp.device = static_cast<std::uint64_t>(source.st_dev);
  stamp.inode = static_cast<std::uint64_t>(source.st_ino);
  stamp.digest = digest;
  return stamp;
}

int link_then_unlink(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  (void)::unlink(from.c_str());  // the content is in place; a leftover name is only litter
  return 0;
}

namespace {

bool unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

}  // namespace

int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (!unsupported(errno)) return -1;
  if (link_then_unlink(from, to) == 0) return 0;
  if (!unsupported(errno) && errno != EPERM) return -1;
  // A file system with neither (some network and FUSE mounts): a last look
  // leaves only a tiny window, which is better than refusing every new file.
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

void set_before_rename_hook(BeforeRenameHook hook) { before_rename_hook.store(hook, std::memory_order_release); }

void set_unnamed_temporaries(bool allowed) { unnamed_allowed.store(allowed, std::memory_order_release); }

Result<FileStamp, FileErrorKind> write_durably(const std::filesystem::path& target, std::string_view bytes,
                                               const std::optional<FileStamp>& expected, ExistingTarget existing) {
  const std::filesystem::path parent = target.parent_path();
  const std::filesystem::path name = target.filename();
  if (parent.empty() || name.empty() || name == "." || name == "..") return fail(FileErrorKind::not_found);

  std::optional<mode_t> target_mode;
  struct stat status {};
  if (::lstat(target.c_str(), &status) != 0) {
    if (errno != ENOENT) return fail(last_error());
    if (expected) return fail(FileErrorKind::changed);  // the file vanished
  } else {
    if (!S_ISREG(status.st_mode)) return fail(FileErrorKind::not_regular);
    if (existing == ExistingTarget::refuse) return fail(FileErrorKind::changed);
    if ((status.st_mode & 0222) == 0) return fail(FileErrorKind::read_only);
    target_mode = status.st_mode & 07777;
  }

  if (expected) {
    if (auto failure = verify_current_content(target, *expected)) return fail(*failure);
  }

  // Writers killed before their rename left their temporary files here; this
  // save is the moment to reclaim the space, before it needs some itself.
  remove_dead_temporaries(parent, name.native());

  auto temp = create_temp_file(parent, name.native());
  if (!temp) return fail(temp.error());
  bool renamed = false;
  auto result = fill_and_replace(*temp, target, bytes, target_mode, expected, renamed);
  // Removed while the lock is still held: once it is released the name could
  // be swept and taken by another writer. The record goes with the name.
  if (!renamed && !temp->path.empty()) ::unlink(temp->path.c_str());
  temp->record.reset();
  temp->fd.reset();
  return result;
}

void sync_directory(const std::filesystem::path& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) (void)fsync_retrying(fd.get());
}

bool is_temporary_file_name(std::string_view name) {
  if (name.size() != kTempPrefix.size() + 16 + kTempSuffix.size()) return false;
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return false;
  return is_hex_lower(name.substr(kTempPrefix.size(), 16), 16);
}

}  // namespace stowra::files
