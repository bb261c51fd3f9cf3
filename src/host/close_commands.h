// close_commands.h: host_respond_close, the page's answer to a close request,
// and what carrying out an approved close needs from the rest of the program.
#pragma once

#include <functional>
#include <span>

#include "common/command.h"
#include "host/close_gate.h"

namespace stowra::host {

// Registered by setup once the shell runs. Each may be empty (tests).
struct CloseActions {
  std::function<void()> close_main_window;  // main thread
  std::function<void(int)> exit;            // main thread
  std::function<void()> release_update_close;  // any thread
};

// The gate's answer and its continuation: a window close closes "main" (the
// repeated request passes the gate), a quit exits with status 0, an update
// close is released on the blocking pool without waiting for it.
Reply host_respond_close(Context& ctx, const Json& args);

// Asks the page when the gate says so; the lock is not held while emitting.
// True when the close or exit may go ahead.
bool close_may_proceed(CloseGate& gate, CloseReason reason, EventEmitter& events);

std::span<const CommandEntry> close_commands();

}  // namespace stowra::host
