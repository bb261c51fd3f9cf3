// open_queue.h: workspace files handed over from outside (the file manager,
// the command line, a second launch) on their way to the page.
//
// Until the page has attached the paths wait here, at most 8; once it has,
// every path goes straight to the dispatch function, which opens and
// announces it off the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace stowra::opening {

enum class OpenSource : std::uint8_t { association = 0, drop = 1, second_instance = 2 };
std::string_view open_source_text(OpenSource source);

struct QueuedPath {
  std::string path;
  OpenSource source = OpenSource::association;
  bool operator==(const QueuedPath&) const = default;
};
using OpenBatch = std::vector<QueuedPath>;

inline constexpr std::size_t kMaxWaitingPaths = 8;

class OpenQueue {
 public:
  using Dispatch = std::function<void(OpenBatch)>;

  // Where ready batches go; set once by setup before any page can attach.
  void set_dispatch(Dispatch dispatch);
  // Ready: the paths go out as one batch. Not ready: they wait while fewer
  // than 8 wait; the others are counted as dropped.
  void queue_paths(const std::vector<std::string>& paths, OpenSource source);
  // The page attached: from now on paths go out at once, and what waited goes
  // out now, oldest first. Later calls find nothing waiting.
  void make_ready();

  bool is_ready() const;
  std::uint32_t dropped() const;
  OpenBatch waiting() const;

 private:
  void dispatch(OpenBatch batch) const;

  mutable std::mutex lock_;
  Dispatch dispatch_;
  OpenBatch waiting_;
  std::uint32_t dropped_ = 0;
  bool ready_ = false;
};

}  // namespace stowra::opening
