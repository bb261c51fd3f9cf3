// last_folder.h: the folder of the workspace file last opened or saved, and
// that file itself with the digest it had then, kept in a small record in the
// data directory so that the save dialog starts there after a restart too and
// can write the workspace back to its own file without asking to replace it.
// Only the shell writes and reads it; the page never names a folder.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace stowra::files {

class LastFolder {
 public:
  // Reads the record kept at `record`; from now on every remembered folder is
  // written there. An unreadable or malformed record counts as none.
  void attach(const std::filesystem::path& record);
  // Remembers the folder holding `file` (an absolute path) and rewrites the
  // record atomically; a failed write keeps the folder for this run only.
  void remember(const std::filesystem::path& file);
  // Remembers `file` as the workspace file the page works on, with the digest
  // (64 lowercase hex characters) of what was read from it or written to it,
  // and its folder as above.
  void remember_file(const std::filesystem::path& file, const std::string& digest);
  // The remembered folder while it still is a folder; none otherwise, so the
  // dialog falls back to its usual start.
  std::optional<std::filesystem::path> folder() const;
  // Remembers, for this run, the folder an exported file was written to.
  void remember_export(const std::filesystem::path& file);
  // Where an export's save dialog starts: the folder of the workspace file the
  // page works on; else the folder of this run's last export; else the
  // remembered workspace folder; none when none of them is still a folder.
  std::optional<std::filesystem::path> export_folder() const;
  // The workspace file remembered from an earlier run while it still holds
  // exactly what was last read or written then: the page, started again, knows
  // its name but holds no handle of it. None once this run read or wrote a
  // workspace file (the page then holds its handle, and a dialog save is a
  // "save as"), or once another program changed the file or it is gone.
  std::optional<std::filesystem::path> file_of_earlier_run() const;

 private:
  void write_record_locked();

  mutable std::mutex lock_;
  std::optional<std::filesystem::path> record_;
  std::optional<std::filesystem::path> folder_;
  std::optional<std::filesystem::path> export_folder_;
  std::optional<std::filesystem::path> file_;
  std::optional<std::string> digest_;
  bool from_earlier_run_ = false;
};

}  // namespace stowra::files
