// operations.h: the file operations other modules build on: opening a path
// into a handle (files handed over by the system), the save dialog with its
// durable write (exports, the recovery store's exported originals) and the
// checks of the page's extension lists. Failures are CommandErrors, ready to
// answer with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/command_outcome.h"
#include "common/record.h"
#include "common/result.h"
#include "files/descriptor.h"
#include "files/dialog_write.h"
#include "files/handles.h"
#include "files/service.h"

namespace stowra::files {

// One file-type filter as the page sends it.
struct FileAccept {
  std::string description;
  std::vector<std::string> extensions;
  static constexpr auto fields() {
    return std::tuple{field("description", &FileAccept::description),
                      field("extensions", &FileAccept::extensions)};
  }
};

// The extensions of every filter, leading dots removed and ASCII-lower-cased,
// first occurrences in order. invalid_request "extension not allowed for this
// purpose" for one outside `allowed`, "no extensions" when none is left.
Result<std::vector<std::string>, CommandError> check_accept_extensions(const std::vector<FileAccept>& accept,
                                                                       std::span<const std::string_view> allowed);

// file_too_large with the limit as limitBytes.
CommandError too_large_error(std::uint64_t limit);

// Reads the file at `path` (extension among `allowed`, at most `limit` bytes)
// and registers it under a new handle of `handle_class`. The content is not
// kept: the page reads it with file_read, which checks it has not changed.
// Once it is open, its folder is swept of killed saves' temporary files in the
// background (leftover_sweep.h); the open does not wait for that.
Result<FileDescriptor, CommandError> open_path_handle(FileService& service, const std::filesystem::path& path,
                                                      std::span<const std::string> allowed, std::uint64_t limit,
                                                      HandleClass handle_class);

// Asks for a place in the save dialog (one at a time, file_locked otherwise),
// writes `bytes` there durably and registers the file as an export (a handle
// that can be shown but neither read nor saved over). nullopt: the user
// dismissed the dialog.
Result<std::optional<DialogWrite>, CommandError> save_through_dialog(FileService& service,
                                                                        std::string_view filter_label,
                                                                        std::string_view extension,
                                                                        std::string_view suggested_name,
                                                                        std::string_view bytes);

}  // namespace stowra::files
