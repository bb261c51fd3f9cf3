// gtk_bridge.h: the `ipc` scheme's request reader, responder and the event
// emitter. GTK-internal: included only by src/platform/gtk/*.cpp.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/bridge.h"
#include "platform/bridge_transport.h"
#include "platform/event_listeners.h"
#include "platform/gtk/gtk_internal.h"

namespace stowra::platform::gtk {

// Method, URL parts, Origin, Content-Type and the whole body of one request.
IpcRequest read_ipc_request(WebKitURISchemeRequest* request, std::string web_view_label);

// A one-shot responder for `request`: answers from any thread (marshalled to
// the main thread); dropped unanswered it answers 500 "internal".
ResponderPtr make_responder(WebKitURISchemeRequest* request, std::string page_origin);

using WebViewFinder = std::function<WebKitWebView*(const std::string& label)>;

class GtkEventEmitter final : public EventEmitter {
 public:
  GtkEventEmitter(std::shared_ptr<EventListeners> listeners, WebViewFinder find);
  void emit(std::string_view target, std::string_view event, std::string payload_json) override;

 private:
  std::shared_ptr<EventListeners> listeners_;
  WebViewFinder find_;
};

}  // namespace stowra::platform::gtk
