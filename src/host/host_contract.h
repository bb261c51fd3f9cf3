// host_contract.h: the host contract version this shell implements and the
// identity values bridge_version reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "context/identity.h"

namespace stowra::host {

// The same text that setup requires of the compiled cloud route table.
inline constexpr std::string_view kHostContract = context::kHostContract;

struct BridgeVersion {
  std::string contract;
  std::string app;
  std::string platform;
  std::string arch;
  std::optional<std::string> webview;
};

// The values of this build: the contract it reports, the package version, the
// real platform and architecture, and the loaded WebKitGTK's version.
BridgeVersion this_bridge_version();

// The contract text bridge_version reports: kHostContract. A weak default,
// so that the end-to-end test program that checks the page's refusal of a
// foreign host can link a strong definition of its own; no other program does.
std::string_view reported_host_contract();

// "major.minor.micro" of the WebKitGTK library in use.
std::string webview_version_text();

}  // namespace stowra::host
