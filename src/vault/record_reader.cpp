// record_reader.cpp: a one-pass JSON scanner for flat stored records.
#include "vault/record_reader.h"

#include <limits>

namespace stowra::vault {
namespace {

constexpr int kMaxDepth = 128;

// Length of the well-formed UTF-8 sequence starting at text[pos] and ending
// before `end`, or 0 when there is none (overlong forms, surrogates and
// anything above U+10FFFF are refused).
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos, std::size_t end) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  std::uint32_t cp = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (pos + length > end) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return length;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool at_end() {
    skip_ws();
    return pos_ == text_.size();
  }
  bool peek_is(char c) {
    skip_ws();
    return pos_ < text_.size() && text_[pos_] == c;
  }
  bool consume(char c) {
    if (!peek_is(c)) return false;
    ++pos_;
    return true;
  }

  // Decodes a string into `out`, reserving enough room first so that the
  // decoded bytes are written into one allocation.
  bool read_string(std::string& out) {
    skip_ws();
    if (pos_ >= text_.size() || text_[pos_] != '"') return false;
    std::size_t end = pos_ + 1;
    while (end < text_.size() && text_[end] != '"') end += text_[end] == '\\' ? 2 : 1;
    if (end >= text_.size()) return false;
    out.clear();
    out.reserve(end - pos_);
    ++pos_;
    while (pos_ < end) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!read_escape(out)) return false;
      } else if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        ++pos_;
      } else if (!copy_utf8_sequence(out, end)) {
        return false;
      }
    }
    ++pos_;  // closing quote
    return true;
  }

  bool read_integer(std::int64_t& value) {
    skip_ws();
    const std::size_t start = pos_;
    bool negative = false;
    if (pos_ < text_.size() && text_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) return false;
    if (text_[pos_] == '0' && pos_ + 1 < text_.size() && is_digit(text_[pos_ + 1])) return false;
    std::uint64_t magnitude = 0;
    while (pos_ < text_.size() && is_digit(text_[pos_])) {
      const unsigned digit = static_cast<unsigned>(text_[pos_] - '0');
      if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
      magnitude = magnitude * 10 + digit;
      ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == '.' || text_[pos_] == 'e' || text_[pos_] == 'E')) return false;
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > limit) return false;
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return pos_ > start;
  }

  // Skips any JSON value. Skipped strings are still decoded (and so checked)
  // into a buffer that is wiped, since an unknown member might hold anything.
  bool skip_value(int depth) {
    if (depth > kMaxDepth) return false;
    skip_ws();
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '"') {
      SecretString scratch;
      return read_string(scratch.mutable_value());
    }
    if (c == '{' || c == '[') {
      const bool object = c == '{';
      const char close = object ? '}' : ']';
      ++pos_;
      if (consume(close)) return true;
      do {
        if (object) {
          SecretString name;
          if (!read_string(name.mutable_value()) || !consume(':')) return false;
        }
        if (!skip_value(depth + 1)) return false;
      } while (consume(','));
      return consume(close);
    }
    if (c == '-' || is_digit(c)) return skip_number();
    for (std::string_view literal : {"true", "false", "null"}) {
      if (text_.substr(pos_, literal.size()) == literal) {
        pos_ += literal.size();
        return true;
      }
    }
    return false;
  }

 private:
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  void skip_ws() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  bool skip_number() {
    if (text_[pos_] == '-') ++pos_;
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) return false;
    if (text_[pos_] == '0') {
      ++pos_;
    } else {
      while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (pos_ >= text_.size() || !is_digit(text_[pos_])) return false;
      while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (pos_ >= text_.size() || !is_digit(text_[pos_])) return false;
      while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    }
    return true;
  }

  bool read_hex4(std::uint32_t& unit) {
    if (pos_ + 4 > text_.size()) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      unit <<= 4;
      if (h >= '0' && h <= '9') unit |= static_cast<std::uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') unit |= static_cast<std::uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') unit |= static_cast<std::uint32_t>(h - 'A' + 10);
      else return false;
    }
    return true;
  }

  bool read_escape(std::string& out) {
    ++pos_;  // backslash
    if (pos_ >= text_.size()) return false;
    const char e = text_[pos_++];
    switch (e) {
      case '"': out.push_back('"'); return true;
      case '\\': out.push_back('\\'); return true;
      case '/': out.push_back('/'); return true;
      case 'b': out.push_back('\b'); return true;
      case 'f': out.push_back('\f'); return true;
      case 'n': out.push_back('\n'); return true;
      case 'r': out.push_back('\r'); return true;
      case 't': out.push_back('\t'); return true;
      case 'u': break;
      default: return false;
    }
    std::uint32_t cp = 0;
    if (!read_hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a lone low surrogate
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      std::uint32_t low = 0;
      if (text_.substr(pos_, 2) != "\\u") return false;
      pos_ += 2;
      if (!read_hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    // Six escape bytes always cover the UTF-8 form, so the reserve holds.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return true;
  }

  bool copy_utf8_sequence(std::string& out, std::size_t end) {
    const std::size_t length = utf8_sequence_length(text_, pos_, end);
    if (length == 0) return false;
    out.append(text_.data() + pos_, length);
    pos_ += length;
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

bool read_field(Scanner& in, const FieldSpec& spec, FieldValue& value) {
  switch (spec.type) {
    case FieldType::integer:
      return in.read_integer(value.integer);
    case FieldType::string:
      return in.read_string(value.text.mutable_value());
    case FieldType::string_map: {
      if (!in.consume('{')) return false;
      value.entries.clear();
      if (in.consume('}')) return true;
      do {
        std::string name;
        std::string text;
        if (!in.read_string(name) || !in.consume(':') || !in.read_string(text)) return false;
        value.entries.insert_or_assign(std::move(name), std::move(text));
      } while (in.consume(','));
      return in.consume('}');
    }
  }
  return false;
}

}  // namespace

std::optional<std::vector<FieldValue>> read_stored_record(std::string_view text,
                                                          std::span<const FieldSpec> fields) {
  Scanner in(text);
  std::vector<FieldValue> values(fields.size());
  if (in.consume('[')) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0 && !in.consume(',')) return std::nullopt;
      if (!read_field(in, fields[i], values[i])) return std::nullopt;
    }
    if (!in.consume(']')) return std::nullopt;
  } else if (in.consume('{')) {
    std::vector<bool> seen(fields.size(), false);
    if (!in.consume('}')) {
      do {
        SecretString name;
        if (!in.read_string(name.mutable_value()) || !in.consume(':')) return std::nullopt;
        std::size_t index = fields.size();
        for (std::size_t i = 0; i < fields.size(); ++i)
          if (fields[i].name == name.view()) index = i;
        if (index == fields.size()) {
          if (!in.skip_value(1)) return std::nullopt;
          continue;
        }
        if (seen[index]) return std::nullopt;
        seen[index] = true;
        if (!read_field(in, fields[index], values[index])) return std::nullopt;
      } while (in.consume(','));
      if (!in.consume('}')) return std::nullopt;
    }
    for (bool s : seen)
      if (!s) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!in.at_end()) return std::nullopt;
  return values;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = utf8_sequence_length(text, pos, text.size());
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

}  // namespace stowra::vault
