// reply.h: what a command handler returns; the dispatcher turns it into the
// bytes the web view receives.
//
// Usage:
//   return Reply::ok(value);                      // {"ok":true,"value":...}
//   return Reply::unit();                         // {"ok":true,"value":null}
//   return Reply::cancelled();                    // {"ok":false,"cancelled":true}
//   return Reply::error({ErrorCode::not_found});  // {"ok":false,"error":{"code":"not_found"}}
//   return Reply::from(result);                   // Result<Json, CommandError>; aborted -> cancelled
//   return Reply::ok_text(value_json);            // {"ok":true,"value":<the written JSON as it is>}
//   return Reply::bare(record);                   // the record itself, no envelope
//   return Reply::frame(bytes);                   // an IPC frame, raw bytes
//   return Reply::refusal("...");                 // bridge-level: the page's promise rejects
//   return Reply::internal_refusal();             // bare-record command whose work broke: "Internal"
#pragma once

#include <string>
#include <string_view>

#include "common/command_outcome.h"
#include "common/json.h"
#include "common/result.h"
#include "common/bridge.h"

namespace stowra {

inline constexpr int kRefusalStatus = 400;
inline constexpr int kInternalStatus = 500;

class Reply {
 public:
  static Reply ok(Json value) { return outcome(CommandOutcome::success(std::move(value))); }
  static Reply unit() { return outcome(CommandOutcome::unit()); }
  static Reply cancelled() { return outcome(CommandOutcome::cancelled()); }
  static Reply error(CommandError error) { return outcome(CommandOutcome::failure(std::move(error))); }
  // A success whose value is already written JSON, for values too large to
  // hold as a document (a 50 MiB snapshot); the caller wrote it compact. With
  // 21 bytes of spare capacity the wire form is made without another copy.
  static Reply ok_text(std::string value_json) {
    Reply r(Form::outcome_text);
    r.bytes_ = std::move(value_json);
    return r;
  }
  // The same success written whole: kOkTextHead, the value, then '}'. For a
  // value written straight into the reply it ends up in.
  static Reply ok_written(std::string outcome_json) {
    Reply r(Form::outcome_written);
    r.bytes_ = std::move(outcome_json);
    return r;
  }
  static constexpr std::string_view kOkTextHead = R"({"ok":true,"value":)";
  static Reply outcome(CommandOutcome o) {
    Reply r(Form::outcome);
    r.outcome_ = std::move(o);
    return r;
  }
  // For the commands whose cancellation comes through an abort: an error
  // with the code aborted is the cancelled shape.
  static Reply from(Result<Json, CommandError> result);
  static Reply bare(Json record) {
    Reply r(Form::bare);
    r.record_ = std::move(record);
    return r;
  }
  static Reply frame(std::string bytes) {
    Reply r(Form::frame);
    r.bytes_ = std::move(bytes);
    return r;
  }
  static Reply refusal(std::string message, int status = kRefusalStatus) {
    Reply r(Form::refusal);
    r.status_ = status;
    r.bytes_ = std::move(message);
    return r;
  }
  static Reply internal_refusal() { return refusal("Internal", kInternalStatus); }

  bool is_outcome() const { return form_ == Form::outcome; }
  bool is_bare() const { return form_ == Form::bare; }
  bool is_frame() const { return form_ == Form::frame; }
  bool is_refusal() const { return form_ == Form::refusal; }
  const CommandOutcome& as_outcome() const { return outcome_; }
  const Json& as_bare() const { return record_; }

  // The wire form: 200 with JSON or frame bytes, or a refusal with its text.
  // A value that cannot be written (invalid UTF-8) becomes a refusal.
  BridgeReply to_bridge() &&;

 private:
  // A plain struct rather than a variant, for the reason given in CommandOutcome.
  enum class Form { outcome, outcome_text, outcome_written, bare, frame, refusal };
  explicit Reply(Form f) : form_(f) {}

  Form form_;
  CommandOutcome outcome_ = CommandOutcome::unit();
  Json record_;
  std::string bytes_;  // frame bytes, refusal text or written value
  int status_ = 200;
};

inline constexpr const char* kJsonContentType = "application/json";
inline constexpr const char* kFrameContentType = "application/octet-stream";
inline constexpr const char* kTextContentType = "text/plain";

}  // namespace stowra
