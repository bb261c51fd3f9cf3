// naming.h: file names proposed in save dialogs, the path the user chose, and
// the label of a dialog's file-type filter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace stowra::files {

// A name common file systems accept: the cleaned suggestion (or
// `default_name`), a full stop and `extension` (lower case, no dot).
std::string sanitize_file_name(std::string_view suggested, std::string_view extension,
                               std::string_view default_name);

enum class NamingError : std::uint8_t {
  no_file_name,             // the chosen path has no final name
  appended_name_exists,     // adding the extension would name an existing file
};

// The chosen path when it already has `extension`, else its sibling with the
// extension appended, unless that sibling exists: the shell never writes over
// a file the user did not choose.
Result<std::filesystem::path, NamingError> ensure_extension(const std::filesystem::path& chosen,
                                                            std::string_view extension);

// The description without control characters, at most 80 characters; the
// default when nothing but white space is left.
std::string dialog_filter_label(std::string_view description, std::string_view default_label);

}  // namespace stowra::files
