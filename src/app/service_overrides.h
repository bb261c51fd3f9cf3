// service_overrides.h: loopback stand-ins for the build's service origins,
// for end-to-end runs against fake services. Compiled only into the
// automation build; a release build has no way to point its brokers elsewhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace stowra::app {

struct ServiceOverrides {
  std::optional<std::string> cloud_origin;         // replaces the cloud broker's origin
  std::optional<std::string> ai_origin;            // replaces the AI broker's origin
  std::optional<std::filesystem::path> ca_file;    // PEM certificates the broker client also trusts

  bool empty() const { return !cloud_origin && !ai_origin && !ca_file; }
};

// Reads --test-cloud-origin=, --test-ai-origin= and --test-ca-file= from the
// process arguments (program path first). They are refused unless
// --automation is among the arguments too, and each may be given once. An
// origin must be "https://" and a loopback host (127.0.0.1, [::1] or
// localhost) with an optional port and nothing after it. The error names the
// refused argument.
Result<ServiceOverrides, std::string> parse_service_overrides(const std::vector<std::string>& arguments);

}  // namespace stowra::app
