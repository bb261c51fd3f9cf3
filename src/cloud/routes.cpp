// routes.cpp: parsing the compiled route contract once and matching paths.
#include "cloud/routes.h"

#include <cstdio>
#include <cstdlib>

#include "cloud/uuid_text.h"
#include "common/json.h"

namespace stowra::cloud {
namespace {

bool is_version_segment(std::string_view segment) {
  if (segment.empty() || segment.size() > 16 || segment.front() == '0') return false;
  for (char c : segment)
    if (c < '0' || c > '9') return false;
  return true;
}

bool segment_matches(std::string_view pattern, std::string_view segment) {
  if (pattern == ":version") return is_version_segment(segment);
  if (pattern == ":uuid") return is_canonical_uuid(segment);
  return pattern == segment;
}

}  // namespace

Result<RouteContract, std::string> parse_route_contract(std::string_view text) {
  auto doc = read_strict_json(text);
  if (!doc) return fail(doc.error().message);
  if (!doc->is_object()) return fail(std::string("invalid type: expected the route contract object"));
  auto contract = decode_record<RouteContract>(*doc);
  if (!contract) return fail(contract.error().message);
  for (std::size_t i = 0; i < doc->at("routes").size(); ++i) {
    if (!doc->at("routes")[i].is_object())
      return fail("invalid type at `routes[" + std::to_string(i) + "]`: expected a route rule object");
  }
  return std::move(*contract);
}

RouteContract parse_route_contract_or_stop(std::string_view text) {
  auto parsed = parse_route_contract(text);
  if (!parsed) {
    std::fprintf(stderr, "stowra: desktop-cloud-routes.json is valid: %s\n", parsed.error().c_str());
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*parsed);
}

const RouteContract& load_route_table() {
  // A function-local static: its initialisation runs once, and every other
  // caller waits for it and then sees the finished table.
  static const RouteContract table = parse_route_contract_or_stop(compiled_route_document());
  return table;
}

const std::string& route_table_contract() { return load_route_table().contract; }

std::vector<std::string_view> split_path_segments(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      segments.push_back(path.substr(start));
      return segments;
    }
    segments.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

const RouteRule* match_route(const RouteContract& table, std::string_view method,
                             std::span<const std::string_view> segments) {
  for (const auto& rule : table.routes) {
    if (rule.method != method) continue;
    const auto pattern = split_path_segments(rule.pattern);
    if (pattern.size() != segments.size()) continue;
    bool all = true;
    for (std::size_t i = 0; i < pattern.size() && all; ++i) all = segment_matches(pattern[i], segments[i]);
    if (all) return &rule;
  }
  return nullptr;
}

const RouteRule* match_route(std::string_view method, std::span<const std::string_view> segments) {
  return match_route(load_route_table(), method, segments);
}

}  // namespace stowra::cloud
