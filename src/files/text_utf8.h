// text_utf8.h: the few UTF-8 operations the file names and checks need.
#pragma once

#include <string>
#include <string_view>

namespace stowra::files {

bool is_valid_utf8(std::string_view bytes);
// Each maximal invalid subsequence becomes one U+FFFD, as text decoders do.
std::string utf8_lossy(std::string_view bytes);
// The Unicode scalar values of valid UTF-8 (invalid input is decoded lossily).
std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);
// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t c);
std::string ascii_lower(std::string_view text);

}  // namespace stowra::files
