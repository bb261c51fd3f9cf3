// bridge_doubles.h: the two bridge ends that in-process callers of the
// dispatcher stand in for, when what the page would hear is not the point.
#pragma once

#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/bridge.h"

namespace stowra::bridge_doubles {

// Drops every event.
class NoEvents final : public EventEmitter {
 public:
  void emit(std::string_view, std::string_view, std::string) override {}
};

// Keeps every event, in the order sent.
class RecordingEvents final : public EventEmitter {
 public:
  struct Sent {
    std::string target;
    std::string event;
    std::string payload;
  };
  void emit(std::string_view target, std::string_view event, std::string payload) override {
    std::lock_guard guard(lock_);
    sent.push_back({std::string(target), std::string(event), std::move(payload)});
  }
  std::vector<Sent> sent;

 private:
  std::mutex lock_;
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
