// Tests of the chat body rules, the sent bytes, the cost and request ids.
#include <gtest/gtest.h>

#include <functional>

#include "cloud/chat_rules.h"
#include "cloud/uuid_text.h"

namespace stowra::cloud {
namespace {

constexpr std::size_t kLimit = 4'194'304;

Json valid_body() {
  return Json::parse(R"({
    "model": "openai/gpt-4o-mini",
    "messages": [
      {"role": "system", "content": "s"},
      {"role": "user", "content": [{"type": "text", "text": "hi"}, {"type": "image_url", "image_url": {"url": "data:"}}]}
    ],
    "max_tokens": 2048,
    "provider": {"sort": "price", "allow_fallbacks": false, "require_parameters": true,
                 "max_price": {"prompt": 1.5, "completion": 2, "request": 0}},
    "response_format": {"type": "json_schema",
                        "json_schema": {"name": "vessora_dialogue", "strict": true, "schema": {"type": "object"}}},
    "temperature": 0.2
  })");
}

struct Case {
  const char* name;
  std::function<void(Json&)> change;
  bool accepted;
};

Json parsed(const char* text) { return Json::parse(text); }

const Case kCases[] = {
    {"the valid body", [](Json&) {}, true},
    {"an empty body", [](Json& b) { b = Json::object(); }, false},
    {"a member outside the eight", [](Json& b) { b["tools"] = Json::array(); }, false},
    {"a further sampling parameter", [](Json& b) { b["top_p"] = 0.5; }, false},
    {"model of 160 bytes", [](Json& b) { b["model"] = std::string(160, 'm'); }, true},
    {"model of 161 bytes", [](Json& b) { b["model"] = std::string(161, 'm'); }, false},
    {"empty model", [](Json& b) { b["model"] = ""; }, false},
    {"model with a space", [](Json& b) { b["model"] = "a b"; }, false},
    {"model with an at sign", [](Json& b) { b["model"] = "a@b"; }, false},
    {"model with a non-ASCII letter", [](Json& b) { b["model"] = "mod\xC3\xA9le"; }, false},
    {"model with every allowed sign", [](Json& b) { b["model"] = "Az09-./:_"; }, true},
    {"model missing", [](Json& b) { b.erase("model"); }, false},
    {"64 messages", [](Json& b) { b["messages"] = Json::array(); for (int i = 0; i < 64; ++i) b["messages"].push_back({{"role", "user"}, {"content", "x"}}); }, true},
    {"65 messages", [](Json& b) { b["messages"] = Json::array(); for (int i = 0; i < 65; ++i) b["messages"].push_back({{"role", "user"}, {"content", "x"}}); }, false},
    {"no messages", [](Json& b) { b["messages"] = Json::array(); }, false},
    {"a role outside the three", [](Json& b) { b["messages"][0]["role"] = "tool"; }, false},
    {"a message without content", [](Json& b) { b["messages"][0].erase("content"); }, false},
    {"content null", [](Json& b) { b["messages"][0]["content"] = nullptr; }, false},
    {"content an empty array", [](Json& b) { b["messages"][0]["content"] = Json::array(); }, false},
    {"content an empty text", [](Json& b) { b["messages"][0]["content"] = ""; }, true},
    {"a part of another type", [](Json& b) { b["messages"][1]["content"][0]["type"] = "audio"; }, false},
    {"an image part with anything inside", [](Json& b) { b["messages"][1]["content"][1]["image_url"] = 5; }, true},
    {"other members of a message pass", [](Json& b) { b["messages"][0]["name"] = "n"; }, true},
    {"max_tokens 4000", [](Json& b) { b["max_tokens"] = 4000; }, true},
    {"max_tokens 4001", [](Json& b) { b["max_tokens"] = 4001; }, false},
    {"max_tokens 0", [](Json& b) { b["max_tokens"] = 0; }, false},
    {"max_tokens negative", [](Json& b) { b["max_tokens"] = -5; }, false},
    {"max_tokens with a fraction", [](Json& b) { b["max_tokens"] = parsed("100.0"); }, false},
    {"max_tokens with an exponent", [](Json& b) { b["max_tokens"] = parsed("1e2"); }, false},
    {"max_tokens as text", [](Json& b) { b["max_tokens"] = "100"; }, false},
    {"stream true", [](Json& b) { b["stream"] = true; }, false},
    {"stream false", [](Json& b) { b["stream"] = false; }, true},
    {"stream as text", [](Json& b) { b["stream"] = "false"; }, false},
    {"provider with a fifth member", [](Json& b) { b["provider"]["order"] = Json::array(); }, false},
    {"provider without max_price", [](Json& b) { b["provider"].erase("max_price"); }, false},
    {"sort other than price", [](Json& b) { b["provider"]["sort"] = "throughput"; }, false},
    {"fallbacks allowed", [](Json& b) { b["provider"]["allow_fallbacks"] = true; }, false},
    {"parameters not required", [](Json& b) { b["provider"]["require_parameters"] = false; }, false},
    {"request price 0.0", [](Json& b) { b["provider"]["max_price"]["request"] = 0.0; }, true},
    {"request price 0.0001", [](Json& b) { b["provider"]["max_price"]["request"] = 0.0001; }, false},
    {"prompt price negative zero", [](Json& b) { b["provider"]["max_price"]["prompt"] = parsed("-0.0"); }, true},
    {"prompt price negative", [](Json& b) { b["provider"]["max_price"]["prompt"] = -0.5; }, false},
    {"completion price as text", [](Json& b) { b["provider"]["max_price"]["completion"] = "1"; }, false},
    {"max_price with a fourth member", [](Json& b) { b["provider"]["max_price"]["image"] = 0; }, false},
    {"format of another type", [](Json& b) { b["response_format"]["type"] = "json_object"; }, false},
    {"format not strict", [](Json& b) { b["response_format"]["json_schema"]["strict"] = false; }, false},
    {"schema as text", [](Json& b) { b["response_format"]["json_schema"]["schema"] = "{}"; }, false},
    {"format missing", [](Json& b) { b.erase("response_format"); }, false},
    {"temperature 2", [](Json& b) { b["temperature"] = 2; }, true},
    {"temperature 2.01", [](Json& b) { b["temperature"] = 2.01; }, false},
    {"temperature 2.0000001", [](Json& b) { b["temperature"] = 2.0000001; }, false},
    {"temperature -0.1", [](Json& b) { b["temperature"] = -0.1; }, false},
    {"temperature absent", [](Json& b) { b.erase("temperature"); }, true},
    {"reasoning disabled", [](Json& b) { b["reasoning"] = {{"enabled", false}}; }, true},
    {"reasoning enabled", [](Json& b) { b["reasoning"] = {{"enabled", true}}; }, false},
    {"reasoning with a second member", [](Json& b) { b["reasoning"] = {{"enabled", false}, {"effort", "low"}}; }, false},
    {"reasoning without enabled", [](Json& b) { b["reasoning"] = Json::object(); }, false},
    {"a text that is not UTF-8", [](Json& b) { b["messages"][0]["content"] = "\xFF"; }, false},
};

TEST(ChatRules, AcceptOnlyTheFixedShapeAtEveryBoundary) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Json body = valid_body();
    c.change(body);
    auto result = prepare_chat_body(body, kLimit);
    EXPECT_EQ(result.has_value(), c.accepted);
    if (!c.accepted && !result) {
      EXPECT_EQ(result.error(), ChatBodyRefusal::invalid_request);
    }
  }
}

TEST(ChatRules, SentBodyIsCompactSortedAndNeverStreams) {
  auto result = prepare_chat_body(valid_body(), kLimit);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result,
            R"({"max_tokens":2048,"messages":[{"content":"s","role":"system"},{"content":[{"text":"hi","type":"text"},)"
            R"({"image_url":{"url":"data:"},"type":"image_url"}],"role":"user"}],"model":"openai/gpt-4o-mini",)"
            R"("provider":{"allow_fallbacks":false,"max_price":{"completion":2,"prompt":1.5,"request":0},)"
            R"("require_parameters":true,"sort":"price"},"response_format":{"json_schema":{"name":"vessora_dialogue",)"
            R"("schema":{"type":"object"},"strict":true},"type":"json_schema"},"stream":false,"temperature":0.2})");
}

TEST(ChatRules, SizeLimitCountsTheSentTextWithTheLimitItselfAllowed) {
  Json body = valid_body();
  body["messages"][0]["content"] = "";
  const std::size_t base = prepare_chat_body(body, kLimit)->size();
  body["messages"][0]["content"] = std::string(kLimit - base, 'x');
  auto exact = prepare_chat_body(body, kLimit);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->size(), kLimit);
  body["messages"][0]["content"] = std::string(kLimit - base + 1, 'x');
  auto over = prepare_chat_body(body, kLimit);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), ChatBodyRefusal::request_too_large);
}

TEST(ChatRules, CostIsTakenOnlyFromAFiniteNonNegativeUsageCost) {
  struct CostCase {
    const char* body;
    std::optional<double> cost;
  };
  const CostCase kCostCases[] = {
      {R"({"usage":{"cost":0.0012}})", 0.0012},
      {R"({"usage":{"cost":3}})", 3.0},
      {R"({"usage":{"cost":-0.0}})", 0.0},
      {R"({"usage":{"cost":-1}})", std::nullopt},
      {R"({"usage":{"cost":"0.1"}})", std::nullopt},
      {R"({"usage":{}})", std::nullopt},
      {R"({"usage":5})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([1])", std::nullopt},
  };
  for (const auto& c : kCostCases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(chat_cost(Json::parse(c.body)), c.cost);
  }
}

TEST(RequestIds, OnlyCanonicalUuidTextIsAccepted) {
  struct IdCase {
    const char* text;
    bool ok;
  };
  const IdCase kIds[] = {
      {"123e4567-e89b-42d3-a456-426614174000", true},
      {"123E4567-E89B-42D3-A456-426614174000", true},
      {"123e4567-e89b-12d3-b456-426614174000", true},
      {"123e4567-e89b-82d3-9456-426614174000", true},
      {"123e4567-e89b-02d3-a456-426614174000", false},  // version 0
      {"123e4567-e89b-92d3-a456-426614174000", false},  // version 9
      {"123e4567-e89b-42d3-c456-426614174000", false},  // variant c
      {"123e4567-e89b-42d3-a456-42661417400", false},   // 35 bytes
      {"123e4567e89b-42d3-a456-4266141740000", false},  // dash misplaced
      {"123e4567-e89b-42d3-a456-42661417400g", false},
      {"", false},
  };
  for (const auto& c : kIds) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_canonical_uuid(c.text), c.ok);
  }
}

}  // namespace
}  // namespace stowra::cloud
