// paths.h: the platform's path service.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace stowra::platform {

// The web view's own storage (local storage, caches) inside the data directory.
inline constexpr std::string_view kWebViewDataDir = "webview";

class PathService {
 public:
  virtual ~PathService() = default;
  // The application data directory (the bundle identifier's folder in the
  // user's data directory); nullopt when it cannot be resolved.
  virtual std::optional<std::filesystem::path> app_data_dir() const = 0;
};

}  // namespace stowra::platform
