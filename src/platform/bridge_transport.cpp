// bridge_transport.cpp: permission check and event service of the transport.
#include "platform/bridge_transport.h"

#include <algorithm>
#include <initializer_list>

#include "common/json.h"
#include "platform/percent_decode.h"

namespace stowra::platform {
namespace {

BridgeReply refusal(int status, std::string message) { return {status, "text/plain", std::move(message)}; }

// The command name is the whole path after "/", percent-decoded; the event
// service's names carry ':' and '|', which the page escapes.
std::optional<std::string> command_name(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  return percent_decode(path.substr(1));
}

// The event service reads its records as strictly as every command reads its
// own: one JSON value, an object, no member given twice and none it does not know.
std::optional<Json> json_object(const std::string& body, std::initializer_list<std::string_view> members) {
  auto value = read_strict_json(body);
  if (!value || !value->is_object()) return std::nullopt;
  for (const auto& [name, _] : value->items())
    if (std::find(members.begin(), members.end(), name) == members.end()) return std::nullopt;
  return std::move(*value);
}

const Json kAbsent;
const Json& member(const Json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? kAbsent : *it;
}

bool is_u32(const Json& v) { return v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xffffffffu; }

}  // namespace

BridgeTransport::BridgeTransport(std::vector<std::string> granted_commands, std::string page_origin,
                                 std::shared_ptr<EventListeners> listeners, std::shared_ptr<CommandSink> sink)
    : granted_(std::move(granted_commands)),
      page_origin_(std::move(page_origin)),
      listeners_(std::move(listeners)),
      sink_(std::move(sink)) {}

bool BridgeTransport::granted(const std::string& name) const {
  return std::find(granted_.begin(), granted_.end(), name) != granted_.end();
}

void BridgeTransport::handle(IpcRequest request, ResponderPtr responder) {
  // The preflight carries no command; it only learns what the real call may send.
  if (request.method == "OPTIONS") return responder->respond({204, "text/plain", {}});
  if (request.web_view != kMainWindow) return responder->respond(refusal(kRefusedStatus, "window not allowed"));
  if (request.origin != page_origin_) return responder->respond(refusal(kRefusedStatus, "origin not allowed"));
  if (request.method != "POST") return responder->respond(refusal(405, "commands are posted"));
  if (request.host != "localhost") return responder->respond(refusal(kRefusedStatus, "unknown command endpoint"));
  auto name = command_name(request.path);
  if (!name || !granted(*name)) return responder->respond(refusal(kRefusedStatus, "command not allowed"));
  if (*name == "plugin:event|listen") return responder->respond(listen(request));
  if (*name == "plugin:event|unlisten") return responder->respond(unlisten(request));
  BridgeCall call{std::move(*name), std::move(request.content_type), std::move(request.body),
                  std::move(request.web_view)};
  // An unrecognised name leaves the responder unanswered; dropping it answers
  // "internal" so the page's promise does not hang.
  sink_->invoke(std::move(call), std::move(responder));
}

BridgeReply BridgeTransport::listen(const IpcRequest& request) {
  auto args = json_object(request.body, {"event", "target", "handler"});
  if (!args)
    return refusal(kBadRequestStatus,
                   "invalid args for plugin:event|listen: expected an object of `event`, `target` and `handler`");
  const Json& event = member(*args, "event");
  const Json& handler = member(*args, "handler");
  if (!event.is_string() || event.get<std::string>().empty())
    return refusal(kBadRequestStatus, "invalid args for plugin:event|listen: `event` must be a text");
  if (!is_u32(handler))
    return refusal(kBadRequestStatus, "invalid args for plugin:event|listen: `handler` must be a callback id");
  ListenTarget target;
  if (args->contains("target")) {
    const Json& t = member(*args, "target");
    const bool known_members =
        t.is_object() && std::all_of(t.items().begin(), t.items().end(),
                                     [](const auto& m) { return m.key() == "kind" || m.key() == "label"; });
    if (!known_members || !member(t, "kind").is_string())
      return refusal(kBadRequestStatus, "invalid args for plugin:event|listen: `target` must name a kind");
    auto kind = member(t, "kind").get<std::string>();
    if (kind == "AnyLabel" || kind == "WebviewWindow" || kind == "Webview" || kind == "Window") {
      if (!member(t, "label").is_string())
        return refusal(kBadRequestStatus, "invalid args for plugin:event|listen: `target.label` must be a text");
      target = {false, member(t, "label").get<std::string>()};
    } else if (kind != "Any") {
      return refusal(kBadRequestStatus, "invalid args for plugin:event|listen: unknown target kind");
    }
  }
  auto id = listeners_->listen(request.web_view, event.get<std::string>(), std::move(target),
                               handler.get<std::uint32_t>());
  return {200, "application/json", std::to_string(id)};
}

BridgeReply BridgeTransport::unlisten(const IpcRequest& request) {
  auto args = json_object(request.body, {"event", "eventId"});
  if (!args)
    return refusal(kBadRequestStatus,
                   "invalid args for plugin:event|unlisten: expected an object of `event` and `eventId`");
  const Json& event = member(*args, "event");
  const Json& id = member(*args, "eventId");
  if (!event.is_string() || !is_u32(id))
    return refusal(kBadRequestStatus, "invalid args for plugin:event|unlisten: `event` and `eventId` are required");
  // Removing a listener that is already gone is not an error: the page may
  // unlisten after a reload dropped it.
  listeners_->unlisten(request.web_view, event.get<std::string>(), id.get<std::uint32_t>());
  return {200, "application/json", "null"};
}

}  // namespace stowra::platform
