// close_commands.cpp: see close_commands.h.
#include "host/close_commands.h"

namespace stowra::host {
namespace {
constexpr std::string_view kMainView = "main";
}  // namespace

bool close_may_proceed(CloseGate& gate, CloseReason reason, EventEmitter& events) {
  auto verdict = gate.request_close(reason);
  if (verdict.kind == CloseVerdict::Kind::proceed) return true;
  if (verdict.kind == CloseVerdict::Kind::ask) {
    // A payload that cannot be written is not sent; the request stays
    // pending and goes out again with the next close or exit request.
    if (auto payload = write_compact(close_requested_payload(*verdict.pending)))
      events.emit(kMainView, "desktop:close-requested", std::move(*payload));
  }
  return false;
}

Reply host_respond_close(Context& ctx, const Json& args) {
  auto response = decode_input<CloseResponse>(ctx, args);
  if (!response) return response.error();
  auto answer = ctx.state<CloseGate>().respond(*response);
  if (!answer) return Reply::error({answer.error()});
  if (!*answer) return Reply::unit();
  auto* actions = ctx.find_state<CloseActions>();
  if (actions == nullptr) return Reply::unit();
  switch (**answer) {
    case CloseReason::window:
      if (actions->close_main_window) actions->close_main_window();
      break;
    case CloseReason::quit:
      if (actions->exit) actions->exit(0);
      break;
    case CloseReason::update:
      if (actions->release_update_close)
        ctx.runtime().spawn_blocking([release = actions->release_update_close] {
          release();
          return Unit{};
        });
      break;
  }
  return Reply::unit();
}

namespace {
const CommandEntry kCloseCommands[] = {
    {"host_respond_close", host_respond_close},
};
}  // namespace

std::span<const CommandEntry> close_commands() { return kCloseCommands; }

}  // namespace stowra::host
