// naming.cpp: pure text work on names; only ensure_extension asks the file system.
#include "files/naming.h"

#include <sys/stat.h>

#include <array>

#include "files/file_kind.h"
#include "common/text_utf8.h"

namespace stowra::files {
namespace {

constexpr std::size_t kSuggestionChars = 400;
constexpr std::size_t kNameChars = 120;
constexpr std::size_t kLabelChars = 80;
// Linux and the common file systems cap one name component at 255 bytes.
constexpr std::size_t kNameBytes = 255;

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Unicode White_Space.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_forbidden_in_names(char32_t c) {
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '/':
    case '\\':
    case '|':
    case '?':
    case '*':
      return true;
    default:
      return false;
  }
}

std::u32string_view trim(std::u32string_view s, bool (*drop)(char32_t)) {
  while (!s.empty() && drop(s.front())) s.remove_prefix(1);
  while (!s.empty() && drop(s.back())) s.remove_suffix(1);
  return s;
}

bool ends_with_ascii_lower(std::u32string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  auto tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char32_t c = tail[i];
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c != static_cast<unsigned char>(suffix[i])) return false;
  }
  return true;
}

// Device names that Windows refuses as file names whatever the extension;
// files named so could not be copied there.
bool is_reserved_device_name(std::u32string_view name) {
  auto stem = name.substr(0, name.find(U'.'));
  std::string upper;
  for (char32_t c : stem) {
    if (c > 0x7F) return false;
    upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (auto reserved : kPlain)
    if (upper == reserved) return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Drops whole characters from the end until the UTF-8 form fits `budget` bytes.
std::u32string_view fit_utf8_bytes(std::u32string_view text, std::size_t budget) {
  std::size_t bytes = 0;
  for (char32_t c : text) bytes += utf8_length(c);
  while (bytes > budget && !text.empty()) {
    bytes -= utf8_length(text.back());
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::string sanitize_file_name(std::string_view suggested, std::string_view extension,
                               std::string_view default_name) {
  std::u32string all = decode_utf8(suggested);
  std::u32string_view text = std::u32string_view(all).substr(0, kSuggestionChars);
  text = trim(text, is_white_space);

  // One known suffix at most: "plan.stowra.json" keeps its ".stowra".
  for (std::string_view suffix : {std::string(".") + std::string(extension), std::string(".json"),
                                  std::string(".stowra")}) {
    if (ends_with_ascii_lower(text, suffix)) {
      text.remove_suffix(suffix.size());
      break;
    }
  }

  std::u32string name;
  for (char32_t c : text) {
    if (name.size() >= kNameChars) break;
    if (is_control(c) || is_forbidden_in_names(c)) {
      name += U'_';
    } else if (is_white_space(c)) {
      if (!name.empty() && name.back() != U' ') name += U' ';
    } else {
      name += c;
    }
  }
  auto dots_and_spaces = [](char32_t c) { return c == U'.' || c == U' '; };
  std::u32string_view cleaned = trim(name, dots_and_spaces);
  // 120 characters of CJK or emoji exceed what the file system takes; the
  // name is shortened further, with room for the full stop and the extension.
  const std::size_t suffix_bytes = extension.size() + 1;
  cleaned = trim(fit_utf8_bytes(cleaned, kNameBytes > suffix_bytes ? kNameBytes - suffix_bytes : 0), dots_and_spaces);

  bool only_underscores = cleaned.find_first_not_of(U'_') == std::u32string_view::npos;
  std::string result = only_underscores || is_reserved_device_name(cleaned) ? std::string(default_name)
                                                                             : encode_utf8(cleaned);
  result += '.';
  result += extension;
  return result;
}

Result<std::filesystem::path, NamingError> ensure_extension(const std::filesystem::path& chosen,
                                                            std::string_view extension) {
  if (path_extension(chosen) == extension) return chosen;
  auto name = file_name_text(chosen);
  if (!name || name->empty()) return fail(NamingError::no_file_name);
  std::filesystem::path base = chosen;
  while (base.has_parent_path() && base.filename().empty()) base = base.parent_path();  // "dir/" names "dir"
  std::filesystem::path sibling = base.parent_path() / (*name + "." + std::string(extension));
  struct stat status {};
  if (::stat(sibling.c_str(), &status) == 0) return fail(NamingError::appended_name_exists);
  return sibling;
}

std::string dialog_filter_label(std::string_view description, std::string_view default_label) {
  std::u32string kept;
  for (char32_t c : decode_utf8(description)) {
    if (is_control(c)) continue;
    kept += c;
    if (kept.size() == kLabelChars) break;
  }
  if (trim(kept, is_white_space).empty()) return std::string(default_label);
  return encode_utf8(kept);
}

}  // namespace stowra::files
