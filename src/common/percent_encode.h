// percent_encode.h: the one %XX writer of the shell, for URLs it builds (the
// external links it re-serialises, the cloud's form-encoded queries).
#pragma once

#include <string>
#include <string_view>

namespace stowra {

// Appends the byte as "%XX" with uppercase hex digits, as the URL standard writes it.
inline void append_percent_escape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 15]);
}

// Appends `text`, each byte for which `encode(byte)` holds percent-escaped.
template <class Encode>
void append_percent_encoded(std::string& out, std::string_view text, Encode encode) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (encode(c)) {
      append_percent_escape(out, c);
    } else {
      out.push_back(ch);
    }
  }
}

}  // namespace stowra
