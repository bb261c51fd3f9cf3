// command_outcome.cpp: writers of CommandError and CommandOutcome.
#include "common/command_outcome.h"

namespace stowra {

Json command_error_json(const CommandError& error) {
  Json out = Json::object();
  out["code"] = error_code_text(error.code);
  if (error.message) out["message"] = *error.message;
  if (error.retry_after_seconds) out["retryAfterSeconds"] = *error.retry_after_seconds;
  if (error.detail) {
    Json detail = Json::object();
    for (const auto& [key, value] : *error.detail) detail[key] = value;
    out["detail"] = std::move(detail);
  }
  return out;
}

Json command_outcome_json(const CommandOutcome& outcome) {
  Json out = Json::object();
  if (outcome.is_success()) {
    out["ok"] = true;
    out["value"] = outcome.value();
  } else if (outcome.is_cancelled()) {
    out["ok"] = false;
    out["cancelled"] = true;
  } else {
    out["ok"] = false;
    out["error"] = command_error_json(outcome.error());
  }
  return out;
}

Result<std::string, SerializeError> write_command_outcome(const CommandOutcome& outcome) {
  if (!outcome.is_success()) return write_compact(command_outcome_json(outcome));
  // A value can be large (a service reply); write it in place rather than copy it.
  auto value = write_compact(outcome.value());
  if (!value) return fail(value.error());
  std::string out;
  out.reserve(value->size() + 21);
  out += R"({"ok":true,"value":)";
  out += *value;
  out += '}';
  return out;
}

void write_optional_error_field(Json& object, const std::optional<CommandError>& error) {
  object["error"] = error ? command_error_json(*error) : Json(nullptr);
}

}  // namespace stowra
