// url_opener.h: hands a checked URL to the system's default handler.
#pragma once

#include <string>

#include "common/result.h"

namespace stowra::platform {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // The caller has checked and re-serialised the URL; failure carries the
  // platform's text.
  virtual Result<Unit, std::string> open_url(const std::string& url) = 0;
};

}  // namespace stowra::platform
