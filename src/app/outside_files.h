// outside_files.h: workspace files handed over by the system, the command
// line and second launches, on their way into the open queue.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/state_registry.h"
#include "platform/shell.h"

namespace stowra::app {

// Setup's step: the queue opens ready batches on the blocking pool and
// announces them on this shell, and the launch's own workspace arguments
// (relative ones against `working_directory`, empty when unknown) wait in it.
void start_open_queue(StateRegistry& states, platform::Shell& shell, const std::vector<std::string>& arguments,
                      const std::filesystem::path& working_directory);

// The system handed over files (file URLs).
void queue_opened_urls(StateRegistry& states, const std::vector<std::string>& urls);

// A second launch: the window comes to the front, then up to 8 of its
// workspace arguments are queued with the source "second-instance".
void handle_second_instance(StateRegistry& states, platform::Shell& shell, const platform::SecondLaunch& launch);

}  // namespace stowra::app
