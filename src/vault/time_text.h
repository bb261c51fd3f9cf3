// time_text.h: wall-clock stamps of the vault's stored records.
#pragma once

#include <chrono>
#include <string>

namespace stowra::vault {

// RFC 3339 in UTC with "Z": "2026-03-01T09:30:00Z", or with the sub-second
// part when it is not zero, trailing zeros removed ("...:00.25Z"). A time
// whose year lies outside 0 to 9999 gives the empty text.
std::string time_text(std::chrono::system_clock::time_point at);
std::string now_time_text();

}  // namespace stowra::vault
