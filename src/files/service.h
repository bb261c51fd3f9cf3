// service.h: the file service, the shell's only owner of paths to user files,
// and the one bounded reader of user and recovery files.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "files/file_error.h"
#include "files/file_stamp.h"
#include "files/handles.h"
#include "files/last_folder.h"
#include "platform/dialogs.h"

namespace stowra::files {

inline constexpr std::uint64_t kWorkspaceFileLimit = 78'643'200;  // 75 MiB
inline constexpr std::uint64_t kExportLimit = 209'715'200;        // 200 MiB
inline constexpr std::uint64_t kUnboundedRead = UINT64_MAX;

// What a file is opened for: its allowed extensions, byte limit and handle class.
enum class OpenPurpose : std::uint8_t { workspace = 0, cargo_table = 1, project_json = 2, pdf_import = 3 };

struct PurposeRules {
  std::string_view name;
  std::span<const std::string_view> extensions;  // lower case, no dot
  std::uint64_t limit;
  HandleClass handle_class;
};

const PurposeRules& purpose_rules(OpenPurpose purpose);
std::optional<OpenPurpose> open_purpose_named(std::string_view name);

// The managed state behind the file commands. It is given the dialogs it
// shows when it is built.
class FileService {
 public:
  explicit FileService(platform::Dialogs& dialogs) : dialogs_(dialogs) {}

  HandleRegistry& registry() { return registry_; }
  const HandleRegistry& registry() const { return registry_; }

  // True when this call opened the way for a file dialog; false while another
  // file dialog of any command is open.
  bool try_begin_dialog() { return !dialog_open_.exchange(true, std::memory_order_acq_rel); }
  void end_dialog() { dialog_open_.store(false, std::memory_order_release); }
  platform::Dialogs& dialogs() { return dialogs_; }
  // Where the workspace save dialog starts.
  LastFolder& last_folder() { return last_folder_; }

 private:
  platform::Dialogs& dialogs_;
  HandleRegistry registry_;
  LastFolder last_folder_;
  std::atomic<bool> dialog_open_{false};
};

struct FileContent {
  std::string bytes;
  FileStamp stamp;  // size is the number of bytes read
};

// Reads a regular file of at most `limit` bytes without following a final
// symbolic link and without blocking on pipes or devices. kUnboundedRead reads
// without a bound.
Result<FileContent, FileErrorKind> read_file_bounded(const std::filesystem::path& path, std::uint64_t limit);

}  // namespace stowra::files
