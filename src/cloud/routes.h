// routes.h: the compiled allow-list of cloud routes ("desktop-cloud-routes.json",
// built into the program) and the match of a request's method and path
// against it. Nothing outside the table reaches the cloud service.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/record.h"
#include "common/result.h"

namespace stowra::cloud {

// What a route needs of the session at admission.
enum class SessionMode { none, optional, required };
inline constexpr EnumText<SessionMode> kSessionModeTexts[] = {
    {"none", SessionMode::none}, {"optional", SessionMode::optional}, {"required", SessionMode::required}};
constexpr std::span<const EnumText<SessionMode>> enum_texts(SessionMode) { return kSessionModeTexts; }

struct RouteRule {
  std::string method;                // upper case, compared byte for byte
  std::string pattern;               // "/history/:version"; ":version" and ":uuid" are parameters
  std::vector<std::string> query;    // the query keys this route may carry
  bool organization = false;         // a request must (true) or must not (false) name an organisation
  bool cookie_authority = false;     // responses may set the session cookies
  SessionMode session = SessionMode::none;
  std::uint64_t max_body_bytes = 0;  // 0: no body
  std::uint64_t max_response_bytes = 0;

  static constexpr auto fields() {
    return std::tuple{field("method", &RouteRule::method),
                      field("pattern", &RouteRule::pattern),
                      field("query", &RouteRule::query),
                      field("organization", &RouteRule::organization),
                      field("cookieAuthority", &RouteRule::cookie_authority),
                      field("session", &RouteRule::session),
                      field("maxBodyBytes", &RouteRule::max_body_bytes),
                      field("maxResponseBytes", &RouteRule::max_response_bytes)};
  }
};

struct RouteContract {
  std::string contract;  // the host contract the table was written for
  std::vector<RouteRule> routes;  // first match wins

  static constexpr auto fields() {
    return std::tuple{field("contract", &RouteContract::contract), field("routes", &RouteContract::routes)};
  }
};

// The document as compiled into the program.
std::string_view compiled_route_document();

// Strict parse: every member required, unknown members refused at both
// levels, nothing but white space after the document. The message names the
// member that broke a rule.
Result<RouteContract, std::string> parse_route_contract(std::string_view text);

// The parse of a document that is part of the program: a broken one is a
// programming error and stops the process with "desktop-cloud-routes.json is
// valid" and the decoder's message.
RouteContract parse_route_contract_or_stop(std::string_view text);

// The compiled table, parsed once on first use (concurrent first users wait
// for the one parse) and shared read-only for the life of the process.
const RouteContract& load_route_table();
// The table's `contract` text, which setup compares with the host contract.
const std::string& route_table_contract();

// Cuts at every "/", keeping empty segments: "/history/7" gives "", "history", "7".
std::vector<std::string_view> split_path_segments(std::string_view path);

// The first rule whose method equals `method` byte for byte and whose pattern
// matches the segments, or nullptr. ":version" takes 1 to 16 digits without a
// leading zero, ":uuid" a canonical UUID text; other segments match exactly.
const RouteRule* match_route(const RouteContract& table, std::string_view method,
                             std::span<const std::string_view> segments);
// The same against the compiled table.
const RouteRule* match_route(std::string_view method, std::span<const std::string_view> segments);

}  // namespace stowra::cloud
