// updates.cpp: see updates.h.
#include "update/updates.h"

namespace stowra::update {

// Keeps the update state behind one mutex and renders copies of it as JSON. Check moves to
// "checking" and cancel back to "idle", both clearing version and error; when updates are disabled
// they just return the current status. An install needs both "ready" and the installable flag,
// which set_ready turns on.
Json update_status_json(const UpdateStatus& status) {
  Json record = Json::object();
  record["state"] = status.state;
  record["version"] = status.version ? Json(*status.version) : Json(nullptr);
  write_optional_error_field(record, status.error);
  return record;
}

UpdateStatus Updates::snapshot() const {
  std::lock_guard guard(lock_);
  return snapshot_locked();
}

UpdateStatus Updates::check() {
  std::lock_guard guard(lock_);
  // A check during "checking", "downloading" or "ready" changes nothing, so a ready version is not
  // lost and the revision stays put.
  if (enabled_ && state_ != "ready" && state_ != "downloading" && state_ != "checking") {
    state_ = "checking";
    ++revision_;
    version_.reset();
    error_.reset();
  }
  return snapshot_locked();
}

UpdateStatus Updates::cancel() {
  std::lock_guard guard(lock_);
  if (enabled_) {
    state_ = "idle";
    ++revision_;
    version_.reset();
    error_.reset();
    installable_ = false;
  }
  return snapshot_locked();
}

bool Updates::install_ready() const {
  std::lock_guard guard(lock_);
  return state_ == "ready" && installable_;
}

void Updates::end_update_close() {
  std::lock_guard guard(lock_);
  // The state stays "ready", yet install_ready is false until set_ready runs again.
  if (state_ == "ready") installable_ = false;
}

std::uint64_t Updates::revision() const {
  std::lock_guard guard(lock_);
  return revision_;
}

void Updates::set_ready(std::string version) {
  std::lock_guard guard(lock_);
  state_ = "ready";
  version_ = std::move(version);
  error_.reset();
  installable_ = true;
}

}  // namespace stowra::update
