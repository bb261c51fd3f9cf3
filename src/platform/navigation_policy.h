// navigation_policy.h: which addresses the web view may navigate to.
#pragma once

#include <string>
#include <string_view>

namespace stowra::platform {

// Only the page's own origin (and blob: or about: documents inside it) may be
// shown; everything else, including other ports and user-info tricks, is refused.
bool navigation_allowed(std::string_view url, std::string_view page_origin);

// The query the page is loaded with after its web process ended; the page
// shows that the view was restarted and drops the query from its address.
inline constexpr std::string_view kViewRestartedQuery = "?view=restarted";
std::string restarted_page_url(std::string_view page_url);

}  // namespace stowra::platform
