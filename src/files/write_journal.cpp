// write_journal.cpp: records of named temporary files, and their removal at
// the next start.
#include "files/write_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <memory>
#include <mutex>

#include "common/entropy.h"
#include "common/hex.h"
#include "common/runtime.h"
#include "files/durable_writer.h"
#include "files/leftover_sweep.h"
#include "files/unique_fd.h"

namespace stowra::files {
namespace {

// A record: these fields, each ended by a NUL byte (no path or name holds
// one), so that any folder name survives the round trip.
constexpr std::string_view kRecordTag = "stowra-write-1";
constexpr std::string_view kRecordSuffix = ".write";
constexpr std::size_t kRecordFields = 6;
// Far above any real record (a folder path is at most PATH_MAX); a larger
// file is not one of ours.
constexpr std::size_t kMaxRecordBytes = 16384;

struct Journal {
  std::mutex lock;
  std::filesystem::path dir;
  // A folder whose owner removes the writer's leftovers by itself at start.
  std::filesystem::path self_cleaning;
};

Journal& journal() {
  static Journal* j = new Journal;  // outlives every pool thread
  return *j;
}

std::filesystem::path journal_dir() {
  std::lock_guard guard(journal().lock);
  return journal().dir;
}

bool is_self_cleaning(const std::filesystem::path& folder) {
  std::lock_guard guard(journal().lock);
  return !journal().self_cleaning.empty() && folder.lexically_normal() == journal().self_cleaning;
}

bool is_record_name(std::string_view name) {
  return name.size() == 16 + kRecordSuffix.size() && name.ends_with(kRecordSuffix) && is_hex_lower(name.substr(0, 16), 16);
}

bool write_whole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The journal folder, made private on first use.
bool ensure_dir(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  std::error_code error;
  std::filesystem::create_directories(dir.parent_path(), error);
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

struct Recorded {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::filesystem::path folder;
  std::string temp_name;
  std::string target_name;
};

std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<Recorded> parse_record(std::string_view bytes) {
  std::array<std::string_view, kRecordFields> fields;
  for (auto& field : fields) {
    std::size_t end = bytes.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    field = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
  }
  if (!bytes.empty() || fields[0] != kRecordTag) return std::nullopt;
  auto device = number(fields[1]);
  auto inode = number(fields[2]);
  if (!device || !inode || fields[3].empty() || fields[3].front() != '/') return std::nullopt;
  return Recorded{*device, *inode, std::filesystem::path(std::string(fields[3])), std::string(fields[4]),
                  std::string(fields[5])};
}

// The record's bytes, read without following a link and without blocking;
// nullopt when it is not a small regular file.
std::optional<std::string> read_record(int dir_fd, const char* name) {
  UniqueFd fd(::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_size) > kMaxRecordBytes)
    return std::nullopt;
  std::string bytes(kMaxRecordBytes + 1, '\0');
  std::size_t total = 0;
  while (total < bytes.size()) {
    ssize_t n = ::read(fd.get(), bytes.data() + total, bytes.size() - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  if (total > kMaxRecordBytes) return std::nullopt;
  bytes.resize(total);
  return bytes;
}

enum class Settled : unsigned char { removed, dropped, kept };

// What the record's file is now, and its removal when it is a leftover.
Settled settle(const Recorded& record) {
  if (!is_temporary_file_name(record.temp_name) || record.temp_name == record.target_name) return Settled::dropped;
  UniqueFd folder(::open(record.folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    // Gone or replaced by something else: nothing of ours is left there. Any
    // other failure (no access now, an absent network share) may pass.
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? Settled::dropped : Settled::kept;
  }
  struct stat status {};
  if (::fstat(folder.get(), &status) != 0) return Settled::kept;
  if (static_cast<std::uint64_t>(status.st_dev) != record.device ||
      static_cast<std::uint64_t>(status.st_ino) != record.inode)
    return Settled::dropped;  // another folder under the recorded path
  const char* name = record.temp_name.c_str();
  if (remove_dead_temporary(folder.get(), name, std::chrono::seconds(0))) {
    sync_directory(record.folder);
    return Settled::removed;
  }
  struct stat left {};
  if (::fstatat(folder.get(), name, &left, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? Settled::dropped : Settled::kept;
  // A regular file of ours that could not be removed is held by a live
  // writer (or the removal failed): a later start looks again. Anything else
  // under that name was never the program's.
  return S_ISREG(left.st_mode) && left.st_uid == ::geteuid() ? Settled::kept : Settled::dropped;
}

}  // namespace

void attach_write_journal(const std::filesystem::path& dir, const std::filesystem::path& self_cleaning) {
  std::error_code error;
  std::filesystem::path exempt = self_cleaning.empty() ? self_cleaning : std::filesystem::absolute(self_cleaning, error);
  std::lock_guard guard(journal().lock);
  journal().dir = dir;
  journal().self_cleaning = error ? std::filesystem::path() : exempt.lexically_normal();
}

std::optional<WriteRecord> WriteRecord::make(int folder_fd, const std::filesystem::path& folder,
                                             std::string_view temp_name, std::string_view target_name) {
  std::filesystem::path dir = journal_dir();
  if (dir.empty() || !ensure_dir(dir)) return std::nullopt;
  struct stat status {};
  if (::fstat(folder_fd, &status) != 0) return std::nullopt;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return std::nullopt;
  // Every autosave writes there: a record would only slow it down.
  if (is_self_cleaning(absolute)) return std::nullopt;
  const std::string device = std::to_string(status.st_dev);
  const std::string inode = std::to_string(status.st_ino);
  std::string bytes;
  for (std::string_view field : {kRecordTag, std::string_view(device), std::string_view(inode),
                                 std::string_view(absolute.native()), temp_name, target_name}) {
    bytes.append(field);
    bytes.push_back('\0');
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::array<std::uint8_t, 8> random{};
    if (!fill_random(random)) return std::nullopt;
    std::filesystem::path path = dir / (hex_lower(random) + std::string(kRecordSuffix));
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    if (!write_whole(fd.get(), bytes) || fsync_retrying(fd.get()) != 0) {
      ::unlink(path.c_str());
      return std::nullopt;
    }
    fd.reset();
    sync_directory(dir);
    return WriteRecord(std::move(path));
  }
  return std::nullopt;
}

WriteRecord::WriteRecord(WriteRecord&& other) noexcept : path_(std::exchange(other.path_, {})) {}

WriteRecord& WriteRecord::operator=(WriteRecord&& other) noexcept {
  if (this != &other) {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

// Not flushed: a record that outlives a crash only names a file that is
// gone, which the next start drops.
WriteRecord::~WriteRecord() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

std::vector<std::filesystem::path> list_write_records() {
  std::vector<std::filesystem::path> records;
  std::filesystem::path dir = journal_dir();
  if (dir.empty()) return records;
  std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.c_str()), ::closedir);
  if (!stream) return records;
  while (const dirent* entry = ::readdir(stream.get()))
    if (is_record_name(entry->d_name)) records.push_back(dir / entry->d_name);
  return records;
}

std::size_t remove_recorded_leftovers(const std::vector<std::filesystem::path>& records) {
  std::size_t removed = 0;
  bool dropped_any = false;
  for (const auto& path : records) {
    UniqueFd dir(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) continue;
    auto bytes = read_record(dir.get(), path.filename().c_str());
    std::optional<Recorded> record = bytes ? parse_record(*bytes) : std::nullopt;
    Settled settled = record ? settle(*record) : Settled::dropped;
    if (settled == Settled::removed) ++removed;
    if (settled != Settled::kept && ::unlinkat(dir.get(), path.filename().c_str(), 0) == 0) dropped_any = true;
  }
  if (dropped_any && !records.empty()) sync_directory(records.front().parent_path());
  return removed;
}

void remove_recorded_leftovers_in_background() {
  auto records = list_write_records();
  if (records.empty()) return;
  shared_runtime().spawn_blocking([records = std::move(records)] {
    remove_recorded_leftovers(records);
    return Unit{};
  });
}

}  // namespace stowra::files
