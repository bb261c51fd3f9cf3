// store.h: the crash-recovery store: two alternating slot files with
// revisions in a private directory owned by this process, damaged copies kept
// aside, and the hand-over of a damaged original.
//
// Usage (from a blocking-pool thread; every operation takes the store's lock):
//   RecoveryStore store(data_dir / "recovery");
//   auto revision = store.commit(envelope, record, expected);   // new revision or error
//   ReadResult shown = store.read();                            // status, copy, envelope
//   auto bytes = store.take_original();                         // the damaged copy a read offered
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "files/sha256.h"
#include "files/unique_fd.h"
#include "recovery/recovery_error.h"
#include "recovery/slot_file.h"

namespace stowra::recovery {

enum class ReadStatus { ready, missing, corrupt, locked, unavailable };

struct PreviousCopy {
  std::uint64_t revision = 0;
  std::string saved_at;
};

struct ReadResult {
  ReadStatus status = ReadStatus::unavailable;
  // Of the shown copy: "ready", or "unavailable" when the store can be read
  // but not written (a read-only folder): the copy is shown, nothing written.
  std::optional<std::uint64_t> revision;
  std::optional<RecoveryRecord> record;
  std::optional<PreviousCopy> previous;   // the older valid copy ("ready")
  // "ready" while the other slot is damaged: the latest valid copy is shown
  // and the damaged one stays in place until a commit or clear moves it aside.
  bool fallback = false;
  std::optional<std::uint64_t> original_bytes;  // "corrupt": size of the offered damaged copy
  std::string envelope;                         // of the shown copy, else empty
};

// One instance for the life of the process. The directory is made and locked
// on first use, not at construction; a failed attempt keeps nothing and the
// next operation tries again.
class RecoveryStore {
 public:
  // `directory`: none when the data directory could not be resolved; every
  // operation then reports unavailable.
  explicit RecoveryStore(std::optional<std::filesystem::path> directory);

  ReadResult read();
  // Writes `envelope` with `record` as the next revision into the slot that
  // does not hold the current copy. `expected` must be the current revision
  // (none when there is no valid copy). A recovery copy never carries a secret.
  Result<std::uint64_t, RecoveryError> commit(std::string_view envelope, const RecoveryRecord& record,
                                              std::optional<std::uint64_t> expected);
  // Deletes the valid slots and moves damaged ones aside.
  Result<Unit, RecoveryError> clear(std::uint64_t expected);
  // The bytes of the damaged copy the last read offered, found again among the
  // slots and damaged copies by size and digest: not_found when the last read
  // offered none, changed when it is no longer there.
  Result<std::string, RecoveryError> take_original();

 private:
  struct Original {
    std::uint64_t size = 0;
    files::Digest digest{};
  };
  // What this store last wrote into a slot: the file's identity and times
  // right after the write, and the revision it holds.
  struct FileIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  };
  struct WrittenSlot {
    FileIdentity identity;
    std::uint64_t revision = 0;
  };

  std::optional<RecoveryError> acquire_lock();
  ReadResult read_without_writing();
  static std::optional<FileIdentity> identity_of(const std::filesystem::path& path);
  std::array<SlotState, kSlotCount> slots_for_commit();

  std::mutex mutex_;
  bool poisoned_ = false;  // an operation broke off with an exception
  std::optional<std::filesystem::path> directory_;
  files::UniqueFd lock_;
  std::optional<Original> original_;
  // A commit needs only the revisions of the slots. A slot this store wrote
  // and that nobody touched since (same file, size and times) is not read
  // and checked again: reading two 50 MiB copies for every commit would cost
  // more than the write itself. Reads always check in full.
  std::array<std::optional<WrittenSlot>, kSlotCount> written_;
  // Reused for every slot file built, so that a large copy does not fault in
  // fresh memory on every commit.
  std::string slot_buffer_;
};

}  // namespace stowra::recovery
