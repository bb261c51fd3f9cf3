// hex.h: lowercase hexadecimal text of bytes, high nibble first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stowra {

std::string hex_lower(std::span<const std::uint8_t> bytes);
std::string hex_lower(std::string_view bytes);
// Lowercase hex only; uppercase digits and odd lengths are refused.
std::optional<std::vector<std::uint8_t>> parse_hex_lower(std::string_view text);
bool is_hex_lower(std::string_view text, std::size_t length);

}  // namespace stowra
