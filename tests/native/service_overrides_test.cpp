// The automation build's loopback service origins: accepted only beside
// --automation, only https loopback origins, each option once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/service_overrides.h"

namespace stowra::app {
namespace {

// Passes whole argument lists to parse_service_overrides and checks either the parsed values or a
// fragment of the error text. args puts a program path in front, as argv has it, so a test lists
// only what matters to it. One test builds its list by hand instead, to put the switch itself in
// that first place. Refused values form a parameter table that runs through a single test body.
std::vector<std::string> args(std::initializer_list<const char*> rest) {
  std::vector<std::string> out{"/usr/bin/stowra"};
  for (const char* a : rest) out.emplace_back(a);
  return out;
}

TEST(ServiceOverrides, AcceptsEveryOptionBesideAutomation) {
  // An IPv6 address needs its brackets, which keep its colons apart from the port. The origins
  // come back exactly as given.
  auto parsed = parse_service_overrides(args({"--automation", "--test-cloud-origin=https://127.0.0.1:8443",
                                              "--test-ai-origin=https://[::1]:9443", "--test-ca-file=/tmp/ca.pem"}));
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed.value().cloud_origin, "https://127.0.0.1:8443");
  EXPECT_EQ(parsed.value().ai_origin, "https://[::1]:9443");
  EXPECT_EQ(parsed.value().ca_file, std::filesystem::path("/tmp/ca.pem"));
}

TEST(ServiceOverrides, NoOptionsLeaveTheBuildsOrigins) {
  // The last list holds a plain file path, which must be passed over, not refused as an unknown
  // option.
  for (const auto& list : {args({}), args({"--automation"}), args({"/home/u/plan.stowra"})}) {
    auto parsed = parse_service_overrides(list);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_TRUE(parsed.value().empty());
  }
}

// The program path is never read as the switch.
TEST(ServiceOverrides, RefusedWithoutAutomation) {
  for (const char* option : {"--test-cloud-origin=https://127.0.0.1:8443", "--test-ai-origin=https://127.0.0.1:8443",
                             "--test-ca-file=/tmp/ca.pem"}) {
    std::vector<std::string> list{"--automation", option};
    auto parsed = parse_service_overrides(list);
    ASSERT_FALSE(parsed) << option;
    // The message has to name the missing switch, so that the user can see what to add.
    EXPECT_NE(parsed.error().find("--automation"), std::string::npos) << parsed.error();
  }
}

struct Refused {
  const char* argument;
  const char* reason;
};

class RefusedOrigin : public testing::TestWithParam<Refused> {};

TEST_P(RefusedOrigin, IsRefused) {
  // The switch is present in every case, so the refusal can only come from the argument under
  // test.
  auto parsed = parse_service_overrides(args({"--automation", GetParam().argument}));
  ASSERT_FALSE(parsed) << GetParam().argument;
  EXPECT_NE(parsed.error().find(GetParam().reason), std::string::npos) << parsed.error();
}

INSTANTIATE_TEST_SUITE_P(
    Origins, RefusedOrigin,
    testing::Values(Refused{"--test-cloud-origin=http://127.0.0.1:8443", "https loopback"},
                    Refused{"--test-cloud-origin=https://stowra.example:443", "https loopback"},
                    Refused{"--test-cloud-origin=https://127.0.0.1.evil.example", "https loopback"},
                    Refused{"--test-cloud-origin=https://localhost@evil.example", "https loopback"},
                    Refused{"--test-cloud-origin=https://127.0.0.1:8443/api", "https loopback"},
                    Refused{"--test-cloud-origin=https://127.0.0.1:", "https loopback"},
                    Refused{"--test-cloud-origin=https://127.0.0.1:70000", "https loopback"},
                    Refused{"--test-cloud-origin=", "https loopback"},
                    Refused{"--test-ai-origin=ftp://127.0.0.1", "https loopback"},
                    Refused{"--test-ai-origin=https://10.0.0.1:8443", "https loopback"},
                    Refused{"--test-ca-file=", "no file"}));

TEST(ServiceOverrides, EachOptionOnce) {
  for (const char* option : {"--test-cloud-origin=https://127.0.0.1:1", "--test-ai-origin=https://localhost:2",
                             "--test-ca-file=/tmp/a.pem"}) {
    // Both copies carry the same value, so repeating an option is refused even when there is no
    // conflict.
    auto parsed = parse_service_overrides(args({"--automation", option, option}));
    ASSERT_FALSE(parsed) << option;
    EXPECT_NE(parsed.error().find("twice"), std::string::npos) << parsed.error();
  }
}

}  // namespace
}  // namespace stowra::app
