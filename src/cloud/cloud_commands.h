// cloud_commands.h: the cloud broker's commands: decode, call the broker,
// write the reply.
#pragma once

#include <span>

#include "common/command.h"

namespace stowra::cloud {

Reply cloud_request(Context& ctx, const Json& args);
Reply cloud_session(Context& ctx, const Json& args);
Reply cloud_forget(Context& ctx, const Json& args);
Reply cloud_abort(Context& ctx, const Json& args);

// cloud_request, cloud_session, cloud_forget and cloud_abort, all run as tasks.
std::span<const CommandEntry> cloud_commands();

}  // namespace stowra::cloud
