// open_queue.cpp: see open_queue.h.
#include "opening/open_queue.h"

namespace stowra::opening {

std::string_view open_source_text(OpenSource source) {
  switch (source) {
    case OpenSource::association: return "association";
    case OpenSource::drop: return "drop";
    case OpenSource::second_instance: return "second-instance";
  }
  return "association";
}

void OpenQueue::set_dispatch(Dispatch dispatch) {
  std::lock_guard guard(lock_);
  dispatch_ = std::move(dispatch);
}

void OpenQueue::queue_paths(const std::vector<std::string>& paths, OpenSource source) {
  OpenBatch batch;
  {
    std::lock_guard guard(lock_);
    if (!ready_) {
      for (const auto& path : paths) {
        if (waiting_.size() < kMaxWaitingPaths)
          waiting_.push_back({path, source});
        else
          ++dropped_;
      }
      return;
    }
    for (const auto& path : paths) batch.push_back({path, source});
  }
  dispatch(std::move(batch));
}

void OpenQueue::make_ready() {
  OpenBatch batch;
  {
    std::lock_guard guard(lock_);
    ready_ = true;
    batch.swap(waiting_);
  }
  dispatch(std::move(batch));
}

void OpenQueue::dispatch(OpenBatch batch) const {
  if (batch.empty()) return;
  Dispatch target;
  {
    std::lock_guard guard(lock_);
    target = dispatch_;
  }
  if (target) target(std::move(batch));
}

bool OpenQueue::is_ready() const {
  std::lock_guard guard(lock_);
  return ready_;
}

std::uint32_t OpenQueue::dropped() const {
  std::lock_guard guard(lock_);
  return dropped_;
}

OpenBatch OpenQueue::waiting() const {
  std::lock_guard guard(lock_);
  return waiting_;
}

}  // namespace stowra::opening
