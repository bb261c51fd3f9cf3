// close_gate.h: the close gate's page-attached flag.
//
// This is the part of the close gate that attaching the page needs: the
// atomic flag, set once with a release store and read by the gate with an
// acquire load. The close handshake's pending request and approval flags,
// which live behind the gate's own lock, are added by the close gate proper.
#pragma once

#include <atomic>

namespace stowra::host {

class CloseGate {
 public:
  // From now on every close or quit of "main" asks the page. The release
  // store publishes every write the attaching call made before it.
  void mark_page_attached() { frontend_ready_.store(true, std::memory_order_release); }
  // The page lost its web process: until the reloaded page attaches again,
  // a close goes ahead without asking it.
  void mark_page_detached() { frontend_ready_.store(false, std::memory_order_release); }
  bool page_attached() const { return frontend_ready_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> frontend_ready_{false};
};

}  // namespace stowra::host
