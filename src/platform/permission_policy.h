// permission_policy.h: which permission requests of the web views the shell
// grants. Every request is answered here; none is left to a prompt.
#pragma once

#include <string_view>

namespace stowra::platform {

// A permission request as the web view reports it.
struct PermissionAsk {
  enum class Kind { pointer_lock, user_media, other };
  Kind kind = Kind::other;
  bool from_main_view = false;    // asked by the web view "main"
  std::string_view document_url;  // what the asking view shows
  // user_media: the devices asked for; sharing the screen is a display device.
  bool audio = false;
  bool video = false;
  bool display = false;
};

// Only the main view showing a document of the page's own origin is granted
// anything: the pointer lock of the first-person view, and the camera alone
// (video without a microphone or the screen) for reading unit labels.
bool permission_granted(const PermissionAsk& ask, std::string_view page_origin);

}  // namespace stowra::platform
