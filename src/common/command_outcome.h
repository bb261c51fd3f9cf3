// command_outcome.h: the one error record of every command and the reply
// envelope most commands answer with, written as compact JSON in fixed order.
//
// Usage:
//   CommandError e{ErrorCode::file_too_large};
//   e.with_message("too big").with_detail("limitBytes", 78643200);
//   write_command_outcome(CommandOutcome::failure(e))
//     -> {"ok":false,"error":{"code":"file_too_large","message":"too big","detail":{"limitBytes":78643200}}}
//   CommandOutcome::success(value) -> {"ok":true,"value":...};  CommandOutcome::unit() -> value null
//   A record carrying a failure beside other members (UpdateStatus, recovery
//   read header): write_optional_error_field(rec, maybe_error).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "common/error_code.h"
#include "common/json.h"
#include "common/result.h"

namespace stowra {

struct CommandError {
  ErrorCode code = ErrorCode::internal;
  std::optional<std::string> message;
  std::optional<std::uint32_t> retry_after_seconds;
  // std::map orders keys by their bytes, which is the order they are written in.
  std::optional<std::map<std::string, Json>> detail;

  CommandError() = default;
  CommandError(ErrorCode c) : code(c) {}  // NOLINT: a bare code is the common case
  CommandError(ErrorCode c, std::string msg) : code(c), message(std::move(msg)) {}

  CommandError& with_message(std::string msg) {
    message = std::move(msg);
    return *this;
  }
  CommandError& with_retry_after(std::uint32_t seconds) {
    retry_after_seconds = seconds;
    return *this;
  }
  CommandError& with_detail(std::string key, Json value) {
    if (!detail) detail.emplace();
    (*detail)[std::move(key)] = std::move(value);
    return *this;
  }

  bool operator==(const CommandError&) const = default;
};

class CommandOutcome {
 public:
  static CommandOutcome success(Json value) { return CommandOutcome(Kind::success, std::move(value), {}); }
  static CommandOutcome unit() { return success(nullptr); }
  static CommandOutcome cancelled() { return CommandOutcome(Kind::cancelled, nullptr, {}); }
  static CommandOutcome failure(CommandError error) {
    return CommandOutcome(Kind::failure, nullptr, std::move(error));
  }

  bool is_success() const { return kind_ == Kind::success; }
  bool is_cancelled() const { return kind_ == Kind::cancelled; }
  bool is_failure() const { return kind_ == Kind::failure; }
  const Json& value() const { return value_; }
  const CommandError& error() const { return error_; }

 private:
  // A plain struct rather than a variant: GCC 12 reports false uninitialised
  // reads when nlohmann values sit inside std::variant.
  enum class Kind { success, cancelled, failure };
  CommandOutcome(Kind k, Json v, CommandError e) : kind_(k), value_(std::move(v)), error_(std::move(e)) {}

  Kind kind_;
  Json value_;
  CommandError error_;
};

// The error object in its fixed member order: code, message, retryAfterSeconds, detail.
Json command_error_json(const CommandError& error);
// The envelope: {"ok":true,"value":V}, {"ok":false,"cancelled":true} or {"ok":false,"error":E}.
Json command_outcome_json(const CommandOutcome& outcome);

// Compact text of the envelope. Fails only when a value holds invalid UTF-8.
Result<std::string, SerializeError> write_command_outcome(const CommandOutcome& outcome);

// Adds the member "error" to an object being written: the error, or null.
void write_optional_error_field(Json& object, const std::optional<CommandError>& error);

}  // namespace stowra
