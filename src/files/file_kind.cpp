// file_kind.cpp: path components, extensions and file kinds.
#include "files/file_kind.h"

#include "common/text_utf8.h"

namespace stowra::files {
namespace {

// The final component of the path's bytes, or none when it is not a plain
// name. Trailing slashes do not end a name ("dir/" names "dir").
std::optional<std::string_view> last_component(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  auto slash = text.rfind('/');
  std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

}  // namespace

std::optional<std::string> path_extension(const std::filesystem::path& path) {
  auto name = last_component(path.native());
  if (!name) return std::nullopt;
  auto dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view extension = name->substr(dot + 1);
  if (!is_valid_utf8(extension)) return std::nullopt;
  return ascii_lower(extension);
}

std::optional<std::string> file_name_text(const std::filesystem::path& path) {
  auto name = last_component(path.native());
  if (!name) return std::nullopt;
  return utf8_lossy(*name);
}

FileKind file_kind_of(std::optional<std::string_view> extension) {
  if (!extension) return FileKind::other;
  if (*extension == "stowra") return FileKind::stowra;
  if (*extension == "json") return FileKind::json;
  if (*extension == "xlsx") return FileKind::xlsx;
  if (*extension == "csv") return FileKind::csv;
  if (*extension == "pdf") return FileKind::pdf;
  return FileKind::other;
}

std::string_view file_kind_text(FileKind kind) {
  switch (kind) {
    case FileKind::stowra:
      return "stowra";
    case FileKind::json:
      return "json";
    case FileKind::xlsx:
      return "xlsx";
    case FileKind::csv:
      return "csv";
    case FileKind::pdf:
      return "pdf";
    case FileKind::other:
      break;
  }
  return "other";
}

}  // namespace stowra::files
