// export_content.cpp: the four export content checks.
#include "files/export_content.h"

#include <array>
#include <cstddef>

#include "common/json_scan.h"
#include "common/text_utf8.h"

namespace stowra::files {
namespace {

constexpr std::size_t kPdfTrailerWindow = 1024;
constexpr std::size_t kMaxJsonDepth = 128;

const std::array<ExportType, 4> kExportTypes = {{
    {"application/pdf", false, "PDF", "pdf", looks_like_pdf},
    {"text/csv", true, "CSV", "csv", is_csv_text},
    {"application/json", true, "JSON", "json", is_single_json_value},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", false, "Excel", "xlsx", looks_like_xlsx},
}};

}  // namespace

const ExportType* export_type_of(std::string_view media_type) {
  for (const auto& type : kExportTypes)
    if (type.media_type == media_type) return &type;
  return nullptr;
}

bool looks_like_pdf(std::string_view bytes) {
  if (bytes.size() <= 4 || !bytes.starts_with("%PDF-")) return false;
  std::string_view tail = bytes.substr(bytes.size() - std::min(bytes.size(), kPdfTrailerWindow));
  return tail.find("%%EOF") != std::string_view::npos;
}

bool is_csv_text(std::string_view bytes) {
  return bytes.find('\0') == std::string_view::npos && is_valid_utf8(bytes);
}

bool is_single_json_value(std::string_view bytes) {
  // An exported JSON file must be plain JSON text from its first byte: no
  // byte order mark.
  AcceptAnyJson any;
  return scan_json(bytes, any, JsonScanOptions{kMaxJsonDepth, false});
}

bool looks_like_xlsx(std::string_view bytes) { return bytes.size() > 3 && bytes.starts_with("PK\x03\x04"); }

}  // namespace stowra::files
