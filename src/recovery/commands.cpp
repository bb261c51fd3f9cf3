// commands.cpp: decoding the recovery commands' records and frames, running
// the store operation as one closure on the blocking pool, encoding replies.
#include "recovery/commands.h"

#include <tuple>

#include "files/descriptor.h"
#include "files/operations.h"
#include "files/service.h"
#include "ipc_frame/ipc_frame.h"
#include "recovery/store.h"

namespace stowra::recovery {
namespace {

constexpr std::string_view kFallbackNotice = "a damaged copy was kept aside; the latest valid copy is shown";

struct RecoveryCommitRecordHead {
  std::string file_name;
  std::optional<std::string> saved_digest;
  std::string saved_at;
  static constexpr auto fields() {
    return std::tuple{field("fileName", &RecoveryCommitRecordHead::file_name),
                      field("savedDigest", &RecoveryCommitRecordHead::saved_digest),
                      field("savedAt", &RecoveryCommitRecordHead::saved_at)};
  }
};

struct RecoveryCommitHead {
  RecoveryCommitRecordHead record;
  std::optional<std::uint64_t> expected_revision;  // absent and null: no current copy expected
  static constexpr auto fields() {
    return std::tuple{field("record", &RecoveryCommitHead::record),
                      field("expectedRevision", &RecoveryCommitHead::expected_revision)};
  }
};

struct RecoveryClearRequest {
  std::uint64_t expected_revision = 0;
  static constexpr auto fields() { return std::tuple{field("expectedRevision", &RecoveryClearRequest::expected_revision)}; }
};

struct RecoveryOriginalExportRequest {
  std::string suggested_name;
  static constexpr auto fields() {
    return std::tuple{field("suggestedName", &RecoveryOriginalExportRequest::suggested_name)};
  }
};

std::string_view status_text(ReadStatus status) {
  switch (status) {
    case ReadStatus::ready: return "ready";
    case ReadStatus::missing: return "missing";
    case ReadStatus::corrupt: return "corrupt";
    case ReadStatus::locked: return "locked";
    case ReadStatus::unavailable: return "unavailable";
  }
  return "unavailable";
}

std::optional<CommandError> read_error(const ReadResult& result) {
  switch (result.status) {
    case ReadStatus::locked: return CommandError{ErrorCode::recovery_locked};
    case ReadStatus::unavailable: return CommandError{ErrorCode::recovery_unavailable};
    case ReadStatus::ready:
      if (result.fallback)
        return CommandError{ErrorCode::recovery_corrupt, std::string(kFallbackNotice)}.with_detail("fallback", true);
      return std::nullopt;
    default: return std::nullopt;
  }
}

// Keys in the order status, record, previous, error (only when there is
// one), original, originalBytes (only when a copy is offered).
Json read_header(const ReadResult& result) {
  Json header = Json::object();
  header["status"] = status_text(result.status);
  if (result.record && result.revision) {
    Json record = Json::object();
    record["revision"] = *result.revision;
    record["fileName"] = result.record->file_name;
    record["savedDigest"] = result.record->saved_digest ? Json(*result.record->saved_digest) : Json(nullptr);
    record["savedAt"] = result.record->saved_at;
    header["record"] = std::move(record);
  } else {
    header["record"] = nullptr;
  }
  if (result.previous) {
    Json previous = Json::object();
    previous["revision"] = result.previous->revision;
    previous["savedAt"] = result.previous->saved_at;
    header["previous"] = std::move(previous);
  } else {
    header["previous"] = nullptr;
  }
  if (auto error = read_error(result)) header["error"] = command_error_json(*error);
  header["original"] = result.original_bytes.has_value();
  if (result.original_bytes) header["originalBytes"] = *result.original_bytes;
  return header;
}

// The envelope buffer has room in front, so putting the frame's header there
// does not copy a large envelope into a new buffer.
Reply read_reply(ReadResult result) {
  std::string frame = std::move(result.envelope);
  frame.insert(0, ipc_frame::write_frame(read_header(result), {}));
  return Reply::frame(std::move(frame));
}

Reply recovery_read(Context& ctx, const Json&) {
  auto& store = ctx.state<RecoveryStore>();
  auto done = ctx.blocking([&] { return store.read(); });
  // Never a failed command: a store that broke is a status like the others.
  if (!done) {
    ReadResult broken;
    broken.status = ReadStatus::unavailable;
    return read_reply(std::move(broken));
  }
  return read_reply(std::move(*done));
}

Reply recovery_commit(Context& ctx, const Json&) {
  auto frame = ipc_frame::read_frame<RecoveryCommitHead>(ctx, ipc_frame::JsonBodyAnswer::no_message);
  if (!frame) return Reply::error(frame.error());
  auto& store = ctx.state<RecoveryStore>();
  RecoveryCommitRecordHead& head = frame->head.record;
  RecoveryRecord record{std::move(head.file_name), std::move(head.saved_digest), std::move(head.saved_at)};
  auto done = ctx.blocking([&] { return store.commit(frame->payload, record, frame->head.expected_revision); });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(recovery_error_code(done->error()));
  Json value = Json::object();
  value["revision"] = **done;
  return Reply::ok(std::move(value));
}

Reply recovery_clear(Context& ctx, const Json& args) {
  auto request = decode_input<RecoveryClearRequest>(ctx, args);
  if (!request) return request.error();
  auto& store = ctx.state<RecoveryStore>();
  auto done = ctx.blocking([&] { return store.clear(request->expected_revision); });
  if (!done) return Reply::error({ErrorCode::internal});
  if (!*done) return Reply::error(recovery_error_code(done->error()));
  return Reply::unit();
}

Reply export_original(RecoveryStore& store, files::FileService& service, std::string_view suggested_name) {
  // The store's lock is not held while the dialog is open.
  auto bytes = store.take_original();
  if (!bytes) return Reply::error(recovery_error_code(bytes.error()));
  auto saved = files::save_through_dialog(service, "Stowra recovery copy", "qvxr", suggested_name, *bytes);
  if (!saved) return Reply::error(saved.error());
  if (!*saved) return Reply::cancelled();
  Json value = Json::object();
  value["descriptor"] = files::descriptor_json((*saved)->descriptor);
  value["delivery"] = "durable";
  files::add_handle_error(value, **saved);
  return Reply::ok(std::move(value));
}

Reply recovery_export_original(Context& ctx, const Json& args) {
  auto request = decode_input<RecoveryOriginalExportRequest>(ctx, args);
  if (!request) return request.error();
  auto& store = ctx.state<RecoveryStore>();
  auto& service = ctx.state<files::FileService>();
  auto done = ctx.blocking([&] { return export_original(store, service, request->suggested_name); });
  if (!done) return Reply::error({ErrorCode::internal});
  return std::move(*done);
}

const CommandEntry kRecoveryCommands[] = {
    {"recovery_read", recovery_read},
    {"recovery_commit", recovery_commit},
    {"recovery_clear", recovery_clear},
    {"recovery_export_original", recovery_export_original},
};

}  // namespace

std::span<const CommandEntry> recovery_commands() { return kRecoveryCommands; }

}  // namespace stowra::recovery
