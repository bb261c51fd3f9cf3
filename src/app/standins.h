// standins.h: the least stand-ins for start-up and setup steps whose
// subsystems have not been built yet. Each goes away with the work that builds
// the real step; nothing else in the program refers to them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/state_registry.h"
#include "common/bridge.h"
#include "platform/shell.h"

namespace stowra::app::standins {

// PendingLabels (menu) is not built yet: nothing is registered for it.
void register_pending_labels(StateRegistry& states);

// Second launch: focuses the window; its workspace paths are not queued yet.
void on_second_launch(platform::Shell& shell, platform::SecondLaunch launch);

// Setup steps without their subsystems: menu and open queue. They only
// receive what the real steps will be built from.
void queue_launch_files(const std::vector<std::string>& arguments,
                        const std::optional<std::filesystem::path>& working_directory);

}  // namespace stowra::app::standins
