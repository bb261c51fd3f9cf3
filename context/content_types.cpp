// content_types.cpp: the extension table for served assets.
#include "context/content_types.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace stowra::context {
namespace {

struct TypeRow {
  std::string_view extension;
  std::string_view content_type;
};

constexpr TypeRow kTypes[] = {
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
};

std::string lowercase_extension(std::string_view path) {
  auto slash = path.find_last_of('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  auto ext = lowercase_extension(path);
  for (const auto& row : kTypes)
    if (row.extension == ext) return row.content_type;
  return "application/octet-stream";
}

bool is_script_path(std::string_view path) {
  auto ext = lowercase_extension(path);
  return ext == "js" || ext == "mjs";
}

}  // namespace stowra::context
