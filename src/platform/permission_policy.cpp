// permission_policy.cpp: see permission_policy.h.
#include "platform/permission_policy.h"

#include "platform/navigation_policy.h"

namespace stowra::platform {

bool permission_granted(const PermissionAsk& ask, std::string_view page_origin) {
  if (!ask.from_main_view || !shows_page_origin(ask.document_url, page_origin)) return false;
  switch (ask.kind) {
    case PermissionAsk::Kind::pointer_lock:
      return true;
    case PermissionAsk::Kind::user_media:
      return ask.video && !ask.audio && !ask.display;
    case PermissionAsk::Kind::other:
      return false;
  }
  return false;
}

}  // namespace stowra::platform
