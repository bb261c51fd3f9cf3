// json.h: the project's JSON value type, its compact writer and the strict
// reader every request body, frame header and parsed service reply goes through.
//
// Usage:
//   auto doc = read_strict_json(text);           // repeated members, depth > 128 refused
//   if (!doc) return ...doc.error().message...;  // the message never quotes the input
//   Json rec;  rec["a"] = 1;  rec["b"] = "x";    // members keep insertion order
//   auto text = write_compact(rec);              // {"a":1,"b":"x"}, or SerializeError
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace stowra {

// ordered_json keeps members in insertion order, so a writer that inserts in
// the fixed order of its record produces exactly that order.
using Json = nlohmann::ordered_json;

inline constexpr std::size_t kMaxJsonDepth = 128;

struct JsonReadError {
  // Says what is wrong and where (byte offset or member name), never the text
  // that was read: request bodies can hold passwords and keys.
  std::string message;
};

// Parses one JSON value (white space around it allowed, nothing else). Refuses
// an object member given twice, nesting deeper than kMaxJsonDepth, invalid
// UTF-8 and anything after the value.
Result<Json, JsonReadError> read_strict_json(std::string_view text);

struct SerializeError {
  std::string message;
};

// Compact JSON: no white space, strings escaped with the short forms and
// \u00xx for other control characters, non-ASCII written as UTF-8. Fails only
// on a string that is not valid UTF-8.
Result<std::string, SerializeError> write_compact(const Json& value);

// A member name as it may appear in a message: names that look like record
// member names are shown, anything else (which could be a pasted secret) is not.
std::string printable_member_name(std::string_view name);

}  // namespace stowra
