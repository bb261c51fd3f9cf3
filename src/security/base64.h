// base64.h: the standard base64 alphabet with "=" padding, decoded strictly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stowra::security {

constexpr std::size_t base64_encoded_size(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

// Writes exactly base64_encoded_size(bytes.size()) characters at `out`.
void base64_encode_into(std::span<const std::uint8_t> bytes, char* out);
std::string base64_encode(std::span<const std::uint8_t> bytes);

// The number of bytes `text` decodes to, judged from its length and padding
// alone; nullopt when the length is not a multiple of 4. Lets a caller bound
// and allocate the output before decoding.
std::optional<std::size_t> base64_decoded_size(std::string_view text);

// Refuses lengths that are not a multiple of 4, characters outside the
// alphabet, padding anywhere but the end, and texts that do not re-encode to
// themselves (non-zero unused bits), so one byte string has one text.
// `out` must hold exactly base64_decoded_size(text) bytes.
bool base64_decode_strict_into(std::string_view text, std::span<std::uint8_t> out);
std::optional<std::vector<std::uint8_t>> base64_decode_strict(std::string_view text);

}  // namespace stowra::security
