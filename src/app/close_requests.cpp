// close_requests.cpp: see close_requests.h.
#include "app/close_requests.h"

#include "host/close_commands.h"
#include "host/close_gate.h"
#include "update/commands.h"
#include "update/updates.h"

namespace stowra::app {
namespace {

platform::CloseVerdict ask_gate(StateRegistry& states, platform::Shell& shell, host::CloseReason reason) {
  auto* gate = states.find<host::CloseGate>();
  if (gate == nullptr) return platform::CloseVerdict::proceed;
  return host::close_may_proceed(*gate, reason, shell.events()) ? platform::CloseVerdict::proceed
                                                                : platform::CloseVerdict::prevent;
}

}  // namespace

platform::CloseVerdict on_window_close_requested(StateRegistry& states, platform::Shell& shell,
                                                 std::string_view label) {
  if (label != "main") return platform::CloseVerdict::proceed;
  return ask_gate(states, shell, host::CloseReason::window);
}

platform::CloseVerdict on_exit_requested(StateRegistry& states, platform::Shell& shell,
                                         const platform::RunEvent& event) {
  if (event.kind != platform::RunEvent::Kind::exit_requested) return platform::CloseVerdict::proceed;
  return ask_gate(states, shell, host::CloseReason::quit);
}

void register_close_actions(StateRegistry& states, platform::Shell& shell) {
  auto* updates = states.find<update::Updates>();
  auto* gate = states.find<host::CloseGate>();
  states.emplace<host::CloseActions>(host::CloseActions{
      [&shell] { shell.close_window("main"); },
      [&shell](int status) { shell.exit(status); },
      [updates, gate] { update::release_update_close(updates, gate); },
  });
}

}  // namespace stowra::app
