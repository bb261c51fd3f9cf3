// bridge_version.cpp: the identity of this build as the page sees it.
#include "host/host_contract.h"

namespace stowra::host {

__attribute__((weak)) std::string_view reported_host_contract() { return kHostContract; }

BridgeVersion this_bridge_version() {
  return BridgeVersion{
      .contract = std::string(reported_host_contract()),
      .app = std::string(context::kVersion),
      .platform = std::string(context::kPlatformWord),
      .arch = std::string(context::kArchWord),
      .webview = webview_version_text(),
  };
}

}  // namespace stowra::host
