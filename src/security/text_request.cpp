// text_request.cpp: one validating pass over the body that refuses at least
// what the strict reader refuses, then the strict reader over the body with
// the large value cut out.
#include "security/text_request.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "common/json_scan.h"
#include "common/secret_wipe.h"

namespace stowra::security::text_request_detail {
namespace {

// Refuses a repeated member anywhere, nesting of 128 levels and numbers that
// are not finite doubles: whatever it refuses is left to the strict reader,
// whose refusal is then the answer, so it may refuse more but never less.
struct BodyCheck : AcceptAnyJson {
  std::string_view body;
  std::string_view large;
  // The names of the open objects, one after another, and where each open
  // container's names start: one list for the whole body, not one per object.
  std::vector<std::string> names;
  std::vector<std::size_t> starts;
  std::size_t depth = 0;
  std::string root_key;
  std::optional<std::size_t> input_key_end;
  std::optional<std::size_t> large_key_end;

  std::size_t end_of(const JsonText& t) const { return static_cast<std::size_t>(t.raw.data() - body.data()) + t.raw.size() + 1; }
  bool open() {
    ++depth;
    starts.push_back(names.size());
    return true;
  }
  bool close() {
    --depth;
    names.resize(starts.back());
    starts.pop_back();
    return true;
  }
  bool begin_object() { return open(); }
  bool begin_array() { return open(); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(const JsonText& k) {
    std::string name = k.escaped ? decode_json_text(k) : std::string(k.raw);
    for (std::size_t i = starts.back(); i < names.size(); ++i)
      if (names[i] == name) return false;
    if (depth == 1) {
      root_key = name;
      if (name == "input") input_key_end = end_of(k);
    } else if (depth == 2 && root_key == "input" && name == large) {
      large_key_end = end_of(k);
    }
    names.push_back(std::move(name));
    return true;
  }
  bool number(const JsonNumber& n) {
    const char* first = n.raw.data();
    const char* last = first + n.raw.size();
    if (n.integer) {
      std::int64_t i = 0;
      std::uint64_t u = 0;
      if (n.negative ? std::from_chars(first, last, i).ec == std::errc() : std::from_chars(first, last, u).ec == std::errc())
        return true;
    }
    double v = 0;
    auto r = std::from_chars(first, last, v);
    return r.ec == std::errc() && r.ptr == last && std::isfinite(v);
  }
};

std::size_t after_colon(std::string_view body, std::size_t key_end) {
  json_scan_detail::skip_white_space(body, key_end);
  ++key_end;
  json_scan_detail::skip_white_space(body, key_end);
  return key_end;
}

// Where the large value stands, when the body has one where expected.
std::optional<std::pair<std::size_t, std::size_t>> large_value(std::string_view body, const BodyCheck& check) {
  if (!check.input_key_end) return std::nullopt;
  const std::size_t input = after_colon(body, *check.input_key_end);
  std::size_t at = 0;
  if (body[input] == '{' && check.large_key_end) {
    at = after_colon(body, *check.large_key_end);
  } else if (body[input] == '[') {
    at = input + 1;
    json_scan_detail::skip_white_space(body, at);
    if (body[at] == ']') return std::nullopt;
  } else {
    return std::nullopt;
  }
  return std::pair{at, skip_json_value(body, at)};
}

std::string_view stand_in(std::string_view value) {
  switch (value.front()) {
    case '"': return R"("")";
    case '{': return "{}";
    case '[': return "[]";
    default: return value;
  }
}

}  // namespace

void wipe_strings(Json& value) {
  if (value.is_string()) {
    wipe(value.get_ref<std::string&>());
  } else if (value.is_structured()) {
    for (auto& item : value) wipe_strings(item);
  }
}

Result<Json, Reply> input_document(const Context& ctx, std::string_view large,
                                   std::optional<std::string_view>& large_text) {
  large_text.reset();
  if (ctx.body_is_frame()) return fail(command_detail::invalid_args(ctx, "expected a JSON body"));
  const std::string_view body = ctx.raw_body();
  BodyCheck check;
  check.body = body;
  check.large = large;
  if (scan_json(body, check, JsonScanOptions{.max_depth = kMaxJsonDepth - 1})) {
    if (auto span = large_value(body, check)) {
      const auto [from, to] = *span;
      const std::string_view value = body.substr(from, to - from);
      std::string reduced;
      reduced.reserve(body.size() - value.size() + 2);
      reduced.append(body.substr(0, from));
      reduced.append(stand_in(value));
      reduced.append(body.substr(to));
      auto doc = read_strict_json(reduced);
      wipe(reduced);
      if (doc) {
        large_text = value;
        return std::move(*doc);
      }
    }
  }
  auto doc = read_strict_json(body);
  if (!doc) return fail(command_detail::invalid_args(ctx, doc.error().message));
  return std::move(*doc);
}

}  // namespace stowra::security::text_request_detail
