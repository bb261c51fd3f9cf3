// descriptor.h: FileDescriptor, the page's view of a file the shell opened or
// wrote (never its path).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "files/file_kind.h"
#include "files/file_stamp.h"

namespace stowra::files {

struct FileDescriptor {
  std::string ref;
  std::string display_name;
  std::uint64_t size = 0;
  std::string digest;  // 64 lowercase hex characters
  std::optional<std::string> modified_at;  // RFC 3339 in UTC
  FileKind kind = FileKind::other;
  friend bool operator==(const FileDescriptor&, const FileDescriptor&) = default;
};

FileDescriptor describe_file(const std::string& ref, const std::filesystem::path& path, const FileStamp& stamp);

// "YYYY-MM-DDTHH:MM:SS[.fraction]Z", the fraction only for non-zero nanoseconds
// and without trailing zeros. None for a year outside 0000 to 9999.
std::optional<std::string> format_modified_at(const FileTime& time);

// Keys in the order ref, displayName, size, digest, modifiedAt, kind.
nlohmann::ordered_json descriptor_json(const FileDescriptor& descriptor);

}  // namespace stowra::files
