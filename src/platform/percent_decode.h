// percent_decode.h: decoding of %XX escapes in URL paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stowra::platform {

// nullopt for a broken escape or an escaped NUL byte.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace stowra::platform
