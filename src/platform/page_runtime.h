// page_runtime.h: the script the shell injects at document start (page_runtime.js).
#pragma once

#include <string_view>

namespace stowra::platform {

std::string_view page_runtime_script();

}  // namespace stowra::platform
