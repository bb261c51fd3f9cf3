// store.cpp: lock acquisition, read, commit, clear and the damaged original.
#include "recovery/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>
#include <limits>
#include <system_error>
#include <vector>

#include "files/durable_writer.h"
#include "files/envelope_check.h"
#include "files/service.h"
#include "recovery/quarantine.h"
#include "context/identity.h"

namespace stowra::recovery {
namespace {

constexpr std::string_view kLockFileName = "recovery.lock";
constexpr mode_t kPrivateMode = 0700;

using files::FileErrorKind;
using files::UniqueFd;
using Slots = std::array<SlotState, kSlotCount>;

// C++ mutexes are never poisoned; an operation that breaks off with an
// exception while it holds the store's lock stands in for that, and leaves
// the store reporting unavailable from then on.
class PoisonOnThrow {
 public:
  explicit PoisonOnThrow(bool& poisoned) : poisoned_(poisoned) {}
  PoisonOnThrow(const PoisonOnThrow&) = delete;
  PoisonOnThrow& operator=(const PoisonOnThrow&) = delete;
  ~PoisonOnThrow() {
    if (std::uncaught_exceptions() > exceptions_) poisoned_ = true;
  }

 private:
  bool& poisoned_;
  int exceptions_ = std::uncaught_exceptions();
};

// Makes every missing directory on the way with mode 0700. Failures are left
// to the check of the final directory, which is all that matters.
void make_directories(const std::filesystem::path& dir) {
  std::filesystem::path prefix;
  for (const auto& part : dir) {
    prefix /= part;
    ::mkdir(prefix.c_str(), kPrivateMode);
  }
}

// The recovery directory, opened without following a symbolic link. It must
// be a directory of this user; a mode wider than 0700 is narrowed, because
// the copies hold the user's whole workspace.
UniqueFd open_private_directory(const std::filesystem::path& dir) {
  make_directories(dir);
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return fd;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) return {};
  if ((status.st_mode & 07777) != kPrivateMode && ::fchmod(fd.get(), kPrivateMode) != 0) return {};
  return fd;
}

bool is_leftover_temporary(std::string_view name) { return name.starts_with(context::kTemporaryFilePrefix) && name.ends_with(".tmp"); }

void remove_leftover_temporaries(const std::filesystem::path& dir) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    if (is_leftover_temporary(it->path().filename().native())) ::unlink(it->path().c_str());
}

Slots read_slots(const std::filesystem::path& dir) { return {read_recovery_slot(dir, 0), read_recovery_slot(dir, 1)}; }

// The valid slot with the greater revision; slot 0 on a tie.
std::optional<std::size_t> current_slot(const Slots& slots) {
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (!slots[i].valid()) continue;
    if (!current || slots[i].copy->revision > slots[*current].copy->revision) current = i;
  }
  return current;
}

// The damaged slots first, then the damaged copies, newest first.
std::vector<std::filesystem::path> original_candidates(const std::filesystem::path& dir, const Slots& slots) {
  std::vector<std::filesystem::path> candidates;
  for (std::size_t i = 0; i < kSlotCount; ++i)
    if (slots[i].corrupt()) candidates.push_back(dir / std::string(slot_file_name(i)));
  for (auto& copy : damaged_copies_newest_first(dir)) candidates.push_back(std::move(copy));
  return candidates;
}

std::optional<RecoveryError> quarantine(const std::filesystem::path& dir, std::size_t slot) {
  auto moved = quarantine_recovery_slot(dir, slot, wall_clock_unix_ms());
  if (!moved) return RecoveryError::of_file(moved.error());
  return std::nullopt;
}

ReadResult status_only(ReadStatus status) {
  ReadResult result;
  result.status = status;
  return result;
}

// The current copy (slot `current`) as a read shows it, with the other slot's
// revision when that one is valid too.
ReadResult shown_copy(ReadStatus status, Slots& slots, std::size_t current) {
  SlotCopy& shown = *slots[current].copy;
  const SlotState& other = slots[1 - current];
  ReadResult result = status_only(status);
  result.revision = shown.revision;
  result.record = std::move(shown.record);
  if (other.valid()) result.previous = PreviousCopy{other.copy->revision, other.copy->record.saved_at};
  result.envelope = std::move(shown.envelope);
  return result;
}

}  // namespace

RecoveryStore::RecoveryStore(std::optional<std::filesystem::path> directory) : directory_(std::move(directory)) {}

std::optional<RecoveryStore::FileIdentity> RecoveryStore::identity_of(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                      static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
                      status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
}

Slots RecoveryStore::slots_for_commit() {
  Slots slots;
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    const auto path = *directory_ / std::string(slot_file_name(i));
    if (written_[i] && identity_of(path) == written_[i]->identity) {
      SlotCopy known;
      known.revision = written_[i]->revision;
      slots[i] = SlotState{SlotState::Kind::record, std::move(known)};
      continue;
    }
    written_[i].reset();
    slots[i] = read_recovery_slot(*directory_, i);
  }
  return slots;
}

std::optional<RecoveryError> RecoveryStore::acquire_lock() {
  if (lock_) return std::nullopt;
  if (!directory_) return RecoveryError::unavailable();
  UniqueFd dir = open_private_directory(*directory_);
  if (!dir) return RecoveryError::unavailable();
  UniqueFd lock(::openat(dir.get(), std::string(kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!lock) return RecoveryError::unavailable();
  int rc;
  do {
    rc = ::flock(lock.get(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return errno == EWOULDBLOCK ? RecoveryError::locked() : RecoveryError::unavailable();
  lock_ = std::move(lock);
  remove_leftover_temporaries(*directory_);
  return std::nullopt;
}

ReadResult RecoveryStore::read() {
  std::lock_guard guard(mutex_);
  if (poisoned_) return status_only(ReadStatus::unavailable);
  PoisonOnThrow poison(poisoned_);
  original_.reset();
  if (auto error = acquire_lock())
    return error->kind == RecoveryErrorKind::locked ? status_only(ReadStatus::locked) : read_without_writing();

  Slots slots = read_slots(*directory_);
  // A full read overrules what this store remembers of its writes.
  for (std::size_t i = 0; i < kSlotCount; ++i)
    if (written_[i] && (!slots[i].valid() || slots[i].copy->revision != written_[i]->revision)) written_[i].reset();
  if (slots[0].kind == SlotState::Kind::missing && slots[1].kind == SlotState::Kind::missing)
    return status_only(ReadStatus::missing);

  auto current = current_slot(slots);
  if (!current) {
    ReadResult result = status_only(ReadStatus::corrupt);
    for (const auto& candidate : original_candidates(*directory_, slots)) {
      auto content = files::read_file_bounded(candidate, kSlotFileLimit);
      if (!content) continue;
      original_ = Original{content->stamp.size, content->stamp.digest};
      result.original_bytes = content->stamp.size;
      break;
    }
    return result;
  }

  ReadResult result = shown_copy(ReadStatus::ready, slots, *current);
  result.fallback = slots[1 - *current].corrupt();
  return result;
}

// A store that cannot be made or locked for writing (a folder or mount that
// is read-only) may still hold the user's last work. Its slots are read as
// they are, creating and changing nothing, and the current copy is shown
// with the status "unavailable": the page offers it to be opened or saved
// elsewhere and knows that no copy will be written. A process that holds
// the lock may be writing its own copy, so then the store counts as locked.
ReadResult RecoveryStore::read_without_writing() {
  if (!directory_) return status_only(ReadStatus::unavailable);
  UniqueFd dir(::open(directory_->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!dir || ::fstat(dir.get(), &status) != 0 || status.st_uid != ::geteuid()) return status_only(ReadStatus::unavailable);
  UniqueFd lock(::openat(dir.get(), std::string(kLockFileName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (lock) {
    int rc;
    do {
      rc = ::flock(lock.get(), LOCK_SH | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK) return status_only(ReadStatus::locked);
  }

  Slots slots = read_slots(*directory_);
  auto current = current_slot(slots);
  if (!current) return status_only(ReadStatus::unavailable);
  return shown_copy(ReadStatus::unavailable, slots, *current);
}

Result<std::uint64_t, RecoveryError> RecoveryStore::commit(std::string_view envelope, const RecoveryRecord& record,
                                                           std::optional<std::uint64_t> expected) {
  std::lock_guard guard(mutex_);
  if (poisoned_) return fail(RecoveryError::unavailable());
  PoisonOnThrow poison(poisoned_);
  if (auto error = acquire_lock()) return fail(*error);

  auto shape = files::check_workspace_envelope(envelope);
  if (!shape) return fail(RecoveryError::of_file(shape.error()));
  if (shape->includes_secrets) return fail(RecoveryError::of_file(FileErrorKind::bad_record));
  if (!validate_recovery_record(record)) return fail(RecoveryError::of_file(FileErrorKind::bad_record));

  const std::filesystem::path& dir = *directory_;
  Slots slots = slots_for_commit();
  std::size_t target = 0;
  std::uint64_t revision = 1;
  if (auto current = current_slot(slots)) {
    const std::uint64_t current_revision = slots[*current].copy->revision;
    if (!expected || *expected != current_revision) return fail(RecoveryError::conflict(current_revision));
    // A revision cannot grow past 64 bits; practically unreachable.
    if (current_revision == std::numeric_limits<std::uint64_t>::max())
      return fail(RecoveryError::of_file(FileErrorKind::other));
    target = 1 - *current;
    revision = current_revision + 1;
    if (slots[target].corrupt()) {
      if (auto error = quarantine(dir, target)) return fail(*error);
    }
  } else {
    if (expected) return fail(RecoveryError::conflict(std::nullopt));
    for (std::size_t i = 0; i < kSlotCount; ++i) {
      if (!slots[i].corrupt()) continue;
      if (auto error = quarantine(dir, i)) return fail(*error);
    }
  }
  // The other slot is never touched: a crash from here on leaves it readable.
  slots = {};
  written_[target].reset();
  const auto target_path = dir / std::string(slot_file_name(target));
  build_slot_file_into(slot_buffer_, revision, record, shape->encrypted, envelope);
  auto written = files::write_durably(target_path, slot_buffer_, std::nullopt);
  slot_buffer_.clear();  // the capacity stays for the next commit
  if (!written) return fail(RecoveryError::of_file(written.error()));
  // Nobody else writes here while the lock is held, so this is the new file.
  if (auto identity = identity_of(target_path); identity && identity->inode == written->inode)
    written_[target] = WrittenSlot{*identity, revision};
  return revision;
}

Result<Unit, RecoveryError> RecoveryStore::clear(std::uint64_t expected) {
  std::lock_guard guard(mutex_);
  if (poisoned_) return fail(RecoveryError::unavailable());
  PoisonOnThrow poison(poisoned_);
  if (auto error = acquire_lock()) return fail(*error);

  const std::filesystem::path& dir = *directory_;
  Slots slots = read_slots(dir);
  auto current = current_slot(slots);
  if (!current) return fail(RecoveryError::conflict(std::nullopt));
  const std::uint64_t current_revision = slots[*current].copy->revision;
  if (expected != current_revision) return fail(RecoveryError::conflict(current_revision));
  written_ = {};
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (slots[i].corrupt()) {
      if (auto error = quarantine(dir, i)) return fail(*error);
    } else if (slots[i].valid()) {
      if (::unlink((dir / std::string(slot_file_name(i))).c_str()) != 0)
        return fail(RecoveryError::of_file(files::file_error_kind_of(errno)));
    }
  }
  files::sync_directory(dir);
  return Unit{};
}

Result<std::string, RecoveryError> RecoveryStore::take_original() {
  Original remembered;
  {
    std::lock_guard guard(mutex_);
    if (poisoned_) return fail(RecoveryError::unavailable());
    if (!original_) return fail(RecoveryError::of_file(FileErrorKind::not_found));
    remembered = *original_;
  }
  std::lock_guard guard(mutex_);
  if (poisoned_) return fail(RecoveryError::unavailable());
  PoisonOnThrow poison(poisoned_);
  if (auto error = acquire_lock()) return fail(*error);
  Slots slots = read_slots(*directory_);
  for (const auto& candidate : original_candidates(*directory_, slots)) {
    auto content = files::read_file_bounded(candidate, kSlotFileLimit);
    if (content && content->stamp.size == remembered.size && content->stamp.digest == remembered.digest)
      return std::move(content->bytes);
  }
  return fail(RecoveryError::of_file(FileErrorKind::changed));
}

}  // namespace stowra::recovery
