// cookie_jar.h: the cloud session's cookies and the stored form of a
// remembered session, the credential-store item "cloud.session-jar". Cookie
// names and values are secrets: every copy wipes itself when released.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/secret_wipe.h"

namespace stowra::cloud {

inline constexpr std::string_view kJarItemName = "cloud.session-jar";

struct Cookie {
  SecretString name;
  SecretString value;
  std::optional<std::int64_t> expires_at;  // Unix seconds; none: lives until replaced or removed
};

// Cookies in the order they were last set: a replaced cookie moves to the end.
struct Jar {
  std::vector<Cookie> cookies;
};

struct JarRecord {
  std::uint8_t version = 1;
  std::optional<std::string> user_id;
  Jar jar;
  std::string saved_at;  // read, never used
};

// Removes (and wipes) every cookie named exactly `name`; the others keep their order.
void remove_cookie(Jar& jar, std::string_view name);
void push_cookie(Jar& jar, Cookie cookie);
void clear_jar(Jar& jar);
// Removes every cookie whose expiry is at or before `now`.
void drop_expired_cookies(Jar& jar, std::chrono::system_clock::time_point now);
// The earliest expiry among the cookies that carry one.
std::optional<std::int64_t> earliest_expiry(const Jar& jar);

// RFC 3339 in UTC with whole seconds and "Z"; nullopt for a time whose year
// has no four-digit form.
std::optional<std::string> expiry_text(std::int64_t unix_seconds);

// Whole Unix seconds of a wall-clock time (floor; no leap seconds).
std::int64_t unix_seconds(std::chrono::system_clock::time_point at);

// The stored bytes as a record: one JSON value, an object (members in any
// order, unknown ones skipped, none given twice) or the array form of each of
// its three records. nullopt for anything else; the version is not judged here.
std::optional<JarRecord> read_jar_record(std::string_view text);

// The compact stored form, members in the order version, user_id, saved_at,
// jar, in a buffer that wipes itself. nullopt when `now` lies outside the
// years 0000 to 9999.
std::optional<SecretString> serialise_jar_record(const std::optional<std::string>& user_id, const Jar& jar,
                                                 std::chrono::system_clock::time_point now);

}  // namespace stowra::cloud
