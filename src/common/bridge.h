// bridge.h: what the web view's command transport hands to the dispatcher and
// how replies and events travel back. Plain C++ types only, shared by the
// platform layer (which carries them) and the commands (which answer them).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace stowra {

// One reply on the wire. status 200 carries a JSON text or an IPC frame;
// any other status is a bridge-level refusal whose body is the message text.
struct BridgeReply {
  int status = 200;
  std::string content_type;  // "application/json", "application/octet-stream" or "text/plain"
  std::string body;
};

// Answers one call exactly once, from any thread. Dropping a responder that
// never answered answers a refusal with the message "internal".
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void respond(BridgeReply reply) = 0;
};
using ResponderPtr = std::unique_ptr<Responder>;

// One command call after the transport's own checks (window, origin, permission).
struct BridgeCall {
  std::string name;
  std::string content_type;  // of the request body
  std::string body;          // JSON text or raw frame bytes, unchanged
  std::string web_view;      // label of the calling web view, "main"
};

// The dispatcher side of the transport. Called on the main thread; returns
// whether the name was recognised. It never blocks on the command's work.
class CommandSink {
 public:
  virtual ~CommandSink() = default;
  virtual bool invoke(BridgeCall call, ResponderPtr responder) = 0;
};

// Emits "desktop:" events. Callable from any thread; delivery into the page
// happens on the main thread. target: a web view label, or "*" for every one.
class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  virtual void emit(std::string_view target, std::string_view event, std::string payload_json) = 0;
};

}  // namespace stowra
