// uuid_text.h: the canonical UUID text, the only form of request ids,
// organisation ids and expected actors that the brokers accept.
#pragma once

#include <string_view>

namespace stowra::cloud {

// 36 bytes, "-" at 8, 13, 18 and 23, a version digit 1-8 at 14, a variant of
// 8, 9, a or b at 19 (either case), hexadecimal digits of either case elsewhere.
bool is_canonical_uuid(std::string_view text);

}  // namespace stowra::cloud
