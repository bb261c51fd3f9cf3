// json_escape.h: the one way the shell writes a text as a JSON string, as the
// compact writer does: the short escapes, \u00xx for the other control
// characters, everything else (UTF-8 sequences included) copied through. The
// hand-written records (keychain items, envelopes, secret rewrites) use it so
// that they read back byte for byte as the writer would have written them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace stowra {

// The bytes an ASCII byte takes once escaped; a byte of 0x80 or above takes 1.
inline constexpr std::array<std::uint8_t, 128> kJsonEscapedSizes = [] {
  std::array<std::uint8_t, 128> sizes{};
  for (int c = 0; c < 128; ++c) sizes[c] = c < 0x20 ? 6 : 1;
  for (char c : {'\b', '\t', '\n', '\f', '\r', '"', '\\'}) sizes[static_cast<unsigned char>(c)] = 2;
  return sizes;
}();

// The size of `text` escaped, without the quotes.
constexpr std::size_t json_escaped_size(std::string_view text) {
  std::size_t n = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    n += c < 0x80 ? kJsonEscapedSizes[c] : 1;
  }
  return n;
}

// Appends `text` escaped, without the quotes, to `out`: any text-like sink with
// append(const char*, size_t) and += char (std::string, a secret text, a cursor
// over a wiped buffer). Runs of plain bytes go out in one append.
template <class Out>
void append_json_escaped(Out& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char* data = text.data();
  std::size_t run = 0;  // start of the bytes not yet written
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c >= 0x80 || kJsonEscapedSizes[c] == 1) continue;
    out.append(data + run, i - run);
    run = i + 1;
    out += '\\';
    switch (c) {
      case '\b': out += 'b'; break;
      case '\t': out += 't'; break;
      case '\n': out += 'n'; break;
      case '\f': out += 'f'; break;
      case '\r': out += 'r'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      default:
        out += 'u';
        out += '0';
        out += '0';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(data + run, text.size() - run);
}

// Appends `text` as a quoted JSON string.
template <class Out>
void append_json_string(Out& out, std::string_view text) {
  out += '"';
  append_json_escaped(out, text);
  out += '"';
}

}  // namespace stowra
