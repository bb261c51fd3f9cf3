// startup.h: the life of the shell from the entry point to the end of the
// process: assembling the shell, building the application context on its own
// thread, and setup once the window "main" exists.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/state_registry.h"
#include "context/app_context.h"
#include "platform/shell.h"

namespace stowra::app {

using ContextBuilder = std::function<Result<context::ApplicationContext, std::string>()>;

// Assembles and runs the shell on `shell`; returns the process's exit status.
// `arguments` are the process arguments, program path first.
int run(platform::ShellBuilder& shell, std::vector<std::string> arguments, const ContextBuilder& build_context);

// Builds the context on a new thread with an 8 MiB stack and waits for it. A
// failure there writes one line on standard error and ends the process with
// status 101.
context::ApplicationContext build_context_on_configuration_thread(const ContextBuilder& build_context);
inline constexpr std::size_t kConfigurationThreadStack = 8 * 1024 * 1024;

// The managed states registered before the application is built, in order:
// FileService, CloseGate, OpenQueue, Updates, PendingLabels.
void register_launch_states(StateRegistry& states, platform::Dialogs& dialogs);

// The setup routine, run once on the main thread after "main" exists.
Result<Unit, std::string> setup_app(platform::Shell& shell, StateRegistry& states,
                                    const std::vector<std::string>& arguments);

// The route table must carry the host contract exactly, byte for byte.
bool route_contract_matches(std::string_view contract);

struct AppDirs {
  std::optional<std::filesystem::path> vault;
  std::optional<std::filesystem::path> recovery;
  std::optional<std::filesystem::path> workspace_folder;  // record of the last workspace file's folder
  std::optional<std::filesystem::path> pending_writes;    // records of the durable writer's temporary files
};
// "vault", "recovery", "workspace-folder" and "pending-writes" inside the data
// directory; none when it is unknown.
AppDirs resolve_app_dirs(const platform::PathService& paths);

// What the shell is built from: the context's window, policy, permissions and
// assets, and this process's arguments.
platform::ShellConfig shell_config(const context::ApplicationContext& ctx, std::vector<std::string> arguments);

}  // namespace stowra::app
