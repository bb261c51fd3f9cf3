// commands.h: update_status, update_check, update_cancel and update_install.
#pragma once

#include <span>

#include "common/command.h"
#include "host/close_gate.h"

namespace stowra::update {

class Updates;

Reply update_status(Context& ctx, const Json& args);
Reply update_check(Context& ctx, const Json& args);
Reply update_cancel(Context& ctx, const Json& args);
Reply update_install(Context& ctx, const Json& args);

// Ends an update close: a ready update is no longer installable, and the
// close gate lets closes through to the page again. The two locks are taken
// one after the other, never together.
void release_update_close(Updates* updates, host::CloseGate* gate);

std::span<const CommandEntry> update_commands();

}  // namespace stowra::update
