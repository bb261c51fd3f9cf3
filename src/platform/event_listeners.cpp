// event_listeners.cpp: listener bookkeeping and delivery scripts.
#include "platform/event_listeners.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace stowra::platform {

std::uint32_t EventListeners::listen(std::string web_view, std::string event, ListenTarget target,
                                     std::uint32_t handler) {
  std::lock_guard guard(lock_);
  std::uint32_t id = next_id_++;
  if (next_id_ == 0) next_id_ = 1;
  listeners_.push_back({std::move(web_view), std::move(event), std::move(target), handler, id});
  return id;
}

bool EventListeners::unlisten(std::string_view web_view, std::string_view event, std::uint32_t event_id) {
  std::lock_guard guard(lock_);
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) {
    return l.id == event_id && l.web_view == web_view && l.event == event;
  });
  if (it == listeners_.end()) return false;
  listeners_.erase(it);
  return true;
}

void EventListeners::forget_web_view(std::string_view web_view) {
  std::lock_guard guard(lock_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.web_view == web_view; });
}

std::vector<EventDelivery> EventListeners::deliveries(std::string_view target, std::string_view event,
                                                      std::string_view payload_json) const {
  std::vector<EventDelivery> out;
  // Only JSON may be spliced into the delivery script.
  if (!payload_json.empty() && !nlohmann::json::accept(payload_json)) return out;
  std::lock_guard guard(lock_);
  for (const auto& l : listeners_) {
    if (l.event != event) continue;
    bool to_view = target == "*" || target == l.web_view;
    bool heard = l.target.any || target == "*" || l.target.label == target;
    if (!to_view || !heard) continue;
    // The payload is already JSON, which is also a JavaScript expression; the
    // other members are written by the JSON writer so no text can break out.
    std::string script = "window.__STOWRA_HOST__&&window.__STOWRA_HOST__.deliverEvent({\"event\":" +
                         nlohmann::json(l.event).dump() + ",\"id\":" + std::to_string(l.id) +
                         ",\"handler\":" + std::to_string(l.handler) + ",\"payload\":" +
                         std::string(payload_json.empty() ? "null" : payload_json) + "})";
    out.push_back({l.web_view, std::move(script)});
  }
  return out;
}

}  // namespace stowra::platform
