// base64.h: the standard base64 alphabet with "=" padding, decoded strictly.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stowra::security {

std::string base64_encode(std::span<const std::uint8_t> bytes);

// Refuses lengths that are not a multiple of 4, characters outside the
// alphabet, padding anywhere but the end, and texts that do not re-encode to
// themselves (non-zero unused bits), so one byte string has one text.
std::optional<std::vector<std::uint8_t>> base64_decode_strict(std::string_view text);

}  // namespace stowra::security
