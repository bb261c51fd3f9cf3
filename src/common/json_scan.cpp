// json_scan.cpp: texts and numbers of the scanner, and text decoding.
#include "common/json_scan.h"

#include <array>
#include <cstring>


namespace stowra {
namespace json_scan_detail {

namespace {

// Byte classes of the text loop: 0 plain, 1 quote, 2 backslash, 3 control, 4 non-ASCII.
constexpr std::array<std::uint8_t, 256> make_classes() {
  std::array<std::uint8_t, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    if (b < 0x20) classes[b] = 3;
    else if (b == '"') classes[b] = 1;
    else if (b == '\\') classes[b] = 2;
    else if (b >= 0x80) classes[b] = 4;
  }
  return classes;
}
constexpr auto kClasses = make_classes();

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at `at`, or -1.
int read_hex4(std::string_view s, std::size_t at) {
  if (at + 4 > s.size()) return -1;
  int value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    int digit = hex_value(s[at + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t utf8_sequence_length(std::string_view s, std::size_t at) {
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  std::uint8_t b0 = byte(at);
  std::size_t need;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (at + need >= s.size()) return 0;
  for (std::size_t k = 1; k <= need; ++k) {
    std::uint8_t b = byte(at + k);
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
  }
  return need + 1;
}

bool scan_text(std::string_view s, std::size_t& pos, JsonText& out) {
  const std::size_t start = pos;
  bool escaped = false;
  const auto* data = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t size = s.size();
  std::size_t i = pos;
  for (;;) {
    while (i < size && kClasses[data[i]] == 0) ++i;
    if (i >= size) return false;
    switch (kClasses[data[i]]) {
      case 1:
        out = JsonText{s.substr(start, i - start), escaped};
        pos = i + 1;
        return true;
      case 2: {
        escaped = true;
        if (i + 1 >= size) return false;
        char e = s[i + 1];
        if (e == 'u') {
          int unit = read_hex4(s, i + 2);
          if (unit < 0) return false;
          i += 6;
          if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // a lone low surrogate
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= size || s[i] != '\\' || s[i + 1] != 'u') return false;
            int low = read_hex4(s, i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            i += 6;
          }
        } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' || e == 't') {
          i += 2;
        } else {
          return false;
        }
        break;
      }
      case 3:
        return false;  // control characters must be escaped
      default: {
        std::size_t length = utf8_sequence_length(s, i);
        if (length == 0) return false;
        i += length;
      }
    }
  }
}

bool scan_number(std::string_view s, std::size_t& pos, JsonNumber& out) {
  const std::size_t start = pos;
  std::size_t i = pos;
  out.negative = false;
  if (i < s.size() && s[i] == '-') {
    out.negative = true;
    ++i;
  }
  if (i >= s.size() || !is_digit(s[i])) return false;
  if (s[i] == '0') {
    ++i;
  } else {
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  out.integer = true;
  if (i < s.size() && s[i] == '.') {
    out.integer = false;
    ++i;
    if (i >= s.size() || !is_digit(s[i])) return false;
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    out.integer = false;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size() || !is_digit(s[i])) return false;
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  out.raw = s.substr(start, i - start);
  pos = i;
  return true;
}

}  // namespace json_scan_detail

std::string decode_json_text(const JsonText& text) {
  std::string out;
  out.reserve(text.raw.size());  // decoding never lengthens a text
  append_decoded_json_text(text, out);
  return out;
}

namespace {

// Byte classes when skipping a container: 0 nothing to look at, 1 quote,
// 2 opening bracket, 3 closing bracket.
constexpr std::array<std::uint8_t, 256> make_skip_classes() {
  std::array<std::uint8_t, 256> classes{};
  classes['"'] = 1;
  classes['{'] = classes['['] = 2;
  classes['}'] = classes[']'] = 3;
  return classes;
}
constexpr auto kSkipClasses = make_skip_classes();

// Just after the closing quote of the text whose opening quote is at `pos`.
// A quote ends the text unless an odd run of backslashes stands before it.
std::size_t skip_text(std::string_view s, std::size_t pos) {
  const char* data = s.data();
  for (std::size_t from = pos + 1;;) {
    const auto* quote = static_cast<const char*>(std::memchr(data + from, '"', s.size() - from));
    std::size_t at = static_cast<std::size_t>(quote - data);
    std::size_t slashes = 0;
    while (data[at - 1 - slashes] == '\\') ++slashes;
    if (slashes % 2 == 0) return at + 1;
    from = at + 1;
  }
}

}  // namespace

std::size_t skip_json_value(std::string_view s, std::size_t pos) {
  const char c = s[pos];
  if (c == '"') return skip_text(s, pos);
  if (c != '{' && c != '[') {
    // A number or a literal runs up to the next delimiter.
    while (pos < s.size() && s[pos] != ',' && s[pos] != '}' && s[pos] != ']' && s[pos] != ' ' && s[pos] != '\n' &&
           s[pos] != '\r' && s[pos] != '\t')
      ++pos;
    return pos;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t depth = 0;
  for (;;) {
    while (kSkipClasses[data[pos]] == 0) ++pos;
    switch (kSkipClasses[data[pos]]) {
      case 1: pos = skip_text(s, pos); break;
      case 2:
        ++depth;
        ++pos;
        break;
      default:
        ++pos;
        if (--depth == 0) return pos;
    }
  }
}

}  // namespace stowra
