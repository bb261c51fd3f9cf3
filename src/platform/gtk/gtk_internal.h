// gtk_internal.h: what the GTK files of the platform share among themselves.
// Included only by src/platform/gtk/*.cpp; never by a module header.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace stowra::platform::gtk {

// Runs `task` on the main thread: at once when called there, otherwise from
// the main loop.
void run_on_main(std::function<void()> task);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Finishes a scheme request with a full response. `Content-Type` is written
// into the HTTP headers too: set only on the response object it is not seen
// by the page's fetch once other headers are present.
void finish_scheme_request(WebKitURISchemeRequest* request, int status, const std::string& content_type,
                           std::string body, const HeaderList& headers);

}  // namespace stowra::platform::gtk
