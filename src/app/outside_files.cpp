// outside_files.cpp: see outside_files.h.
#include "app/outside_files.h"

#include "files/service.h"
#include "opening/open_batch.h"
#include "opening/open_queue.h"
#include "opening/workspace_paths.h"
#include "platform/bridge_transport.h"

namespace stowra::app {

void start_open_queue(StateRegistry& states, platform::Shell& shell, const std::vector<std::string>& arguments,
                      const std::filesystem::path& working_directory) {
  auto* queue = states.find<opening::OpenQueue>();
  auto* service = states.find<files::FileService>();
  if (queue == nullptr || service == nullptr) return;
  queue->set_dispatch(opening::blocking_batch_opener(shared_runtime(), *service, shell.events()));
  queue->queue_paths(opening::collect_launch_files(arguments, working_directory), opening::OpenSource::association);
}

void queue_opened_urls(StateRegistry& states, const std::vector<std::string>& urls) {
  if (auto* queue = states.find<opening::OpenQueue>())
    queue->queue_paths(opening::workspace_paths_from_urls(urls), opening::OpenSource::association);
}

void handle_second_instance(StateRegistry& states, platform::Shell& shell, const platform::SecondLaunch& launch) {
  shell.focus_window(platform::kMainWindow);
  auto* queue = states.find<opening::OpenQueue>();
  if (queue == nullptr) return;
  const std::filesystem::path base = launch.working_directory.value_or(std::filesystem::path());
  queue->queue_paths(opening::collect_launch_files(launch.arguments, base), opening::OpenSource::second_instance);
}

}  // namespace stowra::app
