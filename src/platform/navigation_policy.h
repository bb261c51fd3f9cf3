// navigation_policy.h: which addresses the web view may navigate to.
#pragma once

#include <string_view>

namespace stowra::platform {

// Only the page's own origin (and blob: or about: documents inside it) may be
// shown; everything else, including other ports and user-info tricks, is refused.
bool navigation_allowed(std::string_view url, std::string_view page_origin);

}  // namespace stowra::platform
