// service.cpp: purposes and the bounded reader.
#include "files/service.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "files/unique_fd.h"

namespace stowra::files {
namespace {

constexpr std::string_view kWorkspaceExtensions[] = {"stowra", "json"};
constexpr std::string_view kCargoTableExtensions[] = {"xlsx", "csv"};
constexpr std::string_view kProjectExtensions[] = {"json"};
constexpr std::string_view kImportExtensions[] = {"pdf", "xlsx", "csv", "txt", "png", "jpg", "jpeg", "webp"};

const std::array<PurposeRules, 4> kPurposes = {{
    {"workspace", kWorkspaceExtensions, kWorkspaceFileLimit, HandleClass::workspace},
    {"cargo-table", kCargoTableExtensions, 10'000'000, HandleClass::read_only},
    {"project-json", kProjectExtensions, 25'000'000, HandleClass::read_only},
    {"pdf-import", kImportExtensions, 10'000'000, HandleClass::read_only},
}};

constexpr std::size_t kReadChunk = 1 << 20;
constexpr std::size_t kHeaderRoom = 4096;

// A workspace file can be 75 MiB; touching that much fresh memory one 4 KiB
// page at a time costs more than reading it. Huge pages cut the faults by
// 512; the advice is only a hint and its failure changes nothing.
void advise_huge_pages(char* data, std::size_t size) {
  constexpr std::uintptr_t kHugePage = 2u << 20;
  if (size < 4 * kHugePage) return;
  auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

const PurposeRules& purpose_rules(OpenPurpose purpose) { return kPurposes[static_cast<std::size_t>(purpose)]; }

std::optional<OpenPurpose> open_purpose_named(std::string_view name) {
  for (std::size_t i = 0; i < kPurposes.size(); ++i)
    if (kPurposes[i].name == name) return static_cast<OpenPurpose>(i);
  return std::nullopt;
}

Result<FileContent, FileErrorKind> read_file_bounded(const std::filesystem::path& path, std::uint64_t limit) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return fail(file_error_kind_of(errno));
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return fail(file_error_kind_of(errno));
  if (!S_ISREG(status.st_mode)) return fail(FileErrorKind::not_regular);
  std::uint64_t reported = static_cast<std::uint64_t>(status.st_size);
  if (reported > limit) return fail(FileErrorKind::too_large);

  // Never read more than limit + 1 bytes: one byte past the limit is enough to
  // know a file that grew after the status query is too large.
  const std::uint64_t cap = limit == kUnboundedRead ? kUnboundedRead : limit + 1;
  FileContent content;
  // Spare capacity lets a caller put a small header (a reply frame's) in
  // front of the content in place, instead of copying a 75 MiB buffer.
  content.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(reported + 1, cap)) + kHeaderRoom);
  advise_huge_pages(content.bytes.data(), content.bytes.capacity());
  content.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(reported + 1, cap)));
  std::size_t used = 0;
  while (used < cap) {
    if (used == content.bytes.size())
      content.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(used + kReadChunk, cap)));
    ssize_t n = ::read(fd.get(), content.bytes.data() + used, content.bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(file_error_kind_of(errno));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  content.bytes.resize(used);
  if (limit != kUnboundedRead && used > limit) return fail(FileErrorKind::too_large);
  fd.reset();

  content.stamp.size = used;
  content.stamp.modified = modified_time_of(status);
  content.stamp.device = static_cast<std::uint64_t>(status.st_dev);
  content.stamp.inode = static_cast<std::uint64_t>(status.st_ino);
  content.stamp.digest = sha256(content.bytes);
  return content;
}

}  // namespace stowra::files
