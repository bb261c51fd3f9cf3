// json.cpp: the strict SAX reader on nlohmann's parser and the compact writer.
#include "common/json.h"

#include <unordered_set>
#include <vector>

namespace stowra {
namespace {

// Builds the document like nlohmann's own DOM parser, but keeps the member
// names of every open object to refuse a repeated one and counts the depth.
class StrictDomBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit StrictDomBuilder(Json& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(number_integer_t v) { return put(v); }
  bool number_unsigned(number_unsigned_t v) { return put(v); }
  bool number_float(number_float_t v, const string_t&) { return put(v); }
  bool string(string_t& v) { return put(std::move(v)); }
  bool binary(binary_t&) { return refuse("binary values are not JSON"); }

  bool start_object(std::size_t) {
    if (!open(Json::object())) return false;
    names_.emplace_back();
    return true;
  }
  bool key(string_t& name) {
    auto& seen = names_.back();
    if (!seen.insert(name).second)
      return refuse("duplicate field " + printable_member_name(name));
    pending_key_ = std::move(name);
    return true;
  }
  bool end_object() {
    names_.pop_back();
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    // nlohmann's own message quotes the last token read; it must not reach a reply.
    if (message_.empty()) message_ = "invalid JSON at byte " + std::to_string(position);
    return false;
  }

  const std::string& message() const { return message_; }

 private:
  bool refuse(std::string message) {
    message_ = std::move(message);
    return false;
  }

  // Places a value in the open container (or as the root) and returns where.
  template <class V>
  Json* place(V&& v) {
    if (stack_.empty()) {
      root_ = Json(std::forward<V>(v));
      return &root_;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(Json(std::forward<V>(v)));
      return &parent.back();
    }
    auto [it, inserted] = parent.emplace(std::move(pending_key_), Json(std::forward<V>(v)));
    (void)inserted;  // names_ already refused repeats
    return &it.value();
  }

  template <class V>
  bool put(V&& v) {
    place(std::forward<V>(v));
    return true;
  }

  bool open(Json container) {
    if (stack_.size() >= kMaxJsonDepth)
      return refuse("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    stack_.push_back(place(std::move(container)));
    return true;
  }

  Json& root_;
  std::vector<Json*> stack_;
  std::vector<std::unordered_set<std::string>> names_;
  std::string pending_key_;
  std::string message_;
};

}  // namespace

Result<Json, JsonReadError> read_strict_json(std::string_view text) {
  // nlohmann's lexer takes a 0x00 byte for the end of the input and skips a
  // leading byte-order mark; JSON text holds neither, so both are refused here.
  if (std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    return fail(JsonReadError{"invalid JSON at byte " + std::to_string(nul)});
  if (text.starts_with(kByteOrderMark)) return fail(JsonReadError{"invalid JSON at byte 0"});
  Json root;
  StrictDomBuilder builder(root);
  bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) {
    std::string message = builder.message().empty() ? "invalid JSON" : builder.message();
    return fail(JsonReadError{std::move(message)});
  }
  return root;
}

Result<std::string, SerializeError> write_compact(const Json& value) {
  try {
    return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return fail(SerializeError{"a text is not valid UTF-8"});
  }
}

std::string printable_member_name(std::string_view name) {
  constexpr std::size_t kMaxShown = 64;
  bool shown = !name.empty() && name.size() <= kMaxShown;
  for (char c : name) {
    bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word) shown = false;
  }
  if (!shown) return "(name not shown)";
  // Appended piece by piece: GCC 12 at -O3 misreads "`" + std::string as overlapping.
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back('`');
  out.append(name);
  out.push_back('`');
  return out;
}

}  // namespace stowra
