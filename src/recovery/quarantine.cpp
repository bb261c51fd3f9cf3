// quarantine.cpp: naming, listing and pruning damaged copies.
#include "recovery/quarantine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <tuple>

#include "files/durable_writer.h"
#include "common/text_utf8.h"
#include "recovery/slot_file.h"

namespace stowra::recovery {
namespace {

constexpr std::string_view kPrefix = "damaged-";
constexpr std::string_view kSuffix = ".qvxr";
constexpr std::size_t kStampDigits = 16;

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> parse_number(std::string_view digits) {
  if (!all_digits(digits)) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool exists_no_follow(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

struct Listed {
  std::filesystem::path path;
  std::optional<DamagedStamp> stamp;
  std::string name;
};

// Newer first: a stamped name before an unstamped one, later time first,
// then the higher counter, then slot 1 before slot 0 (a commit that finds both
// slots damaged moves slot 0 aside first); the name breaks the last ties.
bool newer(const Listed& a, const Listed& b) {
  if (a.stamp.has_value() != b.stamp.has_value()) return a.stamp.has_value();
  if (a.stamp && b.stamp) {
    auto key = [](const DamagedStamp& s) { return std::tuple(s.unix_ms, s.sequence, s.slot); };
    if (key(*a.stamp) != key(*b.stamp)) return key(*a.stamp) > key(*b.stamp);
  }
  return a.name > b.name;
}

}  // namespace

std::string damaged_copy_name(std::uint64_t unix_ms, std::size_t slot, std::uint64_t k) {
  // One formatted write: appending pieces trips a GCC 12 -O3 false alarm.
  char name[96];
  if (k == 0) {
    std::snprintf(name, sizeof name, "damaged-%016llu-%zu.qvxr", static_cast<unsigned long long>(unix_ms), slot);
  } else {
    std::snprintf(name, sizeof name, "damaged-%016llu-%zu-%llu.qvxr", static_cast<unsigned long long>(unix_ms), slot,
                  static_cast<unsigned long long>(k));
  }
  return name;
}

std::optional<DamagedStamp> parse_damaged_copy_name(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  std::string_view rest = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  // 16 digits, "-", the slot index, and optionally "-" and the counter.
  if (rest.size() < kStampDigits + 2 || rest[kStampDigits] != '-') return std::nullopt;
  auto unix_ms = parse_number(rest.substr(0, kStampDigits));
  char slot = rest[kStampDigits + 1];
  if (!unix_ms || (slot != '0' && slot != '1')) return std::nullopt;
  DamagedStamp stamp{*unix_ms, 0, static_cast<std::size_t>(slot - '0')};
  std::string_view tail = rest.substr(kStampDigits + 2);
  if (tail.empty()) return stamp;
  if (tail.front() != '-') return std::nullopt;
  auto k = parse_number(tail.substr(1));
  if (!k || *k == 0 || tail[1] == '0') return std::nullopt;
  stamp.sequence = *k;
  return stamp;
}

std::vector<std::filesystem::path> damaged_copies_newest_first(const std::filesystem::path& dir) {
  std::vector<Listed> listed;
  std::error_code error;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().native();
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix) || !is_valid_utf8(name)) continue;
    listed.push_back(Listed{it->path(), parse_damaged_copy_name(name), name});
  }
  std::sort(listed.begin(), listed.end(), newer);
  std::vector<std::filesystem::path> paths;
  paths.reserve(listed.size());
  for (auto& entry : listed) paths.push_back(std::move(entry.path));
  return paths;
}

Result<std::filesystem::path, files::FileErrorKind> quarantine_recovery_slot(const std::filesystem::path& dir,
                                                                             std::size_t slot,
                                                                             std::uint64_t unix_ms) {
  std::filesystem::path target;
  for (std::uint64_t k = 0;; ++k) {
    target = dir / damaged_copy_name(unix_ms, slot, k);
    if (!exists_no_follow(target)) break;
  }
  const std::filesystem::path source = dir / std::string(slot_file_name(slot));
  if (::rename(source.c_str(), target.c_str()) != 0) return fail(files::file_error_kind_of(errno));

  auto copies = damaged_copies_newest_first(dir);
  for (std::size_t i = kKeptDamagedCopies; i < copies.size(); ++i) ::unlink(copies[i].c_str());
  files::sync_directory(dir);
  return target;
}

std::uint64_t wall_clock_unix_ms() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace stowra::recovery
