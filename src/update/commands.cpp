// commands.cpp: the update commands over the Updates state and the close gate.
#include "update/commands.h"

#include "host/close_gate.h"
#include "update/updates.h"

namespace stowra::update {
namespace {

// Maps the update commands onto the shared Updates state and replies with its status as JSON.
// Check and cancel also emit that record to the main view, while a status query only replies.
// Install needs a ready update, then follows the close gate's verdict: go ahead, refuse, or let
// the page ask.
constexpr std::string_view kMainView = "main";

Reply answer_and_emit(Context& ctx, const UpdateStatus& status) {
  Json record = update_status_json(status);
  // The event goes out first because the reply then takes the record by move.
  ctx.emit(kMainView, "desktop:update-status", record);
  return Reply::ok(std::move(record));
}

}  // namespace

Reply update_status(Context& ctx, const Json&) {
  return Reply::bare(update_status_json(ctx.state<Updates>().snapshot()));
}

Reply update_check(Context& ctx, const Json&) { return answer_and_emit(ctx, ctx.state<Updates>().check()); }

Reply update_cancel(Context& ctx, const Json&) { return answer_and_emit(ctx, ctx.state<Updates>().cancel()); }

// Either pointer may be null; its half is then skipped and the other still runs.
void release_update_close(Updates* updates, host::CloseGate* gate) {
  if (updates != nullptr) updates->end_update_close();
  if (gate != nullptr) gate->release_update();
}

// Installing restarts the program, so it goes through the close gate: the
// page's unsaved-changes guard asks first.
Reply update_install(Context& ctx, const Json&) {
  if (!ctx.state<Updates>().install_ready()) return Reply::error({ErrorCode::not_found});
  auto& gate = ctx.state<host::CloseGate>();
  auto verdict = gate.request_close(host::CloseReason::update);
  switch (verdict.kind) {
    case host::CloseVerdict::Kind::proceed:
      if (!gate.approve_update_directly()) return Reply::error({ErrorCode::session_busy});
      release_update_close(ctx.find_state<Updates>(), &gate);
      return Reply::unit();
    case host::CloseVerdict::Kind::hold:
      return Reply::error({ErrorCode::session_busy});
    case host::CloseVerdict::Kind::ask:
      // The pending close may have another reason. Emitting it here would present that close as
      // the answer to an install, so the caller gets busy instead.
      if (verdict.pending->reason != host::CloseReason::update) return Reply::error({ErrorCode::session_busy});
      ctx.emit(kMainView, "desktop:close-requested", host::close_requested_payload(*verdict.pending));
      return Reply::unit();
  }
  // Each case returns, so this is reached only by a kind outside the three listed.
  return Reply::error({ErrorCode::internal});
}

namespace {
const CommandEntry kUpdateCommands[] = {
    {"update_status", update_status},
    {"update_check", update_check},
    {"update_cancel", update_cancel},
    {"update_install", update_install},
};
}  // namespace

std::span<const CommandEntry> update_commands() { return kUpdateCommands; }

}  // namespace stowra::update
