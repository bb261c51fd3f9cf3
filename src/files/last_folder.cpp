// last_folder.cpp: the remembered folder and workspace file, and their record.
#include "files/last_folder.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/hex.h"
#include "files/durable_writer.h"
#include "files/sha256.h"
#include "files/service.h"

namespace stowra::files {
namespace {

constexpr std::uint64_t kRecordLimit = 8192;

// An absolute path without line breaks or NUL.
std::optional<std::filesystem::path> path_in(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  std::filesystem::path path{std::string(text)};
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::string> digest_in(std::string_view text) {
  if (!is_hex_lower(text, 64)) return std::nullopt;
  return std::string(text);
}

struct Record {
  std::optional<std::filesystem::path> folder;
  std::optional<std::filesystem::path> file;
  std::optional<std::string> digest;
};

// The record holds the folder on its first line; a second and third line, the
// file in that folder and its digest, follow once a workspace file is known.
// A record of one line (the folder alone) is what earlier versions wrote; any
// other shape counts as no record.
Record record_in(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (lines.size() != 1 && lines.size() != 3) return {};
  Record record;
  record.folder = path_in(lines[0]);
  if (!record.folder || lines.size() == 1) return record;
  auto file = path_in(lines[1]);
  auto digest = digest_in(lines[2]);
  if (!file || !digest || file->parent_path() != *record.folder) return {};
  record.file = std::move(file);
  record.digest = std::move(digest);
  return record;
}

}  // namespace

void LastFolder::attach(const std::filesystem::path& record) {
  auto content = read_file_bounded(record, kRecordLimit);
  Record read = content ? record_in(content->bytes) : Record{};
  std::lock_guard guard(lock_);
  record_ = record;
  folder_ = read.folder;
  file_ = read.file;
  digest_ = read.digest;
  from_earlier_run_ = file_.has_value();
}

void LastFolder::remember(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  if (!folder.is_absolute()) return;
  std::lock_guard guard(lock_);
  // Another file is no longer the one the page works on.
  const bool other_file = file_.has_value() && file_ != file;
  if (folder_ == folder && !other_file) return;
  folder_ = folder;
  if (other_file) {
    file_.reset();
    digest_.reset();
    from_earlier_run_ = false;
  }
  write_record_locked();
}

void LastFolder::remember_file(const std::filesystem::path& file, const std::string& digest) {
  if (!file.is_absolute() || file.native().find('\n') != std::string::npos || !digest_in(digest))
    return remember(file);
  std::lock_guard guard(lock_);
  from_earlier_run_ = false;
  if (folder_ == file.parent_path() && file_ == file && digest_ == digest) return;
  folder_ = file.parent_path();
  file_ = file;
  digest_ = digest;
  write_record_locked();
}

void LastFolder::write_record_locked() {
  if (!record_ || !folder_) return;
  std::string text = folder_->native();
  if (file_ && digest_) text += "\n" + file_->native() + "\n" + *digest_;
  std::error_code error;
  std::filesystem::create_directories(record_->parent_path(), error);
  (void)write_durably(*record_, text, std::nullopt);
}

std::optional<std::filesystem::path> LastFolder::folder() const {
  std::lock_guard guard(lock_);
  std::error_code error;
  if (!folder_ || !std::filesystem::is_directory(*folder_, error)) return std::nullopt;
  return folder_;
}

void LastFolder::remember_export(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  if (!folder.is_absolute()) return;
  std::lock_guard guard(lock_);
  export_folder_ = std::move(folder);
}

std::optional<std::filesystem::path> LastFolder::export_folder() const {
  std::optional<std::filesystem::path> candidates[3];
  {
    std::lock_guard guard(lock_);
    if (file_) candidates[0] = file_->parent_path();
    candidates[1] = export_folder_;
    candidates[2] = folder_;
  }
  for (auto& candidate : candidates) {
    std::error_code error;
    if (candidate && std::filesystem::is_directory(*candidate, error)) return std::move(candidate);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> LastFolder::file_of_earlier_run() const {
  std::optional<std::filesystem::path> file;
  std::optional<std::string> digest;
  {
    std::lock_guard guard(lock_);
    if (!from_earlier_run_) return std::nullopt;
    file = file_;
    digest = digest_;
  }
  if (!file || !digest) return std::nullopt;
  auto content = read_file_bounded(*file, kWorkspaceFileLimit);
  if (!content || digest_hex(content->stamp.digest) != *digest) return std::nullopt;
  return file;
}

}  // namespace stowra::files
