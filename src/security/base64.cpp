// base64.cpp: strict RFC 4648 section 4 codec, table driven: the ciphertext
// text of a protected file is up to 75 MiB.
#include "security/base64.h"

#include <array>

namespace stowra::security {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0x80;  // set for every character outside the alphabet, "=" included

constexpr std::array<std::uint8_t, 256> make_sextets() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kSextets = make_sextets();

std::uint8_t sextet(char c) { return kSextets[static_cast<unsigned char>(c)]; }
}  // namespace

void base64_encode_into(std::span<const std::uint8_t> bytes, char* out) {
  const std::uint8_t* in = bytes.data();
  const std::size_t whole = bytes.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3, out += 4) {
    std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    out[0] = kAlphabet[v >> 18];
    out[1] = kAlphabet[(v >> 12) & 63];
    out[2] = kAlphabet[(v >> 6) & 63];
    out[3] = kAlphabet[v & 63];
  }
  std::size_t rest = bytes.size() - whole;
  if (rest == 0) return;
  std::uint32_t v = std::uint32_t{in[whole]} << 16;
  if (rest == 2) v |= std::uint32_t{in[whole + 1]} << 8;
  out[0] = kAlphabet[v >> 18];
  out[1] = kAlphabet[(v >> 12) & 63];
  out[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
  out[3] = '=';
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out(base64_encoded_size(bytes.size()), '\0');
  base64_encode_into(bytes, out.data());
  return out;
}

std::optional<std::size_t> base64_decoded_size(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  return text.size() / 4 * 3 - padding;
}

bool base64_decode_strict_into(std::string_view text, std::span<std::uint8_t> out) {
  auto size = base64_decoded_size(text);
  if (!size || *size != out.size()) return false;
  if (text.empty()) return true;
  const char* in = text.data();
  std::uint8_t* dst = out.data();
  // Every group but the last holds four alphabet characters and no padding.
  const std::size_t body = text.size() - 4;
  for (std::size_t i = 0; i < body; i += 4, dst += 3) {
    std::uint8_t a = sextet(in[i]), b = sextet(in[i + 1]), c = sextet(in[i + 2]), d = sextet(in[i + 3]);
    if ((a | b | c | d) & kInvalid) return false;
    std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
    dst[0] = static_cast<std::uint8_t>(v >> 16);
    dst[1] = static_cast<std::uint8_t>(v >> 8);
    dst[2] = static_cast<std::uint8_t>(v);
  }
  // The last group: padding only in its last one or two places, and the
  // unused bits before it zero, or the text would not re-encode to itself.
  const char* last = in + body;
  const std::size_t padding = 3 - (out.size() - body / 4 * 3);
  std::uint8_t s[4];
  for (std::size_t k = 0; k < 4; ++k) {
    if (k >= 4 - padding) {
      if (last[k] != '=') return false;
      s[k] = 0;
    } else {
      s[k] = sextet(last[k]);
      if (s[k] & kInvalid) return false;
    }
  }
  if (padding == 1 && (s[2] & 0x03) != 0) return false;
  if (padding == 2 && (s[1] & 0x0f) != 0) return false;
  std::uint32_t v = (std::uint32_t{s[0]} << 18) | (std::uint32_t{s[1]} << 12) | (std::uint32_t{s[2]} << 6) | s[3];
  dst[0] = static_cast<std::uint8_t>(v >> 16);
  if (padding < 2) dst[1] = static_cast<std::uint8_t>(v >> 8);
  if (padding < 1) dst[2] = static_cast<std::uint8_t>(v);
  return true;
}

std::optional<std::vector<std::uint8_t>> base64_decode_strict(std::string_view text) {
  auto size = base64_decoded_size(text);
  if (!size) return std::nullopt;
  std::vector<std::uint8_t> out(*size);
  if (!base64_decode_strict_into(text, out)) return std::nullopt;
  return out;
}

}  // namespace stowra::security
