// envelope_check.cpp: a streaming (SAX) pass over the envelope, so that a
// 75 MiB file is checked without building it in memory.
#include "files/envelope_check.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "files/service.h"

namespace stowra::files {
namespace {

using Json = nlohmann::json;

// Where an object sits, as far as the check cares.
enum class Place : std::uint8_t { envelope, data, personal_ai, settings, elsewhere };

enum class Member : std::uint8_t { format, schema_version, includes_secrets, encryption, data, ciphertext, other };

Member member_named(const std::string& key) {
  if (key == "format") return Member::format;
  if (key == "schemaVersion") return Member::schema_version;
  if (key == "includesSecrets") return Member::includes_secrets;
  if (key == "encryption") return Member::encryption;
  if (key == "data") return Member::data;
  if (key == "ciphertext") return Member::ciphertext;
  return Member::other;
}

// One value as the envelope level sees it.
struct Value {
  enum class Type { null, boolean, unsigned32, string, other } type;
  bool flag = false;
  std::uint64_t number = 0;
  const std::string* text = nullptr;
};

class EnvelopeScanner final : public nlohmann::json_sax<Json> {
 public:
  std::optional<std::string> format;
  std::optional<std::uint64_t> schema_version;
  std::optional<bool> includes_secrets;
  bool encryption_present = false;
  bool data_present = false;
  std::optional<std::size_t> ciphertext_length;
  bool plain_api_key = false;  // a non-empty AI key inside data

  bool null() override { return value({Value::Type::null}); }
  bool boolean(bool flag) override { return value({Value::Type::boolean, flag}); }
  bool number_integer(number_integer_t n) override {
    if (n >= 0) return number_unsigned(static_cast<number_unsigned_t>(n));
    return value({Value::Type::other});
  }
  bool number_unsigned(number_unsigned_t n) override {
    if (n > std::numeric_limits<std::uint32_t>::max()) return value({Value::Type::other});
    return value({Value::Type::unsigned32, false, n});
  }
  bool number_float(number_float_t, const string_t&) override { return value({Value::Type::other}); }
  bool string(string_t& text) override {
    if (places_.size() == 4 && places_.back() == Place::settings && key_ == "apiKey" && !text.empty())
      plain_api_key = true;
    return value({Value::Type::string, false, 0, &text});
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override {
    if (places_.empty()) {
      places_.push_back(Place::envelope);
      return true;
    }
    Place place = child_place();
    if (!value({Value::Type::other})) return false;
    places_.push_back(place);
    key_.clear();
    return true;
  }
  bool key(string_t& name) override {
    if (places_.size() == 1) {
      member_ = member_named(name);
      if (member_ != Member::other) {
        auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(member_));
        if (seen_ & bit) return false;  // a repeated envelope member
        seen_ |= bit;
      }
    }
    key_ = name;
    return true;
  }
  bool end_object() override {
    places_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    if (places_.empty() || !value({Value::Type::other})) return false;
    places_.push_back(Place::elsewhere);
    return true;
  }
  bool end_array() override {
    places_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  Place child_place() const {
    switch (places_.back()) {
      case Place::envelope:
        return key_ == "data" ? Place::data : Place::elsewhere;
      case Place::data:
        return key_ == "personalAI" ? Place::personal_ai : Place::elsewhere;
      case Place::personal_ai:
        return key_ == "settings" ? Place::settings : Place::elsewhere;
      default:
        return Place::elsewhere;
    }
  }

  // Records a value (a scalar, or the start of an object or array). Only the
  // six members of the envelope itself are typed; everything deeper passes.
  bool value(const Value& v) {
    if (places_.empty()) return false;  // the envelope must be an object
    if (places_.size() != 1) return true;
    switch (member_) {
      case Member::format:
        if (v.type != Value::Type::string) return false;
        format = *v.text;
        return true;
      case Member::schema_version:
        if (v.type != Value::Type::unsigned32) return false;
        schema_version = v.number;
        return true;
      case Member::includes_secrets:
        if (v.type != Value::Type::boolean) return false;
        includes_secrets = v.flag;
        return true;
      case Member::encryption:
        encryption_present = v.type != Value::Type::null;
        return true;
      case Member::data:
        data_present = v.type != Value::Type::null;
        return true;
      case Member::ciphertext:
        if (v.type == Value::Type::null) return true;
        if (v.type != Value::Type::string) return false;
        ciphertext_length = v.text->size();
        return true;
      case Member::other:
        return true;
    }
    return false;
  }

  std::vector<Place> places_;
  std::string key_;  // the current key of the innermost object
  Member member_ = Member::other;
  std::uint8_t seen_ = 0;
};

constexpr std::size_t kMinCiphertextBytes = 24;

}  // namespace

Result<EnvelopeShape, FileErrorKind> check_workspace_envelope(std::string_view bytes) {
  if (bytes.size() > kWorkspaceFileLimit) return fail(FileErrorKind::too_large);
  EnvelopeScanner scanner;
  bool parsed = false;
  try {
    parsed = Json::sax_parse(bytes.begin(), bytes.end(), &scanner, nlohmann::detail::input_format_t::json, true);
  } catch (const std::exception&) {
    parsed = false;
  }
  if (!parsed || !scanner.format || !scanner.schema_version || !scanner.includes_secrets)
    return fail(FileErrorKind::bad_record);
  if (*scanner.format != "vessora-workspace-file" || *scanner.schema_version != 1)
    return fail(FileErrorKind::bad_record);
  if (scanner.encryption_present) {
    if (!scanner.ciphertext_length || *scanner.ciphertext_length < kMinCiphertextBytes || scanner.data_present)
      return fail(FileErrorKind::bad_record);
    return EnvelopeShape{true, *scanner.includes_secrets};
  }
  // A plain envelope carries its snapshot in the clear, so it must not carry
  // the AI key, whatever its includesSecrets flag says.
  if (scanner.ciphertext_length || !scanner.data_present || *scanner.includes_secrets || scanner.plain_api_key)
    return fail(FileErrorKind::bad_record);
  return EnvelopeShape{false, false};
}

}  // namespace stowra::files
