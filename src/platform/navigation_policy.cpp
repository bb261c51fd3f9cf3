// navigation_policy.cpp: the navigation allow rule of the web view.
#include "platform/navigation_policy.h"

#include <string>

#include "context/identity.h"

namespace stowra::platform {
namespace {

bool within_origin(std::string_view url, std::string_view origin) {
  if (!url.starts_with(origin)) return false;
  auto rest = url.substr(origin.size());
  return rest.empty() || rest.front() == '/';
}

}  // namespace

bool navigation_allowed(std::string_view url, std::string_view page_origin) {
  if (url == "about:blank" || url == "about:srcdoc") return true;
  if (url.starts_with("blob:")) return within_origin(url.substr(5), page_origin);
  return within_origin(url, page_origin);
}

bool shows_page_origin(std::string_view url, std::string_view page_origin) { return within_origin(url, page_origin); }

std::string restarted_page_url(std::string_view page_url) {
  std::string url(page_url.substr(0, page_url.find_first_of("?#")));
  url += context::kViewRestartedQuery;
  return url;
}

}  // namespace stowra::platform
