// text_utf8.h: the few UTF-8 operations the file names and checks need.
#pragma once

#include <string>
#include <string_view>

namespace stowra {

bool is_valid_utf8(std::string_view bytes);
// Each maximal invalid subsequence becomes one U+FFFD, as text decoders do.
std::string utf8_lossy(std::string_view bytes);
// The Unicode scalar values of valid UTF-8 (invalid input is decoded lossily).
std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);
// Appends one code point as UTF-8 to any string type (wiping ones included).
template <class String>
void append_utf8(String& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
std::string ascii_lower(std::string_view text);

}  // namespace stowra
