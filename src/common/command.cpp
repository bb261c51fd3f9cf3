// command.cpp: the refusal texts of argument decoding and event emission.
#include "common/command.h"

namespace stowra {

void Context::emit(std::string_view target, std::string_view event, const Json& payload) {
  auto text = write_compact(payload);
  if (!text) return;  // emission failures are ignored by every caller
  services_.events.emit(target, event, std::move(*text));
}

namespace command_detail {

Reply invalid_args(const Context& ctx, std::string_view message) {
  return Reply::refusal("invalid args `input` for command `" + ctx.command() + "`: " + std::string(message));
}

Reply missing_input(const Context& ctx) {
  return Reply::refusal("command " + ctx.command() + " missing required key input");
}

}  // namespace command_detail
}  // namespace stowra
