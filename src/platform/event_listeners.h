// event_listeners.h: the page listeners registered through
// "plugin:event|listen", and the scripts that deliver one emitted event to them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace stowra::platform {

// Which emissions a listener hears: every one (`any`), or those sent to every
// web view or to the web view `label`.
struct ListenTarget {
  bool any = true;
  std::string label;
};

struct EventDelivery {
  std::string web_view;  // label of the view to run `script` in
  std::string script;
};

// Thread-safe; the page side is told of removals by its own runtime.
class EventListeners {
 public:
  // Returns the new listener's event id (never 0).
  std::uint32_t listen(std::string web_view, std::string event, ListenTarget target, std::uint32_t handler);
  // False when no such listener of that web view exists.
  bool unlisten(std::string_view web_view, std::string_view event, std::uint32_t event_id);
  // A new document in the web view: its old listeners are gone with the old page.
  void forget_web_view(std::string_view web_view);
  // `target` is a web view label or "*" for every web view; `payload_json`
  // is compact JSON written by the emitting component.
  std::vector<EventDelivery> deliveries(std::string_view target, std::string_view event,
                                        std::string_view payload_json) const;

 private:
  struct Listener {
    std::string web_view;
    std::string event;
    ListenTarget target;
    std::uint32_t handler;
    std::uint32_t id;
  };
  mutable std::mutex lock_;
  std::vector<Listener> listeners_;
  std::uint32_t next_id_ = 1;
};

}  // namespace stowra::platform
