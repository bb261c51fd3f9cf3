// workspace_paths.h: which launch arguments and handed-over URLs name
// workspace files.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace stowra::opening {

inline constexpr std::size_t kMaxLaunchPaths = 8;

// The path an argument names when it is a workspace file: not empty, not a
// switch ("-…"), no NUL byte, the extension "stowra" (any case). A relative
// argument is joined to `base` as it stands ("." and ".." are kept).
std::optional<std::string> is_workspace_argument(std::string_view argument, const std::filesystem::path& base);

// The workspace paths among `arguments` without the first (the program),
// stopping at the 8th accepted one: later arguments are not looked at.
std::vector<std::string> collect_launch_files(std::span<const std::string> arguments,
                                              const std::filesystem::path& base);

// The local workspace paths named by file URLs, in the order given; other
// URLs (another scheme, a remote host, a broken escape) are skipped.
std::vector<std::string> workspace_paths_from_urls(std::span<const std::string> urls);

}  // namespace stowra::opening
