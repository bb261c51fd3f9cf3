// write_journal.h: the record of the durable writer's named temporary files,
// kept in the program's data directory so that the next start removes what a
// killed writer left in a user's folder.
//
// The writer's temporary file has no name while its content is written (an
// unnamed file of the target's folder); it gets one only for the moment
// between its link into the folder and the rename over an existing target,
// or for the whole write on a file system without unnamed files. Before that
// name exists, the writer records it here and flushes the record to the
// device; once the name is gone again (renamed or removed) it drops the
// record. A record still present at the next start names a file that a
// killed writer left behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stowra::files {

// Where records are kept from now on: a private folder of the data
// directory, created on first use. Until it is attached, writes keep no
// record. Writes into `self_cleaning` (the recovery folder, whose store
// removes the writer's leftovers itself when it opens) keep none either.
void attach_write_journal(const std::filesystem::path& dir, const std::filesystem::path& self_cleaning = {});

// One record: the temporary file `temp_name` beside the target `target_name`
// in the folder `folder`, whose device and inode were looked up when the
// record was made. Dropping the object drops the record.
class WriteRecord {
 public:
  // Records the name durably before it is created. Nullopt when no journal
  // is attached or the record could not be written: the save goes ahead all
  // the same, as it did before records existed.
  static std::optional<WriteRecord> make(int folder_fd, const std::filesystem::path& folder,
                                         std::string_view temp_name, std::string_view target_name);
  WriteRecord(WriteRecord&& other) noexcept;
  WriteRecord& operator=(WriteRecord&& other) noexcept;
  WriteRecord(const WriteRecord&) = delete;
  WriteRecord& operator=(const WriteRecord&) = delete;
  ~WriteRecord();

 private:
  explicit WriteRecord(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// The records in the journal now: the ones left by earlier runs, when taken
// before this run writes anything.
std::vector<std::filesystem::path> list_write_records();

// Removes the temporary files the given records name, and the records. A
// file is removed only when the record's folder is still the folder it was
// (same device and inode, reached without following a final symbolic link),
// its name has the writer's pattern and is not the target's, and it is a
// regular file of this user that no live writer holds (leftover_sweep.h).
// A record whose file is gone, or is not the program's to remove, is
// dropped; one whose folder cannot be looked at now (an unreadable or
// unavailable folder) is kept for a later start. Returns how many files were
// removed.
std::size_t remove_recorded_leftovers(const std::vector<std::filesystem::path>& records);

// At start: the records of earlier runs are listed at once, and their files
// removed on the blocking pool, where a slow or hung folder holds up nobody.
void remove_recorded_leftovers_in_background();

}  // namespace stowra::files
