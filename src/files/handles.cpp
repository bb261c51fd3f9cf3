// handles.cpp: registration, eviction and the busy marks of file handles.
#include "files/handles.h"

#include "common/entropy.h"

namespace stowra::files {

Result<std::string, FileErrorKind> HandleRegistry::register_handle(HandleEntry entry) {
  auto drawn = random_id_hex();
  if (!drawn) return fail(FileErrorKind::other);
  std::string ref = std::move(*drawn);
  std::lock_guard guard(lock_);
  while (handles_.size() > kMaxHandles - 1 && !order_.empty()) {
    std::string oldest = std::move(order_.front());
    order_.pop_front();
    if (busy_.contains(oldest)) {
      order_.push_back(std::move(oldest));
      // A busy handle is never forgotten; when nothing else is left to
      // forget, the new handle is refused instead.
      if (order_.size() <= busy_.size()) return fail(FileErrorKind::busy);
      continue;
    }
    handles_.erase(oldest);
  }
  if (!handles_.contains(ref)) order_.push_back(ref);
  handles_.insert_or_assign(ref, std::move(entry));
  return ref;
}

Result<HandleEntry, FileErrorKind> HandleRegistry::resolve_handle(std::string_view ref,
                                                                  HandleClass handle_class) const {
  std::lock_guard guard(lock_);
  auto it = handles_.find(std::string(ref));
  if (it == handles_.end() || it->second.handle_class != handle_class) return fail(FileErrorKind::unknown_ref);
  return it->second;
}

Result<HandleEntry, FileErrorKind> HandleRegistry::claim_for_write(std::string_view ref,
                                                                   HandleClass handle_class) {
  std::lock_guard guard(lock_);
  auto it = handles_.find(std::string(ref));
  if (it == handles_.end() || it->second.handle_class != handle_class) return fail(FileErrorKind::unknown_ref);
  if (!busy_.insert(it->first).second) return fail(FileErrorKind::busy);
  return it->second;
}

void HandleRegistry::update_handle_entry(std::string_view ref, const std::optional<FileStamp>& written) {
  std::lock_guard guard(lock_);
  std::string key(ref);
  busy_.erase(key);
  if (!written) return;
  auto it = handles_.find(key);
  if (it != handles_.end()) it->second.stamp = *written;
}

std::size_t HandleRegistry::handle_count() const {
  std::lock_guard guard(lock_);
  return handles_.size();
}

}  // namespace stowra::files
