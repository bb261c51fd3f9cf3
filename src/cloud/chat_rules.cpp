// chat_rules.cpp: the body rules in the order they are tested. Every broken
// rule gives the same refusal, so the order only matters against the size
// check, which comes last.
#include "cloud/chat_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace stowra::cloud {
namespace {

constexpr std::size_t kMaxModelBytes = 160;
constexpr std::size_t kMaxMessages = 64;
constexpr std::uint64_t kMaxTokens = 4000;
constexpr double kMaxTemperature = 2.0;

const Json* member(const Json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

bool has_exactly(const Json& object, std::initializer_list<const char*> names) {
  if (!object.is_object() || object.size() != names.size()) return false;
  return std::all_of(names.begin(), names.end(), [&](const char* n) { return object.contains(n); });
}

bool is_text(const Json* value, std::string_view expected) {
  return value && value->is_string() && value->get_ref<const std::string&>() == expected;
}

bool is_bool(const Json* value, bool expected) { return value && value->is_boolean() && value->get<bool>() == expected; }

// Integers and fractions alike, as double values; JSON text cannot hold an
// infinity, but a huge integer literal can still round to one.
std::optional<double> number(const Json* value) {
  if (!value || !value->is_number()) return std::nullopt;
  const double d = value->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

bool model_ok(const Json* model) {
  if (!model || !model->is_string()) return false;
  const auto& text = model->get_ref<const std::string&>();
  if (text.empty() || text.size() > kMaxModelBytes) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '/' || c == ':' || c == '_';
  });
}

bool message_ok(const Json& message) {
  if (!message.is_object()) return false;
  const Json* role = member(message, "role");
  if (!is_text(role, "system") && !is_text(role, "user") && !is_text(role, "assistant")) return false;
  const Json* content = member(message, "content");
  if (!content) return false;
  if (content->is_string()) return true;
  if (!content->is_array() || content->empty()) return false;
  return std::all_of(content->begin(), content->end(), [](const Json& part) {
    if (!part.is_object()) return false;
    const Json* type = member(part, "type");
    return is_text(type, "text") || is_text(type, "image_url");
  });
}

bool messages_ok(const Json* messages) {
  if (!messages || !messages->is_array() || messages->empty() || messages->size() > kMaxMessages) return false;
  return std::all_of(messages->begin(), messages->end(), message_ok);
}

// Only an integer literal: the parser keeps 100.0 and 1e2 as floating-point
// numbers, and those are refused.
bool max_tokens_ok(const Json* value) {
  if (!value) return false;
  if (value->is_number_unsigned()) {
    const auto n = value->get<std::uint64_t>();
    return n >= 1 && n <= kMaxTokens;
  }
  if (value->is_number_integer()) {
    const auto n = value->get<std::int64_t>();
    return n >= 1 && n <= static_cast<std::int64_t>(kMaxTokens);
  }
  return false;
}

bool price_cap_ok(const Json* value) {
  auto d = number(value);
  return d && *d >= 0.0;  // -0.0 >= 0.0 holds: negative zero counts as zero
}

bool provider_ok(const Json* provider) {
  if (!provider || !has_exactly(*provider, {"sort", "allow_fallbacks", "require_parameters", "max_price"})) return false;
  if (!is_text(member(*provider, "sort"), "price")) return false;
  if (!is_bool(member(*provider, "allow_fallbacks"), false)) return false;
  if (!is_bool(member(*provider, "require_parameters"), true)) return false;
  const Json* max_price = member(*provider, "max_price");
  if (!has_exactly(*max_price, {"prompt", "completion", "request"})) return false;
  if (!price_cap_ok(member(*max_price, "prompt")) || !price_cap_ok(member(*max_price, "completion"))) return false;
  auto request = number(member(*max_price, "request"));
  return request && *request == 0.0;
}

bool response_format_ok(const Json* format) {
  if (!format || !format->is_object()) return false;
  const Json* schema_wrapper = member(*format, "json_schema");
  if (!schema_wrapper || !schema_wrapper->is_object()) return false;
  if (!is_text(member(*format, "type"), "json_schema")) return false;
  if (!is_bool(member(*schema_wrapper, "strict"), true)) return false;
  const Json* schema = member(*schema_wrapper, "schema");
  return schema && schema->is_object();
}

bool temperature_ok(const Json* value) {
  if (!value) return true;
  auto d = number(value);
  return d && *d >= 0.0 && *d <= kMaxTemperature;
}

bool reasoning_ok(const Json* value) {
  if (!value) return true;
  return has_exactly(*value, {"enabled"}) && is_bool(member(*value, "enabled"), false);
}

bool body_ok(const Json& body) {
  if (!body.is_object()) return false;
  constexpr std::array<std::string_view, 8> kAllowed = {"model",      "messages",    "provider",    "response_format",
                                                        "max_tokens", "stream",      "temperature", "reasoning"};
  for (const auto& [name, value] : body.items()) {
    if (std::find(kAllowed.begin(), kAllowed.end(), name) == kAllowed.end()) return false;
  }
  if (!model_ok(member(body, "model"))) return false;
  if (!messages_ok(member(body, "messages"))) return false;
  if (!max_tokens_ok(member(body, "max_tokens"))) return false;
  if (const Json* stream = member(body, "stream"); stream && !is_bool(stream, false)) return false;
  if (!provider_ok(member(body, "provider"))) return false;
  if (!response_format_ok(member(body, "response_format"))) return false;
  if (!temperature_ok(member(body, "temperature"))) return false;
  return reasoning_ok(member(body, "reasoning"));
}

}  // namespace

Result<std::string, ChatBodyRefusal> prepare_chat_body(const Json& body, std::size_t max_bytes) {
  if (!body_ok(body)) return fail(ChatBodyRefusal::invalid_request);
  // The sorted value type keeps object members in std::map order, which is
  // ascending byte order of the names; this conversion is the one copy made.
  nlohmann::json copy(body);
  // The service must never stream: the reply is read as one JSON text.
  copy["stream"] = false;
  std::string text;
  try {
    text = copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return fail(ChatBodyRefusal::invalid_request);  // a text that is not UTF-8
  }
  if (text.size() > max_bytes) return fail(ChatBodyRefusal::request_too_large);
  return text;
}

std::optional<double> chat_cost(const Json& response_body) {
  if (!response_body.is_object()) return std::nullopt;
  const Json* usage = member(response_body, "usage");
  if (!usage || !usage->is_object()) return std::nullopt;
  auto cost = number(member(*usage, "cost"));
  if (!cost || *cost < 0.0) return std::nullopt;
  return cost;
}

}  // namespace stowra::cloud
