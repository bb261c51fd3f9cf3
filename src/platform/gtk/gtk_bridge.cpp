// gtk_bridge.cpp: the `ipc` scheme's responder and the event emitter on WebKitGTK.
#include "platform/gtk/gtk_bridge.h"

#include <atomic>

#include "platform/body_blocks.h"

namespace stowra::platform::gtk {
namespace {

// Every command reply is a CORS response to the page's origin; the page reads
// Content-Type to tell JSON from a frame and Content-Length to receive a
// frame straight into a buffer of its size, so both must be exposed.
HeaderList command_reply_headers(const std::string& page_origin) {
  return {{"Access-Control-Allow-Origin", page_origin},
          {"Access-Control-Expose-Headers", "Content-Type, Content-Length"},
          {"Access-Control-Allow-Methods", "POST"},
          {"Access-Control-Allow-Headers", "Content-Type"}};
}

class GtkResponder final : public Responder {
 public:
  GtkResponder(WebKitURISchemeRequest* request, std::string page_origin)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))), page_origin_(std::move(page_origin)) {}
  ~GtkResponder() override {
    if (!answered_.load()) respond({500, "text/plain", "internal"});
  }
  void respond(BridgeReply reply) override {
    if (answered_.exchange(true)) return;
    WebKitURISchemeRequest* request = request_;
    request_ = nullptr;
    run_on_main([request, headers = command_reply_headers(page_origin_), reply = std::move(reply)]() mutable {
      finish_scheme_request(request, reply.status, reply.content_type, std::move(reply.body), headers);
      g_object_unref(request);
    });
  }

 private:
  WebKitURISchemeRequest* request_;
  std::string page_origin_;
  std::atomic<bool> answered_{false};
};

// Reads the whole request body. WebKit hands it over from memory, so reading
// on the main thread does not wait on any device.
std::string read_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) return {};
  BodyBlocks blocks;
  for (;;) {
    std::span<char> room = blocks.space();
    gssize n = g_input_stream_read(stream, room.data(), room.size(), nullptr, nullptr);
    if (n <= 0) break;
    blocks.commit(static_cast<std::size_t>(n));
  }
  g_object_unref(stream);
  return std::move(blocks).join();
}

std::string header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
  return value != nullptr ? value : "";
}

}  // namespace

IpcRequest read_ipc_request(WebKitURISchemeRequest* request, std::string web_view_label) {
  IpcRequest out;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  out.method = method != nullptr ? method : "GET";
  if (GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr)) {
    out.host = g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
    out.path = g_uri_get_path(uri);
    g_uri_unref(uri);
  }
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  out.origin = header(headers, "Origin");
  out.content_type = header(headers, "Content-Type");
  out.web_view = std::move(web_view_label);
  out.body = read_body(request);
  return out;
}

ResponderPtr make_responder(WebKitURISchemeRequest* request, std::string page_origin) {
  return std::make_unique<GtkResponder>(request, std::move(page_origin));
}

GtkEventEmitter::GtkEventEmitter(std::shared_ptr<EventListeners> listeners, WebViewFinder find)
    : listeners_(std::move(listeners)), find_(std::move(find)) {}

void GtkEventEmitter::emit(std::string_view target, std::string_view event, std::string payload_json) {
  run_on_main([listeners = listeners_, find = find_, target = std::string(target), event = std::string(event),
               payload = std::move(payload_json)] {
    for (const auto& delivery : listeners->deliveries(target, event, payload)) {
      WebKitWebView* view = find(delivery.web_view);
      if (view == nullptr) continue;
      webkit_web_view_evaluate_javascript(view, delivery.script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
    }
  });
}

}  // namespace stowra::platform::gtk
