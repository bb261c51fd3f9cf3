// close_gate.cpp: see close_gate.h.
#include "host/close_gate.h"

#include <array>
#include <chrono>

#include "common/entropy.h"
#include "common/hex.h"

namespace stowra::host {

std::string_view close_reason_text(CloseReason reason) {
  switch (reason) {
    case CloseReason::window: return "window";
    case CloseReason::quit: return "quit";
    case CloseReason::update: return "update";
  }
  return "window";
}

Json close_requested_payload(const PendingClose& pending) {
  Json payload = Json::object();
  payload["requestId"] = pending.id;
  payload["reason"] = std::string(close_reason_text(pending.reason));
  return payload;
}

std::string new_request_id() {
  if (auto id = random_id_hex()) return std::move(*id);
  std::array<std::uint8_t, 16> bytes{};
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() >= 0) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
    unsigned __int128 value = static_cast<unsigned __int128>(seconds.count()) * 1'000'000'000u +
                              static_cast<unsigned __int128>(nanos.count());
    for (auto& b : bytes) {
      b = static_cast<std::uint8_t>(value & 0xff);
      value >>= 8;
    }
  }
  return hex_lower(std::span<const std::uint8_t>(bytes));
}

CloseVerdict CloseGate::request_close(CloseReason reason) {
  std::lock_guard guard(lock_);
  if (update_approved_) return {CloseVerdict::Kind::hold, std::nullopt};
  if (close_approved_ || !page_attached()) return {CloseVerdict::Kind::proceed, std::nullopt};
  // A request already out keeps its id and its own reason.
  if (!pending_) pending_ = PendingClose{new_id_(), reason};
  return {CloseVerdict::Kind::ask, pending_};
}

CloseAnswer CloseGate::respond(const CloseResponse& response) {
  std::lock_guard guard(lock_);
  if (update_approved_) return fail(ErrorCode::session_busy);
  if (!pending_ || pending_->id != response.request_id) return fail(ErrorCode::invalid_request);
  CloseReason reason = pending_->reason;
  pending_.reset();  // also for cancel: a later close gets a new id
  if (response.decision == CloseDecision::cancel) return std::optional<CloseReason>{};
  close_approved_ = reason != CloseReason::update;
  update_approved_ = reason == CloseReason::update;
  return std::optional<CloseReason>{reason};
}

bool CloseGate::approve_update_directly() {
  std::lock_guard guard(lock_);
  if (update_approved_) return false;
  update_approved_ = true;
  close_approved_ = false;
  return true;
}

void CloseGate::release_update() {
  std::lock_guard guard(lock_);
  close_approved_ = false;
  update_approved_ = false;
}

std::optional<PendingClose> CloseGate::pending() const {
  std::lock_guard guard(lock_);
  return pending_;
}

}  // namespace stowra::host
