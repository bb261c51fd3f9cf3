// asset_server.cpp: exact-path serving of the embedded page.
#include "platform/asset_server.h"

#include <optional>

#include "platform/percent_decode.h"

namespace stowra::platform {
namespace {

PageResponse not_found() { return {404, "text/plain", "not found", {}}; }

}  // namespace

PageResponse serve_page_request(const ShellConfig& config, std::string_view host, std::string_view path) {
  if (host != "localhost" || !config.assets) return not_found();
  auto decoded = percent_decode(path);
  if (!decoded) return not_found();
  auto asset = config.assets(*decoded);
  if (!asset) return not_found();
  return {200, std::move(asset->content_type), std::move(asset->bytes), config.content_security_policy};
}

}  // namespace stowra::platform
