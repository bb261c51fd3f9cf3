// cookie_jar.cpp: jar operations and the stored record's reader and writer.
// The record is parsed into wiping buffers (SecretJson) and written by hand
// into one reserved buffer, so no stray copy of a cookie is left behind.
#include "cloud/cookie_jar.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "common/json.h"
#include "common/json_escape.h"
#include "security/secret_json.h"
#include "vault/record_reader.h"
#include "vault/time_text.h"

namespace stowra::cloud {
namespace {

using security::SecretJson;
using security::SecretText;

constexpr int kMaxRecordDepth = 128;

struct Refused {};

// One JSON value; a member name given twice in any object, nesting deeper
// than the bound, a 0x00 byte or a leading byte-order mark refuses the whole
// text (nlohmann's lexer would end the input at the first and skip the second).
std::optional<SecretJson> parse_record_text(std::string_view text) {
  if (text.find('\0') != std::string_view::npos || text.starts_with(kByteOrderMark)) return std::nullopt;
  std::vector<std::set<SecretText>> open_objects;
  auto check = [&](int depth, SecretJson::parse_event_t event, SecretJson& parsed) {
    using Event = SecretJson::parse_event_t;
    if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxRecordDepth - 1)
      throw Refused{};
    if (event == Event::object_start) open_objects.emplace_back();
    if (event == Event::object_end && !open_objects.empty()) open_objects.pop_back();
    if (event == Event::key && !open_objects.empty() &&
        !open_objects.back().insert(parsed.get_ref<const SecretText&>()).second)
      throw Refused{};
    return true;
  };
  try {
    return SecretJson::parse(text.begin(), text.end(), check, /*allow_exceptions=*/true);
  } catch (const Refused&) {
    return std::nullopt;
  } catch (const SecretJson::exception&) {
    return std::nullopt;
  }
}

const SecretJson* member(const SecretJson& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::optional<SecretString> text_of(const SecretJson* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  const auto& text = value->get_ref<const SecretText&>();
  return SecretString(std::string(text.data(), text.size()));
}

std::optional<std::int64_t> int64_of(const SecretJson& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// Field order of the array forms: the record's declared order.
struct CookieFields {
  const SecretJson* name;
  const SecretJson* value;
  const SecretJson* expires_at;
};

std::optional<Cookie> read_cookie(const SecretJson& value) {
  CookieFields f{};
  if (value.is_object()) {
    f = {member(value, "name"), member(value, "value"), member(value, "expires_at")};
  } else if (value.is_array() && value.size() == 3) {
    f = {&value[0], &value[1], &value[2]};
  } else {
    return std::nullopt;
  }
  auto name = text_of(f.name);
  auto text = text_of(f.value);
  if (!name || !text) return std::nullopt;
  Cookie cookie{std::move(*name), std::move(*text), std::nullopt};
  if (f.expires_at != nullptr && !f.expires_at->is_null()) {
    cookie.expires_at = int64_of(*f.expires_at);
    if (!cookie.expires_at) return std::nullopt;
  }
  return cookie;
}

std::optional<Jar> read_jar(const SecretJson& value) {
  const SecretJson* cookies = nullptr;
  if (value.is_object()) {
    cookies = member(value, "cookies");
  } else if (value.is_array() && value.size() == 1) {
    cookies = &value[0];
  }
  if (cookies == nullptr || !cookies->is_array()) return std::nullopt;
  Jar jar;
  for (const auto& item : *cookies) {
    auto cookie = read_cookie(item);
    if (!cookie) return std::nullopt;
    jar.cookies.push_back(std::move(*cookie));
  }
  return jar;
}

// Unix seconds as RFC 3339 with whole seconds, for years 0000 to 9999.
std::optional<std::string> seconds_text(std::int64_t unix) {
  using namespace std::chrono;
  // Outside these bounds the year has more than four digits (or is negative).
  constexpr std::int64_t kFirst = -62'167'219'200;  // 0000-01-01T00:00:00Z
  constexpr std::int64_t kLast = 253'402'300'799;   // 9999-12-31T23:59:59Z
  if (unix < kFirst || unix > kLast) return std::nullopt;
  const sys_seconds at{seconds(unix)};
  const auto day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss<seconds> clock{at - day};
  char buf[32];
  const int len = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(date.year()),
                                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                static_cast<long long>(clock.hours().count()),
                                static_cast<long long>(clock.minutes().count()),
                                static_cast<long long>(clock.seconds().count()));
  return std::string(buf, static_cast<std::size_t>(len));
}

}  // namespace

void remove_cookie(Jar& jar, std::string_view name) {
  // Erasing moves later cookies forward; each move wipes its source, and the
  // erased tail is destroyed, which wipes it too.
  std::erase_if(jar.cookies, [&](const Cookie& c) { return c.name.view() == name; });
}

void push_cookie(Jar& jar, Cookie cookie) { jar.cookies.push_back(std::move(cookie)); }

void clear_jar(Jar& jar) { jar.cookies.clear(); }

void drop_expired_cookies(Jar& jar, std::chrono::system_clock::time_point now) {
  const std::int64_t limit = unix_seconds(now);
  std::erase_if(jar.cookies, [&](const Cookie& c) { return c.expires_at && *c.expires_at <= limit; });
}

std::optional<std::int64_t> earliest_expiry(const Jar& jar) {
  std::optional<std::int64_t> earliest;
  for (const auto& c : jar.cookies)
    if (c.expires_at && (!earliest || *c.expires_at < *earliest)) earliest = c.expires_at;
  return earliest;
}

std::optional<std::string> expiry_text(std::int64_t unix) { return seconds_text(unix); }

std::int64_t unix_seconds(std::chrono::system_clock::time_point at) {
  return std::chrono::floor<std::chrono::seconds>(at.time_since_epoch()).count();
}

std::optional<JarRecord> read_jar_record(std::string_view text) {
  auto root = parse_record_text(text);
  if (!root) return std::nullopt;
  const SecretJson* version = nullptr;
  const SecretJson* user_id = nullptr;
  const SecretJson* jar = nullptr;
  const SecretJson* saved_at = nullptr;
  if (root->is_object()) {
    version = member(*root, "version");
    user_id = member(*root, "user_id");
    jar = member(*root, "jar");
    saved_at = member(*root, "saved_at");
  } else if (root->is_array() && root->size() == 4) {
    version = &(*root)[0];
    user_id = &(*root)[1];
    jar = &(*root)[2];
    saved_at = &(*root)[3];
  } else {
    return std::nullopt;
  }
  if (version == nullptr || jar == nullptr || saved_at == nullptr || !saved_at->is_string()) return std::nullopt;
  const auto number = int64_of(*version);
  if (!number || *number < 0 || *number > 255) return std::nullopt;
  JarRecord record;
  record.version = static_cast<std::uint8_t>(*number);
  if (user_id != nullptr && !user_id->is_null()) {
    auto id = text_of(user_id);
    if (!id) return std::nullopt;
    record.user_id = id->view();
  }
  auto cookies = read_jar(*jar);
  if (!cookies) return std::nullopt;
  record.jar = std::move(*cookies);
  const auto& saved = saved_at->get_ref<const SecretText&>();
  record.saved_at.assign(saved.data(), saved.size());
  return record;
}

std::optional<SecretString> serialise_jar_record(const std::optional<std::string>& user_id, const Jar& jar,
                                                 std::chrono::system_clock::time_point now) {
  const std::string saved_at = vault::time_text(now);
  if (saved_at.empty()) return std::nullopt;
  // Room for the worst case (every byte escaped as \u00xx), so the buffer
  // never grows and leaves a released copy of a cookie behind.
  std::size_t room = 128 + saved_at.size() + (user_id ? 6 * user_id->size() : 0);
  for (const auto& c : jar.cookies) room += 64 + 6 * (c.name.view().size() + c.value.view().size());
  SecretString out;
  std::string& text = out.mutable_value();
  text.reserve(room);
  text += R"({"version":1,"user_id":)";
  if (user_id) {
    append_json_string(text, *user_id);
  } else {
    text += "null";
  }
  text += R"(,"saved_at":)";
  append_json_string(text, saved_at);
  text += R"(,"jar":{"cookies":[)";
  for (std::size_t i = 0; i < jar.cookies.size(); ++i) {
    const Cookie& c = jar.cookies[i];
    if (i > 0) text += ',';
    text += R"({"name":)";
    append_json_string(text, c.name.view());
    text += R"(,"value":)";
    append_json_string(text, c.value.view());
    text += R"(,"expires_at":)";
    text += c.expires_at ? std::to_string(*c.expires_at) : std::string("null");
    text += '}';
  }
  text += "]}}";
  return out;
}

}  // namespace stowra::cloud
