// bridge_version.cpp: the identity of this build as the page sees it.
#include "host/host_contract.h"

namespace stowra::host {
namespace {

#if defined(__x86_64__)
constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
constexpr std::string_view kArch = "arm64";
#else
#error "unsupported architecture"
#endif

}  // namespace

__attribute__((weak)) std::string_view reported_host_contract() { return kHostContract; }

BridgeVersion this_bridge_version() {
  return BridgeVersion{
      .contract = std::string(reported_host_contract()),
      .app = STOWRA_APP_VERSION,
      .platform = "linux",
      .arch = std::string(kArch),
      .webview = webview_version_text(),
  };
}

}  // namespace stowra::host
