// export_content.cpp: the four export content checks.
#include "files/export_content.h"

#include <array>
#include <cstddef>

#include <nlohmann/json.hpp>

#include "files/text_utf8.h"

namespace stowra::files {
namespace {

constexpr std::size_t kPdfTrailerWindow = 1024;
constexpr std::size_t kMaxJsonDepth = 128;

// Counts nesting and accepts every value; the parser itself checks the syntax.
class DepthLimit final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return ++depth_ <= kMaxJsonDepth; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override { return ++depth_ <= kMaxJsonDepth; }
  bool end_array() override { return --depth_, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  std::size_t depth_ = 0;
};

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
  // The parser would skip a byte order mark; an exported JSON file must be
  // plain JSON text from its first byte.
  if (bytes.starts_with("\xEF\xBB\xBF")) return false;
  DepthLimit sax;
  try {
    return nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &sax, nlohmann::detail::input_format_t::json, true);
  } catch (const std::exception&) {
    return false;
  }
}

bool looks_like_xlsx(std::string_view bytes) { return bytes.size() > 3 && bytes.starts_with("PK\x03\x04"); }

}  // namespace stowra::files
