// Tests of the small shared helpers: hex text, random identifiers, wiping.
#include <gtest/gtest.h>

#include <array>
#include <regex>

#include "common/entropy.h"
#include "common/hex.h"
#include "common/json.h"
#include "common/json_escape.h"
#include "common/percent_encode.h"
#include "common/secret_wipe.h"

namespace stowra {
namespace {

TEST(Hex, EncodesHighNibbleFirstAndDecodesOnlyLowercase) {
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
  EXPECT_EQ(hex_lower(bytes), "000fa5ff");
  struct Case { const char* text; bool ok; };
  const Case kCases[] = {{"000fa5ff", true}, {"000FA5FF", false}, {"abc", false}, {"zz", false}, {"", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_hex_lower(c.text).has_value(), c.ok);
  }
}

// Hand-written records must read back exactly as the compact writer would
// have written them, so the escaper is held against that writer.
TEST(JsonEscape, WritesStringsAsTheCompactWriterDoes) {
  struct Case { const char* name; std::string text; };
  const Case kCases[] = {
      {"plain", "cargo"},
      {"empty", ""},
      {"quote and backslash", "a\"b\\c"},
      {"short escapes", "\b\t\n\f\r"},
      {"other control characters", std::string("\x01\x1f\x00x", 4)},
      {"DEL stays", "\x7f"},
      {"UTF-8 copied through", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\xae \xf0\x9f\x93\xa6"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string written;
    append_json_string(written, c.text);
    const auto expected = write_compact(Json(c.text));
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(written, expected.value());
    EXPECT_EQ(json_escaped_size(c.text) + 2, written.size());
  }
}

TEST(PercentEncode, EscapesTheChosenBytesInUppercaseHex) {
  std::string out = "q=";
  append_percent_encoded(out, std::string_view("a b/\xc3\xa9\x7f", 7), [](unsigned char c) { return c == ' ' || c >= 0x7f; });
  EXPECT_EQ(out, "q=a%20b/%C3%A9%7F");
}

TEST(Entropy, IdsAndUuidsHaveTheirCanonicalShape) {
  EXPECT_TRUE(is_hex_lower(random_id_hex().value(), 32));
  EXPECT_NE(random_id_hex(), random_id_hex());
  EXPECT_TRUE(std::regex_match(random_uuid().value(), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
}

TEST(Entropy, AFailingSourceGivesNoIdAndTheSystemSourceReturns) {
  {
    ScopedEntropySource failing([](std::span<std::uint8_t>) { return false; });
    std::array<std::uint8_t, 4> bytes{};
    EXPECT_FALSE(fill_random(bytes));
    EXPECT_FALSE(random_id_hex());
    EXPECT_FALSE(random_uuid());
  }
  EXPECT_TRUE(random_id_hex());
}

TEST(SecretWipe, SecretStringEmptiesOnMove) {
  SecretString a(std::string("sk-or-v1-secret"));
  SecretString b(std::move(a));
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.view(), "sk-or-v1-secret");
}

}  // namespace
}  // namespace stowra
