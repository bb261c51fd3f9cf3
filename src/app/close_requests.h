// close_requests.h: the shell's close and exit requests through the close
// gate, and the actions an approved close is carried out with.
#pragma once

#include <string_view>

#include "common/state_registry.h"
#include "platform/shell.h"

namespace stowra::app {

// The window-event and run-event callbacks: a close of "main" asks with the
// reason "window", an exit request with "quit"; other events pass.
platform::CloseVerdict on_window_close_requested(StateRegistry& states, platform::Shell& shell,
                                                 std::string_view label);
platform::CloseVerdict on_exit_requested(StateRegistry& states, platform::Shell& shell,
                                         const platform::RunEvent& event);

// Gives host_respond_close the running shell and the update release.
void register_close_actions(StateRegistry& states, platform::Shell& shell);

}  // namespace stowra::app
