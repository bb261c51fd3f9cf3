// asset_server.h: answers the page scheme's requests from the embedded assets.
#pragma once

#include <string>
#include <string_view>

#include "platform/shell.h"

namespace stowra::platform {

struct PageResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::string content_security_policy;  // empty: no policy header
};

// `host` and `path` of the request URL, path still percent-encoded. The policy
// goes with every asset, so documents and worker scripts alike carry it.
PageResponse serve_page_request(const ShellConfig& config, std::string_view host, std::string_view path);

}  // namespace stowra::platform
