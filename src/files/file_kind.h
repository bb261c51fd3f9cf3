// file_kind.h: extensions of paths and the kinds of file they name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stowra::files {

enum class FileKind : std::uint8_t { stowra = 0, json = 1, xlsx = 2, csv = 3, pdf = 4, other = 5 };

// The extension of the last path component, ASCII-lower-cased. None when the
// last component is not a plain name, when its only dot is its first character
// (".stowra"), or when the extension is not valid UTF-8. "name." gives "".
std::optional<std::string> path_extension(const std::filesystem::path& path);

// The last component of a path as text; invalid UTF-8 becomes U+FFFD. None when
// the path has no final name ("/", "..", "").
std::optional<std::string> file_name_text(const std::filesystem::path& path);

FileKind file_kind_of(std::optional<std::string_view> extension);
std::string_view file_kind_text(FileKind kind);

}  // namespace stowra::files
