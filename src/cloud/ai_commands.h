// ai_commands.h: the AI commands and the key check: decode, call the broker,
// write the outcome.
#pragma once

#include <span>

#include "common/command.h"

namespace stowra::cloud {

Reply ai_models(Context& ctx, const Json& args);
Reply ai_chat(Context& ctx, const Json& args);
Reply ai_abort(Context& ctx, const Json& args);
Reply credential_check(Context& ctx, const Json& args);

// ai_models, ai_chat, ai_abort and credential_check, all run as tasks.
std::span<const CommandEntry> ai_commands();

}  // namespace stowra::cloud
