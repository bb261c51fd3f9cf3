// common_json_scan_test.cpp: the validating scanner agrees with a reference
// JSON parser and decodes texts the same way.
#include <memory>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/json_scan.h"

namespace stowra {
namespace {

bool scans(std::string_view input, JsonScanOptions options = {SIZE_MAX, true}) {
  AcceptAnyJson all;
  return scan_json(input, all, options);
}

TEST(ScanJson, AcceptsExactlyValidJson) {
  struct Case {
    std::string input;
    bool valid;
  };
  const Case cases[] = {
      {"{}", true}, {" [ ] ", true}, {"0", true}, {"-0", true}, {"-12.5e+3", true}, {"1E5", true},
      {"01", false}, {"-", false}, {"1.", false}, {".5", false}, {"1e", false}, {"+1", false},
      {R"("a\"\\\/\b\f\n\r\t\u00e9")", true}, {R"("\x")", false}, {R"("\u12")", false},
      {"\"\x01\"", false}, {"\"tab\there\"", false},
      {R"("\ud83d\ude00")", true}, {R"("\ud83d")", false}, {R"("\ude00")", false}, {R"("\ud83d\u0041")", false},
      {"\"\xC3\xA9\"", true}, {"\"\xF0\x9F\x98\x80\"", true}, {"\"\xC3\"", false}, {"\"\xC0\xAF\"", false},
      {"\"\xED\xA0\x80\"", false}, {"\"\xF4\x90\x80\x80\"", false}, {"\"\xFF\"", false},
      {"true", true}, {"tru", false}, {"nul", false}, {"null null", false}, {"falsey", false},
      {"[1,]", false}, {"[,1]", false}, {"[1 2]", false}, {R"({"a"})", false}, {R"({"a":})", false},
      {R"({"a":1,})", false}, {R"({,"a":1})", false}, {R"({1:2})", false}, {R"({"a":1}})", false},
      {R"({"a":[{"b":[]}],"c":{"d":null}})", true}, {"[[[]]]", true}, {"[[[]]", false},
      {"", false}, {"   ", false}, {"\f{}", false}, {"{}\f", false}, {"{}\n\r\t ", true},
      {"\xEF\xBB\xBF{}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(scans(c.input), c.valid);
    EXPECT_EQ(nlohmann::json::accept(c.input), c.valid);  // the table itself is right
  }
  EXPECT_FALSE(scans("\xEF\xBB\xBF{}", {SIZE_MAX, false}));
}

TEST(ScanJson, LimitsTheDepthWhenAsked) {
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(scans(nested(128), {128, false}));
  EXPECT_FALSE(scans(nested(129), {128, false}));
  EXPECT_TRUE(scans(nested(200000)));  // no recursion, no limit by default
}

TEST(ScanJson, AgreesWithAReferenceParserOnMutatedInput) {
  const std::string seed =
      R"({"format":"vessora-workspace-file","schemaVersion":1,"list":[1,-2.5e3,true,false,null,"t\u00e9xt\n"],)"
      "\"name\":\"Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC\xF0\x9F\x93\xA6\",\"o\":{\"a\":{},\"b\":[]}}";
  const std::string alphabet = "{}[]:,\"\\u0123456789abcdefABCDEF.-+eE truefalsnl\n\t\x01\x7F\xC3\xA9\xED\xF0\x9F\xFF";
  std::mt19937 random(20240101);
  for (int round = 0; round < 20000; ++round) {
    std::string input = seed;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = random() % (input.size() + 1);
      char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: input.insert(at, 1, c); break;
        case 1: if (at < input.size()) input[at] = c; break;
        default: if (at < input.size()) input.erase(at, 1 + random() % 3);
      }
    }
    ASSERT_EQ(scans(input), nlohmann::json::accept(input)) << "input: " << input;
  }
}

TEST(DecodeJsonText, DecodesEscapes) {
  std::string seen;
  struct Grab : AcceptAnyJson {
    std::string* out;
    bool text(const JsonText& t) {
      *out = decode_json_text(t);
      return true;
    }
  } grab;
  grab.out = &seen;
  const std::pair<const char*, std::string> cases[] = {
      {R"("plain")", "plain"},
      {R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("api\u004bey")", "apiKey"},
      {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\udce6")", "\xF0\x9F\x93\xA6"},
      {R"("\u0000")", std::string(1, '\0')},
  };
  for (const auto& [input, want] : cases) {
    SCOPED_TRACE(input);
    ASSERT_TRUE(scan_json(input, grab));
    EXPECT_EQ(seen, want);
    EXPECT_EQ(seen, nlohmann::json::parse(input).get<std::string>());
  }
}

// Each value is followed by ",x" in an array, so a skip that stops early or
// late lands somewhere else: quotes after runs of backslashes, brackets and
// quotes inside texts, numbers and literals up to each delimiter.
TEST(SkipJsonValue, EndsExactlyAtTheValuesEnd) {
  const char* const kValues[] = {
      R"("")",
      R"("a\"b")",
      R"("a\\")",
      R"("a\\\"]")",
      R"("\\\\")",
      R"("x\u005c\"")",
      R"({"a":"}","b":["]",{"c":"\\"}]})",
      R"([[],{},[{"\"":[1,2]}]])",
      R"({})",
      "-12.5e+3",
      "0",
      "true",
      "null",
  };
  for (const char* value : kValues) {
    SCOPED_TRACE(value);
    const std::string text = std::string("[") + value + R"(,"x"])";
    ASSERT_TRUE(scan_json(text, *std::make_unique<AcceptAnyJson>()));
    EXPECT_EQ(skip_json_value(text, 1), 1 + std::string_view(value).size());
  }
  EXPECT_EQ(skip_json_value("[1 ,2]", 1), 2u);
}

}  // namespace
}  // namespace stowra
