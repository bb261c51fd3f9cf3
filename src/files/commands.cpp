// commands.cpp: decoding the file commands' records and frames, running their
// work as one closure on the blocking pool, and encoding the replies.
#include "files/commands.h"

#include <algorithm>
#include <variant>

#include "common/hex.h"
#include "files/descriptor.h"
#include "files/dialog_write.h"
#include "files/durable_writer.h"
#include "files/envelope_check.h"
#include "files/export_content.h"
#include "files/naming.h"
#include "files/operations.h"
#include "files/service.h"
#include "common/text_utf8.h"
#include "ipc_frame/ipc_frame.h"

namespace stowra::files {

// The decoder finds the texts of an enumeration by argument-dependent lookup,
// so those of OpenPurpose live in its namespace (with internal linkage).
static constexpr EnumText<OpenPurpose> kOpenPurposeTexts[] = {
    {"workspace", OpenPurpose::workspace},
    {"cargo-table", OpenPurpose::cargo_table},
    {"project-json", OpenPurpose::project_json},
    {"pdf-import", OpenPurpose::pdf_import},
};
static constexpr std::span<const EnumText<OpenPurpose>> enum_texts(OpenPurpose) { return kOpenPurposeTexts; }

namespace {

enum class ContentKind { text, bytes };
constexpr EnumText<ContentKind> kContentKindTexts[] = {{"text", ContentKind::text}, {"bytes", ContentKind::bytes}};
constexpr std::span<const EnumText<ContentKind>> enum_texts(ContentKind) { return kContentKindTexts; }

constexpr std::string_view kWorkspaceExtension = "stowra";
constexpr std::string_view kWorkspaceMediaType = "application/json";

struct OpenFileRequest {
  OpenPurpose purpose{};
  std::vector<FileAccept> accept;
  std::uint64_t max_bytes = 0;
  static constexpr auto fields() {
    return std::tuple{field("purpose", &OpenFileRequest::purpose), field("accept", &OpenFileRequest::accept),
                      field("maxBytes", &OpenFileRequest::max_bytes)};
  }
};

struct ReadFileRequest {
  std::string ref;
  std::optional<std::string> expected_digest;
  std::uint64_t max_bytes = 0;
  static constexpr auto fields() {
    return std::tuple{field("ref", &ReadFileRequest::ref), field("expectedDigest", &ReadFileRequest::expected_digest),
                      field("maxBytes", &ReadFileRequest::max_bytes)};
  }
};

struct ContentHead {
  ContentKind kind{};
  std::string media_type;
  static constexpr auto fields() {
    return std::tuple{field("kind", &ContentHead::kind), field("mediaType", &ContentHead::media_type)};
  }
};

// The save target is tagged by its member `kind`; the tag is decoded first and
// then the whole object as the record of that form.
struct ExistingTarget {
  std::string kind;
  std::string ref;
  std::optional<std::string> expected_digest;
  static constexpr auto fields() {
    return std::tuple{field("kind", &ExistingTarget::kind), field("ref", &ExistingTarget::ref),
                      field("expectedDigest", &ExistingTarget::expected_digest)};
  }
};

struct NewTarget {
  std::string kind;
  std::string suggested_name;
  FileAccept accept;
  static constexpr auto fields() {
    return std::tuple{field("kind", &NewTarget::kind), field("suggestedName", &NewTarget::suggested_name),
                      field("accept", &NewTarget::accept)};
  }
};

using SaveTarget = std::variant<ExistingTarget, NewTarget>;

struct SaveFileHead {
  Json target;
  ContentHead content;
  static constexpr auto fields() {
    return std::tuple{field("target", &SaveFileHead::target), field("content", &SaveFileHead::content)};
  }
};

struct ExportHead {
  std::string suggested_name;
  ContentHead content;
  static constexpr auto fields() {
    return std::tuple{field("suggestedName", &ExportHead::suggested_name), field("content", &ExportHead::content)};
  }
};

std::optional<SaveTarget> decode_save_target(const Json& target) {
  if (!target.is_object()) return std::nullopt;
  auto kind = target.find("kind");
  if (kind == target.end() || !kind->is_string()) return std::nullopt;
  if (*kind == "existing") {
    auto existing = decode_record<ExistingTarget>(target);
    if (existing) return SaveTarget(std::move(*existing));
  } else if (*kind == "new") {
    auto fresh = decode_record<NewTarget>(target);
    if (fresh) return SaveTarget(std::move(*fresh));
  }
  return std::nullopt;
}

// The page's digest must be the lowercase hex form of the recorded one.
bool digest_matches(const std::string& text, const Digest& recorded) {
  return is_hex_lower(text, 64) && text == digest_hex(recorded);
}

Reply invalid_request(std::string message) { return Reply::error({ErrorCode::invalid_request, std::move(message)}); }

template <class F>
Reply run_blocking(Context& ctx, F&& work) {
  auto done = ctx.blocking(std::forward<F>(work));
  if (!done) return Reply::error({ErrorCode::internal});
  return std::move(*done);
}

// file_open -----------------------------------------------------------------

Reply open_file(FileService& service, const OpenFileRequest& request) {
  const PurposeRules& rules = purpose_rules(request.purpose);
  auto extensions = check_accept_extensions(request.accept, rules.extensions);
  if (!extensions) return Reply::error(extensions.error());
  if (request.max_bytes == 0) return invalid_request("maxBytes must be positive");
  const std::uint64_t limit = std::min(rules.limit, request.max_bytes);
  platform::OpenRequest dialog{{dialog_filter_label(request.accept.front().description, "Stowra"), *extensions}};

  std::optional<std::filesystem::path> chosen;
  {
    auto turn = DialogTurn::begin(service);
    if (!turn) return Reply::error(turn.error());
    chosen = service.dialogs().ask_open_path(dialog);
  }
  if (!chosen) return Reply::cancelled();
  // Only the extensions the page asked for, not every one of the purpose.
  auto opened = open_path_handle(service, *chosen, *extensions, limit, rules.handle_class);
  if (!opened) return Reply::error(opened.error());
  if (request.purpose == OpenPurpose::workspace) service.last_folder().remember(*chosen);
  return Reply::ok(descriptor_json(*opened));
}

Reply file_open(Context& ctx, const Json& args) {
  auto request = decode_input<OpenFileRequest>(ctx, args);
  if (!request) return request.error();
  auto& service = ctx.state<FileService>();
  return run_blocking(ctx, [&] { return open_file(service, *request); });
}

// file_read -----------------------------------------------------------------

// The frame is the header followed by the content; the content buffer is
// reused (the header goes in front of it) so a large file is not copied.
Reply read_frame_reply(const CommandOutcome& outcome, std::string content = {}) {
  std::string frame = std::move(content);
  frame.insert(0, ipc_frame::write_frame(command_outcome_json(outcome), {}));
  return Reply::frame(std::move(frame));
}
Reply read_failure(CommandError error) { return read_frame_reply(CommandOutcome::failure(std::move(error))); }

Reply read_file(FileService& service, const ReadFileRequest& request) {
  auto entry = service.registry().resolve_handle(request.ref, HandleClass::workspace);
  const bool workspace = entry.has_value();
  if (!entry) entry = service.registry().resolve_handle(request.ref, HandleClass::read_only);
  if (!entry) return read_failure({ErrorCode::invalid_request});
  if (request.max_bytes == 0) return read_failure({ErrorCode::invalid_request, "maxBytes must be positive"});
  if (request.expected_digest && !digest_matches(*request.expected_digest, entry->stamp.digest))
    return read_failure({ErrorCode::file_changed});

  const std::uint64_t limit = std::min(entry->limit, request.max_bytes);
  auto content = read_file_bounded(entry->path, limit);
  if (!content) {
    if (content.error() == FileErrorKind::too_large) return read_failure(too_large_error(limit));
    return read_failure(file_error_code(content.error()));
  }
  // The file must still hold what was opened, whatever the page expected.
  if (content->stamp.size != entry->stamp.size || content->stamp.digest != entry->stamp.digest)
    return read_failure({ErrorCode::file_changed});

  FileDescriptor descriptor = describe_file(request.ref, entry->path, content->stamp);
  const bool text = descriptor.kind == FileKind::stowra || descriptor.kind == FileKind::json;
  if (text && !is_valid_utf8(content->bytes))
    return read_failure({ErrorCode::invalid_request, "file is not UTF-8 text"});
  // The page opens what it reads of a workspace file (from the open dialog, the
  // command line or the file manager): a later save proposes that file.
  if (workspace && descriptor.kind == FileKind::stowra) service.last_folder().remember_file(entry->path, descriptor.digest);
  Json value = Json::object();
  value["descriptor"] = descriptor_json(descriptor);
  value["encoding"] = text ? "utf-8" : "bytes";
  return read_frame_reply(CommandOutcome::success(std::move(value)), std::move(content->bytes));
}

Reply file_read(Context& ctx, const Json& args) {
  auto request = decode_input<ReadFileRequest>(ctx, args);
  if (!request) return request.error();
  auto& service = ctx.state<FileService>();
  auto done = ctx.blocking([&] { return read_file(service, *request); });
  if (!done) return read_failure({ErrorCode::internal});
  return std::move(*done);
}

// file_save -----------------------------------------------------------------

Json saved_value(const FileDescriptor& descriptor, bool replaced) {
  Json value = Json::object();
  value["descriptor"] = descriptor_json(descriptor);
  value["replaced"] = replaced;
  value["delivery"] = "durable";
  return value;
}

Reply overwrite_handle_file(FileService& service, const ExistingTarget& target, std::string_view bytes) {
  auto entry = service.registry().claim_for_write(target.ref, HandleClass::workspace);
  if (!entry) return Reply::error(file_error_code(entry.error()));  // unknown ref or busy

  // From here on every way out takes the ref out of the busy set.
  std::optional<FileStamp> written_stamp;
  struct Release {
    HandleRegistry& registry;
    const std::string& ref;
    std::optional<FileStamp>& written;
    ~Release() { registry.update_handle_entry(ref, written); }
  } release{service.registry(), target.ref, written_stamp};

  // A workspace opened from a ".json" file is never overwritten; the page
  // saves it as a new file.
  if (path_extension(entry->path) != kWorkspaceExtension) return Reply::error({ErrorCode::invalid_extension});
  if (target.expected_digest && !digest_matches(*target.expected_digest, entry->stamp.digest))
    return Reply::error({ErrorCode::file_changed});
  auto written = write_durably(entry->path, bytes, entry->stamp);
  if (!written) return Reply::error(file_error_code(written.error()));
  written_stamp = *written;
  FileDescriptor descriptor = describe_file(target.ref, entry->path, *written);
  service.last_folder().remember_file(entry->path, descriptor.digest);
  return Reply::ok(saved_value(descriptor, true));
}

Reply save_to_new_file(FileService& service, const NewTarget& target, std::string_view bytes) {
  const std::string_view allowed[] = {kWorkspaceExtension};
  auto extensions = check_accept_extensions({target.accept}, allowed);
  if (!extensions) return Reply::error(extensions.error());
  std::string suggested = sanitize_file_name(target.suggested_name, kWorkspaceExtension, "workspace");
  auto folder = service.last_folder().folder();
  // After a restart the page has no handle of its file, only its name: proposed
  // in its own folder, it is written back there without asking to replace it,
  // as long as no other program changed it meanwhile.
  std::optional<std::filesystem::path> own;
  if (auto file = service.last_folder().file_of_earlier_run();
      file && folder && file->parent_path() == *folder && file->filename() == suggested)
    own = std::move(file);
  platform::SaveRequest dialog{{dialog_filter_label(target.accept.description, "Stowra workspace"),
                                {std::string(kWorkspaceExtension)}},
                               std::move(suggested), std::move(folder), std::move(own)};
  auto written = write_through_save_dialog(service, dialog, kWorkspaceExtension, bytes, kWorkspaceFileLimit,
                                           HandleClass::workspace);
  if (!written) return Reply::error(written.error());
  if (!*written) return Reply::cancelled();
  service.last_folder().remember_file((*written)->path, (*written)->descriptor.digest);
  Json value = saved_value((*written)->descriptor, (*written)->replaced);
  add_handle_error(value, **written);
  return Reply::ok(std::move(value));
}

Reply save_workspace(FileService& service, const SaveTarget& target, const ContentHead& content,
                     std::string_view bytes) {
  if (content.kind != ContentKind::text || content.media_type != kWorkspaceMediaType)
    return invalid_request("file_save writes workspace text; use file_export");
  if (bytes.size() > kWorkspaceFileLimit) return Reply::error(too_large_error(kWorkspaceFileLimit));
  // Plain files without the AI key and protected files pass; a file, unlike a
  // recovery copy, may carry the key inside its encrypted snapshot.
  auto shape = check_workspace_envelope(bytes);
  if (!shape) return Reply::error(file_error_code(shape.error()));
  if (const auto* existing = std::get_if<ExistingTarget>(&target))
    return overwrite_handle_file(service, *existing, bytes);
  return save_to_new_file(service, std::get<NewTarget>(target), bytes);
}

Reply file_save(Context& ctx, const Json&) {
  auto frame = ipc_frame::read_frame<SaveFileHead>(ctx, ipc_frame::JsonBodyAnswer::framed_body_expected);
  if (!frame) return Reply::error(frame.error());
  auto target = decode_save_target(frame->head.target);
  if (!target) return Reply::error({ErrorCode::invalid_request});
  auto& service = ctx.state<FileService>();
  return run_blocking(ctx, [&] { return save_workspace(service, *target, frame->head.content, frame->payload); });
}

// file_export ---------------------------------------------------------------

Reply export_file(FileService& service, const ExportHead& head, std::string_view bytes) {
  const ExportType* type = export_type_of(head.content.media_type);
  if (type == nullptr || (head.content.kind == ContentKind::text && !type->text_allowed))
    return invalid_request("unsupported export media type");
  if (bytes.size() > kExportLimit) return Reply::error(too_large_error(kExportLimit));
  if (bytes.empty() || !type->content_ok(bytes)) return Reply::error({ErrorCode::invalid_request});
  auto written = save_through_dialog(service, type->filter_label, type->extension, head.suggested_name, bytes);
  if (!written) return Reply::error(written.error());
  if (!*written) return Reply::cancelled();
  Json value = Json::object();
  value["descriptor"] = descriptor_json((*written)->descriptor);
  value["delivery"] = "durable";
  add_handle_error(value, **written);
  return Reply::ok(std::move(value));
}

Reply file_export(Context& ctx, const Json&) {
  auto frame = ipc_frame::read_frame<ExportHead>(ctx, ipc_frame::JsonBodyAnswer::framed_body_expected);
  if (!frame) return Reply::error(frame.error());
  auto& service = ctx.state<FileService>();
  return run_blocking(ctx, [&] { return export_file(service, frame->head, frame->payload); });
}

const CommandEntry kFileCommands[] = {
    {"file_open", file_open},
    {"file_read", file_read},
    {"file_save", file_save},
    {"file_export", file_export},
};

}  // namespace

std::span<const CommandEntry> file_commands() { return kFileCommands; }

}  // namespace stowra::files
