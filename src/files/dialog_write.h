// dialog_write.h: the dialog turn (one file dialog at a time) and the
// ask-then-write sequence shared by file_save to a new file and the exports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "common/command_outcome.h"
#include "common/result.h"
#include "files/descriptor.h"
#include "files/handles.h"
#include "files/service.h"
#include "platform/dialogs.h"

namespace stowra::files {

// Holds the file service's dialog flag; every way out clears it.
class DialogTurn {
 public:
  // file_locked "a file dialog is already open" while another one is.
  static Result<DialogTurn, CommandError> begin(FileService& service);
  DialogTurn(DialogTurn&& other) noexcept : service_(std::exchange(other.service_, nullptr)) {}
  DialogTurn& operator=(DialogTurn&&) = delete;
  ~DialogTurn() { end(); }
  void end();

 private:
  explicit DialogTurn(FileService& service) : service_(&service) {}
  FileService* service_;
};

struct DialogWrite {
  FileDescriptor descriptor;
  bool replaced;  // something existed at the final path before the write
  // Why the written file got no handle (its descriptor's ref is then empty).
  // The file is on disk all the same, so this is no failure of the write.
  std::optional<CommandError> handle_error;
  std::filesystem::path path;  // where it was written; stays in the shell
};

// Adds "handleError" to a success value when the written file has no handle.
// Absent otherwise, so that the usual reply keeps its exact shape.
void add_handle_error(Json& value, const DialogWrite& written);

// Shows the save dialog, appends `extension` when the choice lacks it, writes
// durably and registers the file. nullopt: dismissed. A name that was free
// when the dialog returned is never written over if a file appears there
// before the write ends (file_changed).
Result<std::optional<DialogWrite>, CommandError> write_through_save_dialog(FileService& service,
                                                                           const platform::SaveRequest& request,
                                                                           std::string_view extension,
                                                                           std::string_view bytes,
                                                                           std::uint64_t handle_limit,
                                                                           HandleClass handle_class);

}  // namespace stowra::files
