// handles.h: the registry of files the page may name by an opaque ref.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/result.h"
#include "files/file_error.h"
#include "files/file_stamp.h"

namespace stowra::files {

// What a handle may be used for.
enum class HandleClass : std::uint8_t {
  workspace = 0,  // readable and may be saved over
  read_only = 1,  // readable only
  exported = 2,   // neither: the ref is only shown
};

struct HandleEntry {
  std::filesystem::path path;
  FileStamp stamp;           // as last read or written through this handle
  std::uint64_t limit = 0;   // byte limit of later reads
  HandleClass handle_class = HandleClass::read_only;
};

inline constexpr std::size_t kMaxHandles = 32;

// At most 32 handles live at once; registering another forgets the oldest one
// that is not being written. Every operation holds the lock only for map and
// queue work.
class HandleRegistry {
 public:
  // A new random ref (32 lowercase hex characters); busy when every queued
  // handle is being written.
  Result<std::string, FileErrorKind> register_handle(HandleEntry entry);
  // A copy of the entry; unknown_ref for an unknown ref or another class.
  Result<HandleEntry, FileErrorKind> resolve_handle(std::string_view ref, HandleClass handle_class) const;
  // resolve_handle plus marking the ref busy; busy when a write through it
  // already runs. Every success must be followed by update_handle_entry.
  Result<HandleEntry, FileErrorKind> claim_for_write(std::string_view ref, HandleClass handle_class);
  // Ends a write: takes the ref out of the busy set and, when a written file is
  // given and the ref is still registered, records its new state.
  void update_handle_entry(std::string_view ref, const std::optional<FileStamp>& written);

  std::size_t handle_count() const;

 private:
  mutable std::mutex lock_;
  std::unordered_map<std::string, HandleEntry> handles_;
  std::deque<std::string> order_;  // registration order, oldest first
  std::unordered_set<std::string> busy_;
};

}  // namespace stowra::files
