// record_reader.h: the strict reader of the small JSON records the vault keeps
// (the revocation file, the stored AI key). It builds no tree and copies no
// text through buffers it cannot wipe, so a record holding a secret leaves no
// stray copy of it behind.
//
// Rules shared by these records: whitespace around tokens; either an object
// whose members come in any order (members of other names are skipped, whatever
// their value; a known member given twice is refused) or an array of exactly
// the known members in declared order; every known member required; nothing but
// whitespace after the value. Integers are JSON numbers without fraction or
// exponent. A byte-order mark or an empty text is refused.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/secret_wipe.h"

namespace stowra::vault {

enum class FieldType {
  integer,     // a JSON integer that fits in 64 bits
  string,      // a JSON string, decoded into `text` (wiped on release)
  string_map,  // an object of string values; a name given twice keeps the later value
};

struct FieldSpec {
  std::string_view name;
  FieldType type;
};

struct FieldValue {
  std::int64_t integer = 0;
  SecretString text;
  std::map<std::string, std::string> entries;
};

// One value per field, in field order; nullopt when the text breaks a rule.
std::optional<std::vector<FieldValue>> read_stored_record(std::string_view text,
                                                          std::span<const FieldSpec> fields);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view text);

}  // namespace stowra::vault
