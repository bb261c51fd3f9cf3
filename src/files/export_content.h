// export_content.h: the media types the shell exports and the check that the
// bytes are what they claim to be.
#pragma once

#include <optional>
#include <string_view>

namespace stowra::files {

struct ExportType {
  std::string_view media_type;
  bool text_allowed;  // whether the page may send it with kind "text"
  std::string_view filter_label;
  std::string_view extension;
  bool (*content_ok)(std::string_view bytes);
};

// The export type of an exact, case-sensitive media type, or none.
const ExportType* export_type_of(std::string_view media_type);

bool looks_like_pdf(std::string_view bytes);
bool is_csv_text(std::string_view bytes);
// Exactly one JSON value nested at most 128 deep, then only JSON white space.
bool is_single_json_value(std::string_view bytes);
bool looks_like_xlsx(std::string_view bytes);

}  // namespace stowra::files
