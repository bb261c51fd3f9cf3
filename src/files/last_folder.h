// last_folder.h: the folder of the workspace file last opened or saved, kept
// in a small record in the data directory so that the save dialog starts
// there after a restart too. Only the shell writes and reads it; the page
// never names a folder.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

namespace stowra::files {

class LastFolder {
 public:
  // Reads the record kept at `record`; from now on every remembered folder is
  // written there. An unreadable or malformed record counts as none.
  void attach(const std::filesystem::path& record);
  // Remembers the folder holding `file` (an absolute path) and rewrites the
  // record atomically; a failed write keeps the folder for this run only.
  void remember(const std::filesystem::path& file);
  // The remembered folder while it still is a folder; none otherwise, so the
  // dialog falls back to its usual start.
  std::optional<std::filesystem::path> folder() const;

 private:
  mutable std::mutex lock_;
  std::optional<std::filesystem::path> record_;
  std::optional<std::filesystem::path> folder_;
};

}  // namespace stowra::files
