// last_folder.cpp: the remembered folder and its record.
#include "files/last_folder.h"

#include <string>

#include "files/durable_writer.h"
#include "files/service.h"

namespace stowra::files {
namespace {

constexpr std::uint64_t kRecordLimit = 4096;

// The record holds one absolute path, nothing else.
std::optional<std::filesystem::path> folder_in(const std::string& text) {
  if (text.empty() || text.find('\0') != std::string::npos || text.find('\n') != std::string::npos)
    return std::nullopt;
  std::filesystem::path folder(text);
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

}  // namespace

void LastFolder::attach(const std::filesystem::path& record) {
  auto content = read_file_bounded(record, kRecordLimit);
  std::lock_guard guard(lock_);
  record_ = record;
  folder_ = content ? folder_in(content->bytes) : std::nullopt;
}

void LastFolder::remember(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  if (!folder.is_absolute()) return;
  std::lock_guard guard(lock_);
  if (folder_ == folder) return;
  folder_ = folder;
  if (!record_) return;
  std::error_code error;
  std::filesystem::create_directories(record_->parent_path(), error);
  (void)write_durably(*record_, folder.native(), std::nullopt);
}

std::optional<std::filesystem::path> LastFolder::folder() const {
  std::lock_guard guard(lock_);
  std::error_code error;
  if (!folder_ || !std::filesystem::is_directory(*folder_, error)) return std::nullopt;
  return folder_;
}

}  // namespace stowra::files
