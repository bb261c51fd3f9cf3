// slot_file.h: the byte layout of one recovery slot file ("QVXR1", a header
// line, the envelope) and the one reader that decides whether a slot is
// missing, damaged or usable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "files/file_error.h"

namespace stowra::recovery {

// The largest envelope (75 MiB), plus 4,096 bytes for the header line and its
// line feed, plus the 6 bytes of the magic line.
inline constexpr std::uint64_t kSlotFileLimit = 78'643'200 + 4'096 + 6;
inline constexpr std::size_t kSlotCount = 2;

// "slot-a.qvxr" for 0, "slot-b.qvxr" for 1; any other index is a programming
// error.
std::string_view slot_file_name(std::size_t index);

// What describes a recovery copy besides its revision and envelope.
struct RecoveryRecord {
  std::string file_name;
  std::optional<std::string> saved_digest;  // 64 lowercase hex, or none
  std::string saved_at;
  friend bool operator==(const RecoveryRecord&, const RecoveryRecord&) = default;
};

// bad_record unless all three fields keep their rules: a file name of 1 to
// 160 characters without control characters, "/" or "\"; a digest of 64
// lowercase hex characters or none; a time stamp of 1 to 40 bytes of letters,
// digits, "+", "-", "." and ":".
Result<Unit, files::FileErrorKind> validate_recovery_record(const RecoveryRecord& record);

struct SlotCopy {
  std::uint64_t revision = 0;
  RecoveryRecord record;
  bool encrypted = false;
  // The envelope bytes; the buffer keeps spare room in front of them so that
  // a reply frame's header can be put there without copying the envelope.
  std::string envelope;
};

struct SlotState {
  enum class Kind { missing, corrupt, record };
  Kind kind = Kind::missing;
  std::optional<SlotCopy> copy;  // only for Kind::record

  bool valid() const { return kind == Kind::record; }
  bool corrupt() const { return kind == Kind::corrupt; }
};

// Reads slot `index` of `dir`. Never fails: every problem of the file (a
// symbolic link, a special file, too large, unreadable, any failed check) is
// folded into corrupt, and a file that does not exist is missing.
SlotState read_recovery_slot(const std::filesystem::path& dir, std::size_t index);

// The complete slot file of a copy: magic line, compact header line in its
// fixed key order, line feed, envelope.
std::string build_slot_file(std::uint64_t revision, const RecoveryRecord& record, bool encrypted,
                            std::string_view envelope);
// The same into `out`, replacing its content but keeping its capacity.
void build_slot_file_into(std::string& out, std::uint64_t revision, const RecoveryRecord& record, bool encrypted,
                          std::string_view envelope);

}  // namespace stowra::recovery
