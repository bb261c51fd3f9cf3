// workspace_paths.cpp: see workspace_paths.h.
#include "opening/workspace_paths.h"

#include <cctype>

#include "files/file_kind.h"
#include "platform/percent_decode.h"

namespace stowra::opening {
namespace {

constexpr std::string_view kWorkspaceExtension = "stowra";

bool has_workspace_extension(std::string_view path) {
  auto extension = files::path_extension(std::filesystem::path(std::string(path)));
  return extension && *extension == kWorkspaceExtension;
}

// "file:///a%20b" and "file://localhost/a%20b" name "/a b"; nothing else is local.
std::optional<std::string> local_path_of(std::string_view url) {
  constexpr std::string_view kScheme = "file://";
  if (url.size() < kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return std::nullopt;
  std::string_view rest = url.substr(kScheme.size());
  auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string_view path = rest.substr(slash);
  if (path.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  return platform::percent_decode(path);
}

}  // namespace

std::optional<std::string> is_workspace_argument(std::string_view argument, const std::filesystem::path& base) {
  if (argument.empty() || argument.front() == '-' || argument.find('\0') != std::string_view::npos)
    return std::nullopt;
  if (!has_workspace_extension(argument)) return std::nullopt;
  if (argument.front() == '/') return std::string(argument);
  if (base.empty()) return std::string(argument);
  return (base / std::string(argument)).string();
}

std::vector<std::string> collect_launch_files(std::span<const std::string> arguments,
                                              const std::filesystem::path& base) {
  std::vector<std::string> paths;
  for (std::size_t i = 1; i < arguments.size() && paths.size() < kMaxLaunchPaths; ++i)
    if (auto path = is_workspace_argument(arguments[i], base)) paths.push_back(std::move(*path));
  return paths;
}

std::vector<std::string> workspace_paths_from_urls(std::span<const std::string> urls) {
  std::vector<std::string> paths;
  for (const auto& url : urls) {
    auto path = local_path_of(url);
    if (path && has_workspace_extension(*path)) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace stowra::opening
