// open_queue.h: the ready flag of the queue of workspace files handed over
// from outside (file manager, command line, second launch).
//
// This holds only what attaching the page needs: the flag that says files may
// now be opened and announced at once instead of waiting. The waiting paths
// and their dispatch come with the files-from-outside module; until then
// nothing waits, so the batch taken when the queue turns ready is empty.
#pragma once

#include <mutex>

namespace stowra::host {

class OpenQueue {
 public:
  // Marks the queue ready; true when this call made it so.
  bool make_ready() {
    std::lock_guard guard(lock_);
    if (ready_) return false;
    ready_ = true;
    return true;
  }
  bool is_ready() const {
    std::lock_guard guard(lock_);
    return ready_;
  }

 private:
  mutable std::mutex lock_;
  bool ready_ = false;
};

}  // namespace stowra::host
