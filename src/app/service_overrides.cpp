// service_overrides.cpp: parse_service_overrides.
#include "app/service_overrides.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace stowra::app {
namespace {

constexpr std::string_view kCloudOption = "--test-cloud-origin=";
constexpr std::string_view kAiOption = "--test-ai-origin=";
constexpr std::string_view kCaOption = "--test-ca-file=";

bool is_port(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

bool is_loopback_origin(std::string_view origin) {
  constexpr std::string_view kScheme = "https://";
  if (!origin.starts_with(kScheme)) return false;
  std::string_view rest = origin.substr(kScheme.size());
  for (std::string_view host : std::array<std::string_view, 3>{"127.0.0.1", "[::1]", "localhost"}) {
    if (!rest.starts_with(host)) continue;
    std::string_view after = rest.substr(host.size());
    if (after.empty()) return true;
    return after.front() == ':' && is_port(after.substr(1));
  }
  return false;
}

}  // namespace

Result<ServiceOverrides, std::string> parse_service_overrides(const std::vector<std::string>& arguments) {
  const bool automation = std::find(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(),
                                    std::string("--automation")) != arguments.end();
  ServiceOverrides overrides;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    std::optional<std::string>* origin = nullptr;
    std::string_view value;
    if (argument.starts_with(kCloudOption)) {
      origin = &overrides.cloud_origin;
      value = argument.substr(kCloudOption.size());
    } else if (argument.starts_with(kAiOption)) {
      origin = &overrides.ai_origin;
      value = argument.substr(kAiOption.size());
    } else if (argument.starts_with(kCaOption)) {
      value = argument.substr(kCaOption.size());
    } else {
      continue;
    }
    const std::string refused = "refused " + std::string(argument.substr(0, argument.find('=')));
    if (!automation) return fail(refused + ": only with --automation");
    if (origin != nullptr) {
      if (origin->has_value()) return fail(refused + ": given twice");
      if (!is_loopback_origin(value)) return fail(refused + ": not an https loopback origin");
      *origin = std::string(value);
    } else {
      if (overrides.ca_file) return fail(refused + ": given twice");
      if (value.empty()) return fail(refused + ": no file");
      overrides.ca_file = std::filesystem::path(value);
    }
  }
  return overrides;
}

}  // namespace stowra::app
