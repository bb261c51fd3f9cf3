// close_gate.h: whether the window "main" may close and the process may exit.
//
// Until the page has attached, every close and exit passes. Once it has, a
// close or exit is held back and the page is asked (through the event
// "desktop:close-requested"); its answer through host_respond_close approves
// or cancels. The same gate serves the update install with the reason
// "update". There is never more than one outstanding request.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "common/error_code.h"
#include "common/json.h"
#include "common/record.h"
#include "common/result.h"

namespace stowra::host {

enum class CloseReason : std::uint8_t { window, quit, update };
std::string_view close_reason_text(CloseReason reason);

enum class CloseDecision : std::uint8_t { save, discard, cancel };
inline constexpr EnumText<CloseDecision> kCloseDecisionTexts[] = {
    {"save", CloseDecision::save}, {"discard", CloseDecision::discard}, {"cancel", CloseDecision::cancel}};
constexpr std::span<const EnumText<CloseDecision>> enum_texts(CloseDecision) { return kCloseDecisionTexts; }

struct PendingClose {
  std::string id;  // 32 lowercase hex characters
  CloseReason reason = CloseReason::window;
  bool operator==(const PendingClose&) const = default;
};

// The payload of "desktop:close-requested": {"requestId":…,"reason":…}.
Json close_requested_payload(const PendingClose& pending);

// proceed: let the close or exit happen; hold: prevent it silently; ask:
// prevent it and send `pending` to the page.
struct CloseVerdict {
  enum class Kind { proceed, hold, ask };
  Kind kind = Kind::proceed;
  std::optional<PendingClose> pending;
};

// The argument record of host_respond_close.
struct CloseResponse {
  std::string request_id;
  CloseDecision decision = CloseDecision::cancel;
  static constexpr auto fields() {
    return std::tuple{field("requestId", &CloseResponse::request_id),
                      field("decision", &CloseResponse::decision)};
  }
};

// Success: the reason to carry out, or nothing to do (cancel).
using CloseAnswer = Result<std::optional<CloseReason>, ErrorCode>;

// 16 bytes from the entropy source as hex; when the source fails, the wall
// clock in nanoseconds since the epoch, 16 bytes least significant first.
std::string new_request_id();

class CloseGate {
 public:
  using IdSource = std::function<std::string()>;
  explicit CloseGate(IdSource new_id = new_request_id) : new_id_(std::move(new_id)) {}

  // From now on every close or quit of "main" asks the page. The release
  // store publishes every write the attaching call made before it.
  void mark_page_attached() { frontend_ready_.store(true, std::memory_order_release); }
  bool page_attached() const { return frontend_ready_.load(std::memory_order_acquire); }

  CloseVerdict request_close(CloseReason reason);
  CloseAnswer respond(const CloseResponse& response);

  // update_install when the gate lets closes pass: approves the update close
  // directly; false when one is approved already.
  bool approve_update_directly();
  // Ends an update close: both approvals are cleared.
  void release_update();

  std::optional<PendingClose> pending() const;

 private:
  IdSource new_id_;
  mutable std::mutex lock_;
  std::optional<PendingClose> pending_;
  bool close_approved_ = false;
  bool update_approved_ = false;
  std::atomic<bool> frontend_ready_{false};
};

}  // namespace stowra::host
