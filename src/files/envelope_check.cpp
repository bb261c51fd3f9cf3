// envelope_check.cpp: one streaming pass over the envelope, so that a 75 MiB
// file is checked without building it in memory.
#include "files/envelope_check.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/json_scan.h"
#include "files/service.h"
#include "context/identity.h"

namespace stowra::files {
namespace {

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

std::optional<std::uint32_t> unsigned32_of(const JsonNumber& number) {
  if (!number.integer || number.negative) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : number.raw) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// One value as the envelope level sees it.
struct Value {
  enum class Type { null, boolean, unsigned32, text, other } type;
  bool flag = false;
  std::uint32_t number = 0;
  const JsonText* text = nullptr;
};

class EnvelopeScanner {
 public:
  std::optional<std::string> format;
  std::optional<std::uint32_t> schema_version;
  std::optional<bool> includes_secrets;
  bool encryption_present = false;
  bool data_present = false;
  std::optional<std::size_t> ciphertext_length;
  bool plain_api_key = false;  // an AI key inside data that is not the empty text

  bool null() { return value({Value::Type::null}); }
  bool boolean(bool flag) { return value({Value::Type::boolean, flag}); }
  bool number(const JsonNumber& n) {
    auto small = unsigned32_of(n);
    return small ? value({Value::Type::unsigned32, false, *small}) : value({Value::Type::other});
  }
  bool text(const JsonText& t) { return value({Value::Type::text, false, 0, &t}); }
  bool begin_object() {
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
  bool key(const JsonText& name) {
    // Only the first four levels matter; deeper names are not even decoded.
    if (places_.back() == Place::elsewhere) return true;
    key_ = decode_json_text(name);
    if (places_.size() == 1) {
      member_ = member_named(key_);
      if (member_ != Member::other) {
        auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(member_));
        if (seen_ & bit) return false;  // a repeated envelope member
        seen_ |= bit;
      }
    }
    return true;
  }
  bool end_object() {
    places_.pop_back();
    return true;
  }
  bool begin_array() {
    if (places_.empty() || !value({Value::Type::other})) return false;
    places_.push_back(Place::elsewhere);
    return true;
  }
  bool end_array() {
    places_.pop_back();
    return true;
  }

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
    // Only an absent key or the empty text is no secret: an object, array or
    // number in its place could still carry the key into a plain file.
    if (places_.size() == 4 && places_.back() == Place::settings && key_ == "apiKey" &&
        !(v.type == Value::Type::text && v.text->empty()))
      plain_api_key = true;
    if (places_.size() != 1) return true;
    switch (member_) {
      case Member::format:
        if (v.type != Value::Type::text) return false;
        format = decode_json_text(*v.text);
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
        if (v.type != Value::Type::text) return false;
        ciphertext_length = v.text->escaped ? decode_json_text(*v.text).size() : v.text->raw.size();
        return true;
      case Member::other:
        return true;
    }
    return false;
  }

  std::vector<Place> places_;
  std::string key_;  // the current member name of the innermost tracked object
  Member member_ = Member::other;
  std::uint8_t seen_ = 0;
};

constexpr std::size_t kMinCiphertextBytes = 24;

}  // namespace

Result<EnvelopeShape, FileErrorKind> check_workspace_envelope(std::string_view bytes) {
  if (bytes.size() > kWorkspaceFileLimit) return fail(FileErrorKind::too_large);
  EnvelopeScanner scanner;
  // The page's decoder drops one leading byte order mark; so does the check.
  if (!scan_json(bytes, scanner, JsonScanOptions{SIZE_MAX, true})) return fail(FileErrorKind::bad_record);
  if (!scanner.format || !scanner.schema_version || !scanner.includes_secrets)
    return fail(FileErrorKind::bad_record);
  if (*scanner.format != context::kWorkspaceFormat || *scanner.schema_version != 1)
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
