// dispatcher.h: routes the page's calls to command handlers. It runs on the
// main thread, finishes inline and sync commands before returning, and moves
// every other call into a detached task of the async runtime.
#pragma once

#include "app/command_table.h"
#include "common/command.h"
#include "common/bridge.h"

namespace stowra::app {

class Dispatcher final : public CommandSink {
 public:
  // `table` must outlive the dispatcher (the release table lives forever).
  explicit Dispatcher(CommandServices services, const CommandTable& table = CommandTable::release());

  // Returns false for a name outside the table; the call is then dropped.
  bool invoke(BridgeCall call, ResponderPtr responder) override;

 private:
  CommandServices services_;
  const CommandTable& table_;
};

// Answers a call exactly once: the first reply goes through, later ones are
// dropped, and one that never answered answers the refusal "internal" when it
// goes away.
class OnceResponder {
 public:
  explicit OnceResponder(ResponderPtr responder) : responder_(std::move(responder)) {}
  OnceResponder(OnceResponder&&) = default;
  OnceResponder& operator=(OnceResponder&&) = delete;
  ~OnceResponder();

  void send(BridgeReply reply);

 private:
  ResponderPtr responder_;
};

// Runs one call to its end on the calling thread: reads the body, runs the
// handler, answers. Exposed for the transcript tests.
void run_call(const Route& route, BridgeCall call, OnceResponder& once, CommandServices& services);

}  // namespace stowra::app
