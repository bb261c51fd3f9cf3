// The compiled route contract: its parse, its 26 rules as the contract lists
// them, the path match, and the fatal stop for a broken document.
#include <gtest/gtest.h>

#include "cloud/routes.h"

namespace stowra::cloud {
namespace {

constexpr const char* kUuid = "123e4567-e89b-42d3-a456-426614174000";

struct Expected {
  const char* method;
  const char* pattern;
  std::vector<std::string> query;
  bool organization, authority;
  SessionMode session;
  std::uint64_t body, response;
};

// The contract, row by row, written out independently of the JSON file.
const std::vector<Expected> kContract = {
    {"GET", "/config", {}, false, false, SessionMode::none, 50'000, 262'144},
    {"GET", "/capabilities", {}, false, false, SessionMode::none, 50'000, 262'144},
    {"GET", "/session", {}, false, true, SessionMode::optional, 50'000, 524'288},
    {"POST", "/session", {}, false, true, SessionMode::none, 2'048, 524'288},
    {"DELETE", "/session", {}, false, true, SessionMode::optional, 0, 524'288},
    {"POST", "/register", {}, false, true, SessionMode::none, 2'048, 524'288},
    {"POST", "/password/recover", {}, false, false, SessionMode::none, 2'048, 524'288},
    {"POST", "/email/resend", {}, false, false, SessionMode::none, 2'048, 524'288},
    {"GET", "/mfa", {}, false, false, SessionMode::required, 50'000, 524'288},
    {"POST", "/mfa/enroll", {}, false, true, SessionMode::required, 2'048, 524'288},
    {"POST", "/mfa/verify", {}, false, true, SessionMode::required, 2'048, 524'288},
    {"POST", "/mfa/unenroll", {}, false, true, SessionMode::required, 2'048, 524'288},
    {"GET", "/personal-space", {}, false, false, SessionMode::required, 50'000, 524'288},
    {"POST", "/personal-space", {}, false, false, SessionMode::required, 2'048, 524'288},
    {"GET", "/entitlements", {}, true, false, SessionMode::required, 50'000, 524'288},
    {"GET", "/members", {}, true, false, SessionMode::required, 50'000, 524'288},
    {"GET", "/workspace/status", {}, true, false, SessionMode::required, 50'000, 16'384},
    {"GET", "/workspace", {}, true, false, SessionMode::required, 50'000, 8'388'608},
    {"GET", "/workspace/export", {}, true, false, SessionMode::required, 50'000, 8'388'608},
    {"PUT", "/workspace", {}, true, false, SessionMode::required, 4'195'304, 8'388'608},
    {"GET", "/history", {"before"}, true, false, SessionMode::required, 50'000, 524'288},
    {"GET", "/history/:version", {}, true, false, SessionMode::required, 50'000, 8'388'608},
    {"GET", "/share", {"beforeAt", "beforeId"}, true, false, SessionMode::required, 50'000, 2'097'152},
    {"POST", "/share", {}, true, false, SessionMode::required, 2'097'152, 524'288},
    {"PATCH", "/share/:uuid", {}, true, false, SessionMode::required, 512, 524'288},
    {"DELETE", "/share/:uuid", {}, true, false, SessionMode::required, 512, 524'288},
};

TEST(RouteContract, CompiledTableIsTheContract) {
  const RouteContract& table = load_route_table();
  EXPECT_EQ(route_table_contract(), "1.6.0");
  EXPECT_EQ(&load_route_table(), &table);  // parsed once
  ASSERT_EQ(table.routes.size(), kContract.size());
  for (std::size_t i = 0; i < kContract.size(); ++i) {
    SCOPED_TRACE("rule " + std::to_string(i + 1));
    const auto& r = table.routes[i];
    const auto& e = kContract[i];
    EXPECT_EQ(r.method, e.method);
    EXPECT_EQ(r.pattern, e.pattern);
    EXPECT_EQ(r.query, e.query);
    EXPECT_EQ(r.organization, e.organization);
    EXPECT_EQ(r.cookie_authority, e.authority);
    EXPECT_EQ(r.session, e.session);
    EXPECT_EQ(r.max_body_bytes, e.body);
    EXPECT_EQ(r.max_response_bytes, e.response);
  }
}

TEST(RouteContract, DocumentIsStoredPrettyPrintedWithOneSpaceAndAFinalLineFeed) {
  const std::string_view doc = compiled_route_document();
  EXPECT_TRUE(doc.starts_with("{\n \"contract\": \"1.6.0\",\n \"routes\": [\n  {\n   \"method\": \"GET\",\n"));
  EXPECT_TRUE(doc.ends_with("\n ]\n}\n"));
}

int rule_number(std::string_view method, std::string_view path) {
  const auto segments = split_path_segments(path);
  const RouteRule* rule = match_route(method, segments);
  if (rule == nullptr) return 0;
  return static_cast<int>(rule - load_route_table().routes.data()) + 1;
}

TEST(MatchRoute, FirstMatchingRuleOrNone) {
  struct Case {
    const char* name;
    std::string method, path;
    int rule;  // 0: none
  };
  const std::string uuid = kUuid;
  std::string upper = uuid;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Case kCases[] = {
      {"config", "GET", "/config", 1},
      {"method in lower case", "get", "/config", 0},
      {"history version 1", "GET", "/history/1", 22},
      {"history version of 16 digits", "GET", "/history/1234567890123456", 22},
      {"history version of 17 digits", "GET", "/history/12345678901234567", 0},
      {"history version 0", "GET", "/history/0", 0},
      {"history version 01", "GET", "/history/01", 0},
      {"history by POST", "POST", "/history", 0},
      {"workspace", "GET", "/workspace", 18},
      {"workspace status", "GET", "/workspace/status", 17},
      {"workspace with a trailing slash", "GET", "/workspace/", 0},
      {"share in upper case", "PATCH", "/share/" + upper, 25},
      {"share removal", "DELETE", "/share/" + uuid, 26},
      {"share id of version 0", "PATCH", "/share/123e4567-e89b-02d3-a456-426614174000", 0},
      {"share id of version 9", "PATCH", "/share/123e4567-e89b-92d3-a456-426614174000", 0},
      {"share id of variant c", "PATCH", "/share/123e4567-e89b-42d3-c456-426614174000", 0},
      {"share id one byte short", "PATCH", "/share/" + uuid.substr(1), 0},
      {"session removal", "DELETE", "/session", 5},
      {"a path outside the table", "GET", "/organizations", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rule_number(c.method, c.path), c.rule);
  }
}

TEST(MatchRoute, SplitKeepsEmptySegments) {
  EXPECT_EQ(split_path_segments("/history/7"), (std::vector<std::string_view>{"", "history", "7"}));
  EXPECT_EQ(split_path_segments("/a/"), (std::vector<std::string_view>{"", "a", ""}));
}

const char* kGoodRule =
    R"({"method":"GET","pattern":"/config","query":[],"organization":false,"cookieAuthority":false,"session":"none","maxBodyBytes":1,"maxResponseBytes":2})";

std::string document_with(const std::string& rule) { return R"({"contract":"1.6.0","routes":[)" + rule + "]}"; }

TEST(RouteContract, ParseIsStrict) {
  EXPECT_TRUE(parse_route_contract(document_with(kGoodRule)).has_value());
  std::string extra = kGoodRule;
  extra.insert(extra.size() - 1, R"(,"note":"x")");
  std::string missing = kGoodRule;
  missing.replace(missing.find(R"(,"maxBodyBytes":1)"), 17, "");
  std::string bad_mode = kGoodRule;
  bad_mode.replace(bad_mode.find("\"none\""), 6, "\"sometimes\"");
  std::string negative = kGoodRule;
  negative.replace(negative.find(":1,"), 3, ":-1,");
  const std::pair<const char*, std::string> kBroken[] = {
      {"an extra member in a rule", document_with(extra)},
      {"a missing member", document_with(missing)},
      {"a session mode outside the three", document_with(bad_mode)},
      {"a negative cap", document_with(negative)},
      {"an extra top-level member", R"({"contract":"1.6.0","routes":[],"x":1})"},
      {"text after the document", document_with(kGoodRule) + " x"},
      {"a rule in array form", document_with(R"(["GET","/config",[],false,false,"none",1,2])")},
  };
  for (const auto& [name, text] : kBroken) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(parse_route_contract(text).has_value());
  }
}

TEST(RouteContractDeathTest, ABrokenDocumentStopsTheProgramNamingTheFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string extra = kGoodRule;
  extra.insert(extra.size() - 1, R"(,"note":"x")");
  EXPECT_EXIT(parse_route_contract_or_stop(document_with(extra)), testing::ExitedWithCode(101),
              "desktop-cloud-routes.json is valid: unknown field `note`");
}

}  // namespace
}  // namespace stowra::cloud
