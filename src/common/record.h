// record.h: the one strict decoder of request records and frame headers.
//
// Usage: a record lists its members in declared order; an enumeration lists
// its texts; nested records, lists, maps and optionals decode recursively.
//   enum class Decision { save, discard, cancel };
//   constexpr EnumText<Decision> kDecisionTexts[] = {
//       {"save", Decision::save}, {"discard", Decision::discard}, {"cancel", Decision::cancel}};
//   constexpr std::span<const EnumText<Decision>> enum_texts(Decision) { return kDecisionTexts; }
//
//   struct CloseResponse {
//     std::string request_id;
//     Decision decision;
//     static constexpr auto fields() {
//       return std::tuple{field("requestId", &CloseResponse::request_id),
//                         field("decision", &CloseResponse::decision)};
//     }
//   };
//   Result<CloseResponse, DecodeError> r = decode_record<CloseResponse>(json);
//
// A record is accepted as an object with exactly its member names, or as an
// array of exactly its members in declared order. Unknown, repeated (refused
// by the reader), missing and mistyped members are refused; an std::optional
// member may be absent or null. Messages name members and expected types,
// never the values that were sent.
//
// Supported member types: std::string, SecretString (passwords, keys), bool, unsigned and signed integers of
// any width (range-checked; no fractions), double, Json (any value),
// enumerations with enum_texts(), records with fields(), std::optional<T>,
// std::vector<T> and std::map<std::string, T>.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "common/secret_wipe.h"

namespace stowra {

struct DecodeError {
  std::string message;
};

template <class E>
struct EnumText {
  std::string_view text;
  E value;
};

template <class R, class M>
struct Field {
  std::string_view name;
  M R::*member;
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view name, M R::*member) {
  return Field<R, M>{name, member};
}

template <class T>
concept DecodableRecord = requires { T::fields(); };

template <class E>
concept TextEnum = std::is_enum_v<E> && requires(E e) { enum_texts(e); };

namespace record_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};

std::string_view type_name(const Json& v);
std::string join_path(std::string_view path, std::string_view name);
std::string index_path(std::string_view path, std::size_t index);
std::string at(std::string_view path);
bool invalid_type(std::string& err, std::string_view path, std::string_view expected, const Json& v);

template <class T>
bool decode_value(const Json& v, T& out, std::string& err, std::string_view path);

template <class R>
bool decode_record_value(const Json& v, R& out, std::string& err, std::string_view path) {
  constexpr auto fields = R::fields();
  constexpr std::size_t count = std::tuple_size_v<decltype(fields)>;
  std::string where = path.empty() ? std::string("record") : "record at `" + std::string(path) + "`";

  if (v.is_array()) {
    if (v.size() != count) {
      err = "invalid length " + std::to_string(v.size()) + " for " + where + ", expected " +
            std::to_string(count) + " members";
      return false;
    }
    bool ok = true;
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) {
          ((ok = ok && decode_value(v[i], out.*(f.member), err, join_path(path, f.name)), ++i), ...);
        },
        fields);
    return ok;
  }
  if (!v.is_object()) return invalid_type(err, path, "a record (object or array)", v);

  for (auto it = v.begin(); it != v.end(); ++it) {
    bool known = false;
    std::apply([&](const auto&... f) { ((known = known || f.name == it.key()), ...); }, fields);
    if (!known) {
      err = "unknown field " + printable_member_name(it.key()) + " in " + where;
      return false;
    }
  }
  bool ok = true;
  std::apply(
      [&](const auto&... f) {
        auto one = [&](const auto& fld) {
          if (!ok) return;
          using M = std::remove_cvref_t<decltype(out.*(fld.member))>;
          auto found = v.find(std::string(fld.name));
          if (found == v.end()) {
            if constexpr (IsOptional<M>::value) {
              out.*(fld.member) = std::nullopt;
            } else {
              err = "missing field `" + join_path(path, fld.name) + "`";
              ok = false;
            }
            return;
          }
          ok = decode_value(*found, out.*(fld.member), err, join_path(path, fld.name));
        };
        (one(f), ...);
      },
      fields);
  return ok;
}

template <class T>
bool decode_value(const Json& v, T& out, std::string& err, std::string_view path) {
  if constexpr (std::is_same_v<T, Json>) {
    out = v;
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!v.is_string()) return invalid_type(err, path, "a string", v);
    out = v.template get_ref<const std::string&>();
    return true;
  } else if constexpr (std::is_same_v<T, SecretString>) {
    if (!v.is_string()) return invalid_type(err, path, "a string", v);
    out = SecretString(v.template get_ref<const std::string&>());
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!v.is_boolean()) return invalid_type(err, path, "a boolean", v);
    out = v.template get<bool>();
    return true;
  } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
    if (!v.is_number_integer()) return invalid_type(err, path, "an unsigned integer", v);
    if (v.is_number_unsigned()) {
      auto n = v.template get<std::uint64_t>();
      if (n <= std::numeric_limits<T>::max()) {
        out = static_cast<T>(n);
        return true;
      }
    }
    err = "invalid value" + at(path) + ": expected an unsigned " +
          std::to_string(std::numeric_limits<T>::digits) + "-bit integer";
    return false;
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    if (!v.is_number_integer()) return invalid_type(err, path, "an integer", v);
    bool fits = false;
    if (v.is_number_unsigned()) {
      fits = v.template get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    } else {
      auto n = v.template get<std::int64_t>();
      fits = n >= std::numeric_limits<T>::min() && n <= std::numeric_limits<T>::max();
    }
    if (!fits) {
      err = "invalid value" + at(path) + ": expected a signed " +
            std::to_string(std::numeric_limits<T>::digits + 1) + "-bit integer";
      return false;
    }
    out = static_cast<T>(v.template get<std::int64_t>());
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!v.is_number()) return invalid_type(err, path, "a number", v);
    out = v.template get<T>();
    return true;
  } else if constexpr (TextEnum<T>) {
    auto texts = enum_texts(T{});
    std::string expected;
    for (const auto& t : texts) expected += (expected.empty() ? "" : ", ") + std::string(t.text);
    if (!v.is_string()) return invalid_type(err, path, "one of " + expected, v);
    const auto& s = v.template get_ref<const std::string&>();
    for (const auto& t : texts) {
      if (t.text == s) {
        out = t.value;
        return true;
      }
    }
    err = "unknown variant" + at(path) + ", expected one of " + expected;
    return false;
  } else if constexpr (IsOptional<T>::value) {
    if (v.is_null()) {
      out = std::nullopt;
      return true;
    }
    typename T::value_type inner{};
    if (!decode_value(v, inner, err, path)) return false;
    out = std::move(inner);
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!v.is_array()) return invalid_type(err, path, "an array", v);
    T items;
    items.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      typename T::value_type item{};
      if (!decode_value(v[i], item, err, index_path(path, i))) return false;
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
  } else if constexpr (IsStringMap<T>::value) {
    if (!v.is_object()) return invalid_type(err, path, "an object", v);
    T entries;
    for (auto it = v.begin(); it != v.end(); ++it) {
      typename T::mapped_type item{};
      // The entry's key is data here, not a member name; it is not shown.
      if (!decode_value(it.value(), item, err, join_path(path, "(entry)"))) return false;
      entries.emplace(it.key(), std::move(item));
    }
    out = std::move(entries);
    return true;
  } else if constexpr (DecodableRecord<T>) {
    return decode_record_value(v, out, err, path);
  } else {
    static_assert(sizeof(T) == 0, "this member type has no decoder");
  }
}

}  // namespace record_detail

// Decodes any supported type (a record, a list, a map, a text ...).
template <class T>
Result<T, DecodeError> decode_json(const Json& value) {
  T out{};
  std::string err;
  if (!record_detail::decode_value(value, out, err, "")) return fail(DecodeError{std::move(err)});
  return out;
}

template <DecodableRecord T>
Result<T, DecodeError> decode_record(const Json& value) {
  return decode_json<T>(value);
}

}  // namespace stowra
