// dialogs.h: the native file dialogs the file commands ask the user through.
// Plain C++ types only; gtk/ implements them, headless/ scripts them for tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace stowra::platform {

// One file-type filter. Extensions are lower case without the dot and match
// case-insensitively ("plan.STOWRA" is shown for "stowra").
struct FileFilter {
  std::string label;
  std::vector<std::string> extensions;
};

struct OpenRequest {
  FileFilter filter;
};

struct SaveRequest {
  FileFilter filter;
  std::string suggested_name;
  // The folder the dialog starts in; none: the user's home folder.
  std::optional<std::filesystem::path> folder;
  // A file that may be written over without the overwrite question: the
  // workspace's own file, unchanged since it was last read or written. Every
  // other existing file still asks.
  std::optional<std::filesystem::path> replace_without_asking;
};

// Dialogs are modal to the window "main" when it exists. Both calls come from
// a blocking-pool thread and wait there while the main thread shows the
// dialog. The file service lets only one file dialog be open at a time.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen file; nullopt when dismissed or when the choice is not a local
  // file path.
  virtual std::optional<std::filesystem::path> ask_open_path(const OpenRequest& request) = 0;
  // The chosen path, after the dialog's own overwrite confirmation; nullopt
  // as above.
  virtual std::optional<std::filesystem::path> ask_save_path(const SaveRequest& request) = 0;
};

}  // namespace stowra::platform
