// identity.h: the fixed names, versions and origins of this build of Stowra.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace stowra::context {

inline constexpr std::string_view kProductName = "Stowra";
inline constexpr std::string_view kVersion = "0.22.0";
// Also the GApplication id, the Secret Service `service` attribute and the
// name of the application data directory.
inline constexpr std::string_view kBundleId = "com.stowra.cargo.desktop";
inline constexpr std::string_view kPackageName = "stowra-desktop";
inline constexpr std::string_view kPackageDescription =
    "Desktop shell of the Stowra cargo load planner: local planner assets, files, recovery and updates";
// The contract the page checks and the compiled cloud route table must carry.
inline constexpr std::string_view kHostContract = "1.6.0";

inline constexpr std::string_view kPlatformWord = "linux";
#if defined(__x86_64__)
inline constexpr std::string_view kArchWord = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view kArchWord = "arm64";
#else
#error "Stowra is built for x86_64 and arm64 only"
#endif

// The product's web origin: cloud service API, manuals and share links.
inline constexpr std::string_view kWebOrigin = "https://stowra.app";
inline constexpr std::string_view kCloudApiPrefix = "/api/cloud";
inline constexpr std::string_view kAiOrigin = "https://openrouter.ai";
inline constexpr std::string_view kAiKeyPrefix = "sk-or-v1-";
inline constexpr std::array<std::string_view, 3> kExternalLinkHosts = {"stowra.app", "www.stowra.app",
                                                                       "openrouter.ai"};

// The page's origin and entry address inside the web view.
inline constexpr std::string_view kPageScheme = "stowra";
inline constexpr std::string_view kPageHost = "localhost";
inline constexpr std::string_view kPageOrigin = "stowra://localhost";
inline constexpr std::string_view kCommandScheme = "ipc";

// "Stowra-Desktop/0.22.0 (linux; x86_64)".
std::string user_agent();

}  // namespace stowra::context
