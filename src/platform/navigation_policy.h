// navigation_policy.h: which addresses the web view may navigate to.
#pragma once

#include <string>
#include <string_view>

namespace stowra::platform {

// Only the page's own origin (and blob: or about: documents inside it) may be
// shown; everything else, including other ports and user-info tricks, is refused.
bool navigation_allowed(std::string_view url, std::string_view page_origin);

// A document of the page's own origin itself: not a blob: or about: document.
bool shows_page_origin(std::string_view url, std::string_view page_origin);

// The page's address after its web process ended: the address with the
// context's "view restarted" query, which the page shows a notice for.
std::string restarted_page_url(std::string_view page_url);

}  // namespace stowra::platform
