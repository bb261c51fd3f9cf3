// webview_version.cpp: the version of the WebKitGTK library the program runs
// with (the library actually loaded, which may be newer than the headers).
#include <webkit2/webkit2.h>

#include "host/host_contract.h"

namespace stowra::host {

std::string webview_version_text() {
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

}  // namespace stowra::host
