// record.cpp: the message pieces of the record decoder.
#include "common/record.h"

namespace stowra::record_detail {

std::string_view type_name(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer: return "an integer";
    case Json::value_t::number_float: return "a fractional number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value";
  }
}

std::string join_path(std::string_view path, std::string_view name) {
  if (path.empty()) return std::string(name);
  return std::string(path) + "." + std::string(name);
}

std::string index_path(std::string_view path, std::size_t index) {
  return std::string(path) + "[" + std::to_string(index) + "]";
}

std::string at(std::string_view path) {
  if (path.empty()) return "";
  return " for field `" + std::string(path) + "`";
}

bool invalid_type(std::string& err, std::string_view path, std::string_view expected, const Json& v) {
  err = "invalid type" + at(path) + ": expected " + std::string(expected) + ", found " +
        std::string(type_name(v));
  return false;
}

}  // namespace stowra::record_detail
