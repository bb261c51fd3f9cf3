// standins.cpp: see standins.h.
#include "app/standins.h"

namespace stowra::app::standins {

void register_pending_labels_and_updates(StateRegistry&) {}

void on_second_launch(platform::Shell& shell, platform::SecondLaunch) { shell.focus_window("main"); }

platform::CloseVerdict on_window_close_requested(platform::Shell&, std::string_view) {
  return platform::CloseVerdict::proceed;
}

platform::CloseVerdict on_run_event(platform::Shell&, const platform::RunEvent&) {
  return platform::CloseVerdict::proceed;
}

void queue_launch_files(const std::vector<std::string>&, const std::optional<std::filesystem::path>&) {}

}  // namespace stowra::app::standins
