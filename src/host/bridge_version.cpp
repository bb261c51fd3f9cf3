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

// A test program built to check the page's refusal of a foreign host reports
// another contract; every other build reports the one it implements.
#ifdef STOWRA_REPORTED_HOST_CONTRACT
constexpr std::string_view kReportedContract = STOWRA_REPORTED_HOST_CONTRACT;
#else
constexpr std::string_view kReportedContract = kHostContract;
#endif

}  // namespace

BridgeVersion this_bridge_version() {
  return BridgeVersion{
      .contract = std::string(kReportedContract),
      .app = STOWRA_APP_VERSION,
      .platform = "linux",
      .arch = std::string(kArch),
      .webview = webview_version_text(),
  };
}

}  // namespace stowra::host
