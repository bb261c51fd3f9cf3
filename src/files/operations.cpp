// operations.cpp: open_path_handle, the dialog turn and the save-dialog write.
#include "files/operations.h"

#include <sys/stat.h>

#include <algorithm>

#include "files/dialog_write.h"
#include "files/durable_writer.h"
#include "files/file_kind.h"
#include "files/leftover_sweep.h"
#include "files/naming.h"
#include "common/text_utf8.h"

namespace stowra::files {

Result<std::vector<std::string>, CommandError> check_accept_extensions(const std::vector<FileAccept>& accept,
                                                                       std::span<const std::string_view> allowed) {
  std::vector<std::string> normalized;
  for (const auto& filter : accept) {
    for (const auto& raw : filter.extensions) {
      std::string_view text = raw;
      while (text.starts_with('.')) text.remove_prefix(1);
      std::string extension = ascii_lower(text);
      if (std::find(allowed.begin(), allowed.end(), extension) == allowed.end())
        return fail(CommandError{ErrorCode::invalid_request, "extension not allowed for this purpose"});
      if (std::find(normalized.begin(), normalized.end(), extension) == normalized.end())
        normalized.push_back(std::move(extension));
    }
  }
  if (normalized.empty()) return fail(CommandError{ErrorCode::invalid_request, "no extensions"});
  return normalized;
}

CommandError too_large_error(std::uint64_t limit) {
  return CommandError{ErrorCode::file_too_large}.with_detail("limitBytes", limit);
}

Result<FileDescriptor, CommandError> open_path_handle(FileService& service, const std::filesystem::path& path,
                                                      std::span<const std::string> allowed, std::uint64_t limit,
                                                      HandleClass handle_class) {
  auto extension = path_extension(path);
  if (!extension || std::find(allowed.begin(), allowed.end(), *extension) == allowed.end())
    return fail(CommandError{ErrorCode::invalid_extension});
  auto content = read_file_bounded(path, limit);
  if (!content) {
    if (content.error() == FileErrorKind::too_large) return fail(too_large_error(limit));
    return fail(file_error_code(content.error()));
  }
  auto ref = service.registry().register_handle(HandleEntry{path, content->stamp, limit, handle_class});
  if (!ref) return fail(file_error_code(ref.error()));
  // A save killed in this folder left its temporary file here; the user may
  // only ever open from it again, so opening is a moment to reclaim the space.
  sweep_folder_in_background(path.parent_path());
  return describe_file(*ref, path, content->stamp);
}

Result<DialogTurn, CommandError> DialogTurn::begin(FileService& service) {
  if (!service.try_begin_dialog())
    return fail(CommandError{ErrorCode::file_locked, "a file dialog is already open"});
  return DialogTurn(service);
}

void DialogTurn::end() {
  if (service_ != nullptr) std::exchange(service_, nullptr)->end_dialog();
}

Result<std::optional<DialogWrite>, CommandError> write_through_save_dialog(FileService& service,
                                                                           const platform::SaveRequest& request,
                                                                           std::string_view extension,
                                                                           std::string_view bytes,
                                                                           std::uint64_t handle_limit,
                                                                           HandleClass handle_class) {
  std::optional<std::filesystem::path> chosen;
  {
    auto turn = DialogTurn::begin(service);
    if (!turn) return fail(turn.error());
    chosen = service.dialogs().ask_save_path(request);
  }  // the flag is cleared as soon as the dialog returns
  if (!chosen) return std::optional<DialogWrite>();

  auto target = ensure_extension(*chosen, extension);
  if (!target) {
    if (target.error() == NamingError::no_file_name) return fail(CommandError{ErrorCode::invalid_name});
    return fail(CommandError{ErrorCode::invalid_extension}.with_detail("existingAppendedName", true));
  }
  struct stat status {};
  bool replaced = ::stat(target->c_str(), &status) == 0;
  auto written = write_durably(*target, bytes, std::nullopt,
                               replaced ? ExistingTarget::may_replace : ExistingTarget::refuse);
  if (!written) return fail(file_error_code(written.error()));
  // The file is written whatever happens now; a missing handle only means the
  // page cannot name it later, so it is reported beside the descriptor.
  auto ref = service.registry().register_handle(HandleEntry{*target, *written, handle_limit, handle_class});
  DialogWrite result{describe_file(ref ? *ref : std::string(), *target, *written), replaced, std::nullopt, *target};
  if (!ref) result.handle_error = file_error_code(ref.error());
  return std::optional<DialogWrite>(std::move(result));
}

void add_handle_error(Json& value, const DialogWrite& written) {
  if (written.handle_error) value["handleError"] = command_error_json(*written.handle_error);
}

Result<std::optional<DialogWrite>, CommandError> save_through_dialog(FileService& service,
                                                                        std::string_view filter_label,
                                                                        std::string_view extension,
                                                                        std::string_view suggested_name,
                                                                        std::string_view bytes) {
  if (bytes.size() > kExportLimit) return fail(too_large_error(kExportLimit));
  // An export goes beside the workspace it came from, not into the program's working folder.
  platform::SaveRequest request{{std::string(filter_label), {std::string(extension)}},
                                sanitize_file_name(suggested_name, extension, "Stowra"),
                                service.last_folder().export_folder(), std::nullopt};
  auto written = write_through_save_dialog(service, request, extension, bytes, 0, HandleClass::exported);
  if (written && *written) service.last_folder().remember_export((*written)->path);
  return written;
}

}  // namespace stowra::files
