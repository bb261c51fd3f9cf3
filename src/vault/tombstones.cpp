// tombstones.cpp: the revocation file on disk.
#include "vault/tombstones.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "common/json_escape.h"
#include "vault/record_reader.h"

namespace stowra::vault {
namespace {

namespace fs = std::filesystem;

constexpr FieldSpec kTombstoneFields[] = {
    {"version", FieldType::integer},
    {"revoked", FieldType::string_map},
};

VaultError write_failed() { return VaultError::unavailable("vault state write failed"); }

VaultError load_failed(std::string_view what, const fs::path& file) {
  return VaultError::unavailable(std::string(what) + ": " + file.string());
}

int flush_directory(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

}  // namespace

int write_all_fd(int fd, std::span<const char> bytes) {
  constexpr std::size_t kMaxChunk = 2147483647;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t chunk = std::min(kMaxChunk, bytes.size() - done);
    const ssize_t n = ::write(fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

Result<std::map<std::string, std::string>, TombstoneReadError> parse_tombstone_file(std::string_view text) {
  auto fields = read_stored_record(text, kTombstoneFields);
  if (!fields) return fail(TombstoneReadError::corrupt);
  const std::int64_t version = (*fields)[0].integer;
  if (version < 0 || version > 255) return fail(TombstoneReadError::corrupt);
  if (version != 1) return fail(TombstoneReadError::unsupported_version);
  return std::move((*fields)[1].entries);
}

Result<std::string, VaultError> serialise_tombstone_file(const RevocationRecords& records) {
  std::string text = "{\"version\":1,\"revoked\":{";
  bool first = true;
  for (const auto& [name, record] : records) {
    if (!is_valid_utf8(name) || !is_valid_utf8(record.revoked_at)) return fail(VaultError::internal("tombstone"));
    if (!first) text += ',';
    first = false;
    append_json_string(text, name);
    text += ':';
    append_json_string(text, record.revoked_at);
  }
  text += "}}";
  return text;
}

Result<RevocationRecords, VaultError> load_tombstones(const std::optional<fs::path>& dir) {
  RevocationRecords records;
  if (!dir) return records;
  const fs::path file = *dir / kTombstoneFileName;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return records;
    return fail(load_failed("vault revocation state is unreadable", file));
  }
  std::string text;
  std::array<char, 4096> buf{};
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return fail(load_failed("vault revocation state is unreadable", file));
    }
    if (n == 0) break;
    text.append(buf.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  auto parsed = parse_tombstone_file(text);
  if (!parsed) {
    if (parsed.error() == TombstoneReadError::unsupported_version)
      return fail(load_failed("vault revocation state version is unsupported", file));
    return fail(load_failed("vault revocation state is corrupt", file));
  }
  for (auto& [name, at] : *parsed) records.emplace(name, RevocationRecord{std::move(at), true});
  return records;
}

Result<Unit, VaultError> write_tombstones(const std::optional<fs::path>& dir, const RevocationRecords& records) {
  if (!dir) return fail(VaultError::unavailable("vault state directory unknown"));
  const fs::path file = *dir / kTombstoneFileName;
  if (records.empty()) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) return fail(write_failed());
    return Unit{};
  }
  std::error_code ec;
  fs::create_directories(*dir, ec);
  if (ec) return fail(write_failed());
  auto text = serialise_tombstone_file(records);
  if (!text) return fail(text.error());

  fs::path temp = file;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(write_failed());
  if (write_all_fd(fd, *text) != 0 || ::fsync(fd) != 0) {
    ::close(fd);
    return fail(write_failed());
  }
  if (::close(fd) != 0) return fail(write_failed());
  if (::rename(temp.c_str(), file.c_str()) != 0) return fail(write_failed());
  // Without this a power cut could undo the rename and let a revoked secret
  // come back after the next start.
  if (flush_directory(*dir) != 0) return fail(write_failed());
  return Unit{};
}

}  // namespace stowra::vault
