// commands.h: the host contract commands, bridge_version and
// platform_capabilities, and the records they answer with.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/command.h"
#include "host/host_contract.h"

namespace stowra::host {

Json bridge_version_record(const BridgeVersion& version);
Json capabilities_record(std::string_view vault_word);

// Runs `read` on the blocking pool and returns its back-end word; a read that
// ends without a result gives "none", since capabilities never fail on it.
std::string vault_word_on_blocking_pool(Context& ctx, const std::function<std::string()>& read);

Reply bridge_version(Context& ctx, const Json& args);
Reply platform_capabilities(Context& ctx, const Json& args);

// bridge_version runs inline in the dispatcher, host_open_external (external_links.h)
// inside the dispatcher call, platform_capabilities as a task.
std::span<const CommandEntry> host_commands();

}  // namespace stowra::host
