// standins.cpp: see standins.h.
#include "app/standins.h"

namespace stowra::app::standins {

void register_pending_labels(StateRegistry&) {}

void on_second_launch(platform::Shell& shell, platform::SecondLaunch) { shell.focus_window("main"); }

void queue_launch_files(const std::vector<std::string>&, const std::optional<std::filesystem::path>&) {}

}  // namespace stowra::app::standins
