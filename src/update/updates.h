// updates.h: the update state the page reads and changes through the update
// commands. This build has no updater: the state starts "disabled" and stays
// so, yet every command keeps its full contract for an enabled one.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "common/command_outcome.h"
#include "common/json.h"

namespace stowra::update {

// What the page sees: {"state":…,"version":…|null,"error":…|null}.
struct UpdateStatus {
  std::string state = "disabled";
  std::optional<std::string> version;
  std::optional<CommandError> error;
  bool operator==(const UpdateStatus&) const = default;
};

Json update_status_json(const UpdateStatus& status);

class Updates {
 public:
  explicit Updates(bool enabled = false) : enabled_(enabled), state_(enabled ? "idle" : "disabled") {}

  UpdateStatus snapshot() const;
  // Starts a check unless one is running or an update is on its way; the
  // snapshot afterwards, changed or not.
  UpdateStatus check();
  // Returns an enabled updater to "idle" and drops a prepared update.
  UpdateStatus cancel();
  // A prepared update may be installed now.
  bool install_ready() const;
  // An update close ended: a ready update is no longer installable.
  void end_update_close();
  std::uint64_t revision() const;

  // For an enabled updater's own producers (and tests).
  void set_ready(std::string version);

 private:
  mutable std::mutex lock_;
  bool enabled_;
  std::string state_;
  std::optional<std::string> version_;
  std::optional<CommandError> error_;
  std::uint64_t revision_ = 0;
  bool installable_ = false;

  UpdateStatus snapshot_locked() const { return {state_, version_, error_}; }
};

}  // namespace stowra::update
