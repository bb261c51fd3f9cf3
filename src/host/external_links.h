// external_links.h: host_open_external, the one way a link leaves the page for
// the user's browser, and the rule a link must pass first.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/command.h"
#include "platform/url_opener.h"

namespace stowra::host {

inline constexpr std::size_t kExternalUrlMaxBytes = 2048;

// The link re-serialised the way a browser's URL parser writes it, when it is
// at most 2,048 bytes, https, without user name or password, and its host is
// exactly one of `allowed_hosts` (lower-case). Hosts are compared whole: no
// sub-domain or suffix match. A host with characters outside ASCII is refused
// rather than mapped, since no allowed host needs that mapping.
std::optional<std::string> checked_external_url(std::string_view text, std::span<const std::string> allowed_hosts);

// Managed state: the system URL opener and the hosts links may go to.
class ExternalLinks {
 public:
  ExternalLinks(platform::UrlOpener& opener, std::vector<std::string> allowed_hosts)
      : opener_(opener), allowed_hosts_(std::move(allowed_hosts)) {}
  platform::UrlOpener& opener() { return opener_; }
  std::span<const std::string> allowed_hosts() const { return allowed_hosts_; }

 private:
  platform::UrlOpener& opener_;
  std::vector<std::string> allowed_hosts_;
};

// Runs on the main thread inside the dispatcher. Only the checked,
// re-serialised URL reaches the opener, never the text as it came.
Reply host_open_external(Context& ctx, const Json& args);

}  // namespace stowra::host
