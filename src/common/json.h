// json.h: the project's JSON value type, its compact writer and the strict
// reader every request body, frame header and parsed service reply goes through.
//
// Usage:
//   auto doc = read_strict_json(text);           // repeated members, depth > 128 refused
//   if (!doc) return ...doc.error().message...;  // the message never quotes the input
//   Json rec;  rec["a"] = 1;  rec["b"] = "x";    // members keep insertion order
//   auto text = write_compact(rec);              // {"a":1,"b":"x"}, or SerializeError
//
// Which reader serves which input (each one JSON value with white space
// around it and nothing else; none accepts a 0x00 byte):
//   - command records (the `input` body), IPC frame headers, recovery slot
//     headers, cloud and AI service replies, the event service's "listen" and
//     "unlisten" records: read_strict_json here. No byte-order mark.
//   - workspace envelopes (files and recovery): the scanner of common/json_scan.h,
//     which builds nothing; a leading byte-order mark is dropped, as on open.
//   - exported JSON content: the same scanner, no byte-order mark.
//   - cipher plaintext (the decrypted snapshot): security/secret_json.h, on the
//     scanner, into wiping storage; a leading byte-order mark is dropped.
//   - vault records (revocation state, stored AI key): vault/record_reader.h,
//     into wiping storage; no byte-order mark.
//   - the stored session jar: the cloud module's jar reader, into wiping
//     storage; no byte-order mark.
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
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct JsonReadError {
  // Says what is wrong and where (byte offset or member name), never the text
  // that was read: request bodies can hold passwords and keys.
  std::string message;
};

// Parses one JSON value (white space around it allowed, nothing else). Refuses
// an object member given twice, nesting deeper than kMaxJsonDepth, invalid
// UTF-8, a 0x00 byte anywhere, a leading byte-order mark and anything after
// the value.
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
