// tombstones.h: the revocation file "tombstones.json" of the vault directory:
// its text form, reading it once at start and writing it durably.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "vault/vault_error.h"

namespace stowra::vault {

inline constexpr std::string_view kTombstoneFileName = "tombstones.json";

struct RevocationRecord {
  std::string revoked_at;  // time text of the moment the revocation was recorded
  bool on_disk = false;    // the record was in the file as last written
};
// Ordered by the bytes of the item name, as the file lists them.
using RevocationRecords = std::map<std::string, RevocationRecord>;

enum class TombstoneReadError { corrupt, unsupported_version };

// {"version":1,"revoked":{name:time,...}} or its array form; see record_reader.h
// for the shared rules. `version` must be an integer 0..255 and equal 1.
Result<std::map<std::string, std::string>, TombstoneReadError> parse_tombstone_file(std::string_view text);
// Compact, names in byte order. Fails with internal "tombstone" when a name or
// time is not valid UTF-8.
Result<std::string, VaultError> serialise_tombstone_file(const RevocationRecords& records);

// Reads dir/"tombstones.json": no dir or no file gives no records; every entry
// read comes back with on_disk set. Errors name the file so the user can act on it.
Result<RevocationRecords, VaultError> load_tombstones(const std::optional<std::filesystem::path>& dir);

// Replaces dir/"tombstones.json" with the records (removes it when there are
// none): a temporary file in dir, flushed to the device, renamed over the
// file, then the directory flushed so the rename survives a power cut.
Result<Unit, VaultError> write_tombstones(const std::optional<std::filesystem::path>& dir,
                                          const RevocationRecords& records);

// Writes the whole buffer to fd: at most 2,147,483,647 bytes a call, short
// writes continued, EINTR retried; a write that accepts nothing is a failure
// (EIO). Returns 0 or the errno of the failure.
int write_all_fd(int fd, std::span<const char> bytes);

}  // namespace stowra::vault
