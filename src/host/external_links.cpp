// external_links.cpp: the link rule, a narrow reading of the URL standard for
// https links, and host_open_external.
#include "host/external_links.h"

#include <algorithm>
#include <tuple>

#include "common/percent_encode.h"

namespace stowra::host {
namespace {

struct OpenExternalRequest {
  std::string url;
  static constexpr auto fields() { return std::tuple{field("url", &OpenExternalRequest::url)}; }
};

bool is_c0_or_space(unsigned char c) { return c <= 0x20; }
bool is_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_slash(char c) { return c == '/' || c == '\\'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The percent-encode sets of the URL standard that an https link uses. Bytes
// above 0x7E (the UTF-8 of non-ASCII characters, and DEL) are in all of them.
enum class EncodeSet { path, query, fragment };

bool needs_encoding(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (c) {
    case ' ':
    case '"':
    case '<':
    case '>':
      return true;
    case '#':
      return set != EncodeSet::fragment;
    case '\'':
      return set == EncodeSet::query;
    case '?':
    case '{':
    case '}':
      return set == EncodeSet::path;
    case '`':
      return set != EncodeSet::query;
    default:
      return false;
  }
}

void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
  append_percent_encoded(out, text, [set](unsigned char c) { return needs_encoding(c, set); });
}

bool equals_lower(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (lower(text[i]) != lower_word[i]) return false;
  return true;
}

bool is_single_dot(std::string_view s) { return s == "." || equals_lower(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || equals_lower(s, ".%2e") || equals_lower(s, "%2e.") || equals_lower(s, "%2e%2e");
}

// `path` starts with a slash (or is empty); dot segments are resolved as the
// standard does, so "/a/../b" is written "/b".
std::string serialise_path(std::string_view path) {
  if (path.empty()) return "/";
  std::vector<std::string> segments;
  std::string_view rest = path.substr(1);
  while (true) {
    auto end = std::find_if(rest.begin(), rest.end(), is_slash);
    std::string_view segment(rest.begin(), end);
    bool last = end == rest.end();
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      std::string encoded;
      append_encoded(encoded, segment, EncodeSet::path);
      segments.push_back(std::move(encoded));
    }
    if (last) break;
    rest = std::string_view(end + 1, rest.end());
  }
  std::string out;
  for (const auto& s : segments) out += "/" + s;
  return out;
}

// The port as the standard writes it: empty for none or the default 443.
std::optional<std::string> serialise_port(std::string_view port) {
  if (port.empty()) return std::string();
  unsigned long value = 0;
  for (char c : port) {
    if (!is_digit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  if (value == 443) return std::string();
  return std::to_string(value);
}

}  // namespace

std::optional<std::string> checked_external_url(std::string_view text, std::span<const std::string> allowed_hosts) {
  if (text.size() > kExternalUrlMaxBytes) return std::nullopt;
  // The parser first drops surrounding controls and spaces, and every tab and
  // line break inside.
  std::size_t from = 0;
  std::size_t to = text.size();
  while (from < to && is_c0_or_space(static_cast<unsigned char>(text[from]))) ++from;
  while (to > from && is_c0_or_space(static_cast<unsigned char>(text[to - 1]))) --to;
  std::string input;
  for (char c : text.substr(from, to - from))
    if (c != '\t' && c != '\n' && c != '\r') input.push_back(c);

  // Scheme. A text without one is a relative link, which has no base here.
  if (input.empty() || !is_alpha(static_cast<unsigned char>(input[0]))) return std::nullopt;
  std::size_t colon = 1;
  while (colon < input.size() && (is_alpha(static_cast<unsigned char>(input[colon])) ||
                                  is_digit(static_cast<unsigned char>(input[colon])) || input[colon] == '+' ||
                                  input[colon] == '-' || input[colon] == '.'))
    ++colon;
  if (colon >= input.size() || input[colon] != ':') return std::nullopt;
  if (!equals_lower(std::string_view(input).substr(0, colon), "https")) return std::nullopt;

  // https is a special scheme: any run of slashes and backslashes introduces the authority.
  std::string_view rest = std::string_view(input).substr(colon + 1);
  while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
  auto authority_end = std::find_if(rest.begin(), rest.end(), [](char c) { return is_slash(c) || c == '?' || c == '#'; });
  std::string_view authority(rest.begin(), authority_end);
  std::string_view tail(authority_end, rest.end());

  std::string_view host_port = authority;
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view userinfo = authority.substr(0, at);
    // Only an empty user name and password pass: "" or ":" before the "@".
    if (!userinfo.empty() && userinfo != ":") return std::nullopt;
    host_port = authority.substr(at + 1);
  }
  if (host_port.empty() || host_port.front() == '[') return std::nullopt;  // no host, or an IPv6 address
  auto port_colon = host_port.find(':');
  std::string_view raw_host = host_port.substr(0, port_colon);
  std::string_view raw_port = port_colon == std::string_view::npos ? std::string_view() : host_port.substr(port_colon + 1);
  auto port = serialise_port(raw_port);
  if (!port || raw_host.empty()) return std::nullopt;

  std::string host = percent_decode(raw_host);
  for (char& c : host) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) return std::nullopt;
    c = lower(c);
    if (!is_alpha(static_cast<unsigned char>(c)) && !is_digit(static_cast<unsigned char>(c)) && c != '.' && c != '-')
      return std::nullopt;
  }
  if (std::find(allowed_hosts.begin(), allowed_hosts.end(), host) == allowed_hosts.end()) return std::nullopt;

  auto query_at = tail.find_first_of("?#");
  std::string_view path = tail.substr(0, query_at);
  std::string out = "https://" + host;
  if (!port->empty()) out += ":" + *port;
  out += serialise_path(path);
  if (query_at != std::string_view::npos) {
    std::string_view after = tail.substr(query_at);
    auto hash = after.find('#');
    if (after.front() == '?') {
      out += '?';
      append_encoded(out, after.substr(1, hash == std::string_view::npos ? std::string_view::npos : hash - 1),
                     EncodeSet::query);
    }
    if (hash != std::string_view::npos) {
      out += '#';
      append_encoded(out, after.substr(hash + 1), EncodeSet::fragment);
    }
  }
  return out;
}

Reply host_open_external(Context& ctx, const Json& args) {
  auto request = decode_input<OpenExternalRequest>(ctx, args);
  if (!request) return request.error();
  auto& links = ctx.state<ExternalLinks>();
  auto url = checked_external_url(request->url, links.allowed_hosts());
  if (!url) return Reply::error({ErrorCode::route_not_allowed});
  if (!links.opener().open_url(*url)) return Reply::error({ErrorCode::internal});
  return Reply::unit();
}

}  // namespace stowra::host
