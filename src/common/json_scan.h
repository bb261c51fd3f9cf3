// json_scan.h: a fast, validating, event-driven JSON scanner for the checks
// that look at whole files (the workspace envelope, exported JSON). It builds
// nothing: texts are handed over as views of the input, undecoded, so a
// 75 MiB file is checked at memory speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_utf8.h"

namespace stowra {

// A text as it stands between its quotes; `escaped` when it holds a
// backslash and must be decoded (decode_json_text) to be compared.
struct JsonText {
  std::string_view raw;
  bool escaped = false;
  // Whether the decoded text is empty: every escape yields a character.
  bool empty() const { return raw.empty(); }
};

// A number's text; `integer` when it has neither fraction nor exponent.
struct JsonNumber {
  std::string_view raw;
  bool integer = false;
  bool negative = false;
};

// The decoded value of a text the scanner accepted.
std::string decode_json_text(const JsonText& text);
// The same, appended to `out` of any string type, so that secrets can be
// decoded straight into wiping storage.
template <class String>
void append_decoded_json_text(const JsonText& text, String& out);

struct JsonScanOptions {
  std::size_t max_depth = SIZE_MAX;  // objects and arrays nested
  bool allow_byte_order_mark = false;
};

// Handler concept (every member returns false to stop the scan):
//   begin_object(), end_object(), begin_array(), end_array(), key(JsonText),
//   text(JsonText), number(JsonNumber), boolean(bool), null().
// Returns true when the input is exactly one valid JSON value (RFC 8259,
// strict UTF-8, no lone surrogates) with only JSON white space around it and
// the handler never stopped.
template <class Handler>
bool scan_json(std::string_view input, Handler& handler, const JsonScanOptions& options = {});

// The end of the value that starts at `pos` in text the scanner accepted
// (JSON white space after it not included).
std::size_t skip_json_value(std::string_view s, std::size_t pos);

// A handler that accepts every value: scanning with it checks only the
// syntax and the depth. Derive from it to look at some events only.
struct AcceptAnyJson {
  bool begin_object() { return true; }
  bool end_object() { return true; }
  bool begin_array() { return true; }
  bool end_array() { return true; }
  bool key(const JsonText&) { return true; }
  bool text(const JsonText&) { return true; }
  bool number(const JsonNumber&) { return true; }
  bool boolean(bool) { return true; }
  bool null() { return true; }
};

namespace json_scan_detail {

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t utf8_sequence_length(std::string_view s, std::size_t at);
// Scans a text from just after its opening quote; `pos` ends after the
// closing quote. False for malformed text.
bool scan_text(std::string_view s, std::size_t& pos, JsonText& out);
bool scan_number(std::string_view s, std::size_t& pos, JsonNumber& out);

inline void skip_white_space(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\n' || s[pos] == '\r' || s[pos] == '\t')) ++pos;
}

inline bool scan_literal(std::string_view s, std::size_t& pos, std::string_view word) {
  if (s.substr(pos, word.size()) != word) return false;
  pos += word.size();
  return true;
}

// The value of four hex digits the scanner accepted.
inline std::uint32_t hex4(std::string_view s, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = s[at + i];
    value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return value;
}

}  // namespace json_scan_detail

template <class String>
void append_decoded_json_text(const JsonText& text, String& out) {
  const std::string_view s = text.raw;
  if (!text.escaped) {
    out.append(s.data(), s.size());
    return;
  }
  for (std::size_t i = 0; i < s.size();) {
    std::size_t slash = s.find('\\', i);
    if (slash == std::string_view::npos) slash = s.size();
    out.append(s.data() + i, slash - i);  // the run up to the next escape
    i = slash;
    if (i >= s.size()) break;
    char e = s[i + 1];
    i += 2;
    switch (e) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        std::uint32_t unit = json_scan_detail::hex4(s, i);
        i += 4;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          std::uint32_t low = json_scan_detail::hex4(s, i + 2);
          i += 6;
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, unit);
        break;
      }
      default: out += e;  // quote, backslash, slash
    }
  }
}

template <class Handler>
bool scan_json(std::string_view s, Handler& handler, const JsonScanOptions& options) {
  using namespace json_scan_detail;
  std::size_t pos = 0;
  if (options.allow_byte_order_mark && s.starts_with("\xEF\xBB\xBF")) pos = 3;
  std::vector<char> stack;  // '{' or '[' per open container
  bool expect_key = false;  // the next token is a member name

  skip_white_space(s, pos);
  for (;;) {
    if (expect_key) {
      if (pos >= s.size() || s[pos] != '"') return false;
      ++pos;
      JsonText key;
      if (!scan_text(s, pos, key) || !handler.key(key)) return false;
      skip_white_space(s, pos);
      if (pos >= s.size() || s[pos] != ':') return false;
      ++pos;
      skip_white_space(s, pos);
      expect_key = false;
    }

    // One value; an object or array that is not empty continues the loop
    // with its first member or element.
    if (pos >= s.size()) return false;
    const char c = s[pos];
    if (c == '{' || c == '[') {
      if (stack.size() >= options.max_depth) return false;
      ++pos;
      if (!(c == '{' ? handler.begin_object() : handler.begin_array())) return false;
      skip_white_space(s, pos);
      const char close = c == '{' ? '}' : ']';
      if (pos >= s.size() || s[pos] != close) {
        stack.push_back(c);
        expect_key = c == '{';
        continue;
      }
      ++pos;
      if (!(c == '{' ? handler.end_object() : handler.end_array())) return false;
    } else if (c == '"') {
      ++pos;
      JsonText text;
      if (!scan_text(s, pos, text) || !handler.text(text)) return false;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      JsonNumber number;
      if (!scan_number(s, pos, number) || !handler.number(number)) return false;
    } else if (c == 't' || c == 'f') {
      if (!scan_literal(s, pos, c == 't' ? "true" : "false") || !handler.boolean(c == 't')) return false;
    } else if (c == 'n') {
      if (!scan_literal(s, pos, "null") || !handler.null()) return false;
    } else {
      return false;
    }

    // After a value: close containers until a comma leads to the next one.
    for (;;) {
      skip_white_space(s, pos);
      if (stack.empty()) return pos == s.size();
      if (pos >= s.size()) return false;
      const char open = stack.back();
      if (s[pos] == ',') {
        ++pos;
        skip_white_space(s, pos);
        expect_key = open == '{';
        break;
      }
      if (s[pos] != (open == '{' ? '}' : ']')) return false;
      ++pos;
      stack.pop_back();
      if (!(open == '{' ? handler.end_object() : handler.end_array())) return false;
    }
  }
}

}  // namespace stowra
