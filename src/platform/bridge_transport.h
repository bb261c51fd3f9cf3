// bridge_transport.h: the command transport behind the `ipc` scheme, free of
// any toolkit: the window, origin and permission check, the event service's
// own two commands, and the hand-over of everything else to the dispatcher.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/bridge.h"
#include "platform/event_listeners.h"

namespace stowra::platform {

// One request as the web view hands it over.
struct IpcRequest {
  std::string method;        // "POST"; "OPTIONS" for a CORS preflight
  std::string host;          // of the request URL
  std::string path;          // of the request URL, still percent-encoded
  std::string origin;        // the Origin header, empty when absent
  std::string web_view;      // label of the requesting view, empty when not ours
  std::string content_type;  // of the body
  std::string body;
};

// Refusal statuses: the page sees them as a failed call carrying the text.
inline constexpr int kRefusedStatus = 403;
inline constexpr int kBadRequestStatus = 400;

class BridgeTransport {
 public:
  BridgeTransport(std::vector<std::string> granted_commands, std::string page_origin,
                  std::shared_ptr<EventListeners> listeners, std::shared_ptr<CommandSink> sink);
  // Main thread. Answers refusals and the event service itself; hands granted
  // commands to the sink with the responder.
  void handle(IpcRequest request, ResponderPtr responder);

 private:
  bool granted(const std::string& name) const;
  BridgeReply listen(const IpcRequest& request);
  BridgeReply unlisten(const IpcRequest& request);

  std::vector<std::string> granted_;
  std::string page_origin_;
  std::shared_ptr<EventListeners> listeners_;
  std::shared_ptr<CommandSink> sink_;
};

// The label of the one window that may call commands.
inline constexpr const char* kMainWindow = "main";

}  // namespace stowra::platform
