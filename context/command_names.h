// command_names.h: the two event-service names the web-view shell serves
// itself. The permission list grants them beside the command table's names.
#pragma once

#include <string_view>

namespace stowra::context {

inline constexpr std::string_view kEventListen = "plugin:event|listen";
inline constexpr std::string_view kEventUnlisten = "plugin:event|unlisten";

}  // namespace stowra::context
