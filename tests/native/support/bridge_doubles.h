// bridge_doubles.h: the two bridge ends that in-process callers of the
// dispatcher stand in for, when what the page would hear is not the point.
#pragma once

#include <future>
#include <string>
#include <string_view>

#include "common/bridge.h"

namespace stowra::bridge_doubles {

// Drops every event.
class NoEvents final : public EventEmitter {
 public:
  void emit(std::string_view, std::string_view, std::string) override {}
};

// Hands the one reply to a promise the caller waits on.
class PromiseResponder final : public Responder {
 public:
  explicit PromiseResponder(std::promise<BridgeReply>& promise) : promise_(promise) {}
  void respond(BridgeReply reply) override { promise_.set_value(std::move(reply)); }

 private:
  std::promise<BridgeReply>& promise_;
};

}  // namespace stowra::bridge_doubles
