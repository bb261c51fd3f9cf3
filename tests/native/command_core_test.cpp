// Error codes, the reply envelope writers, the strict JSON reader, the record
// decoder and argument decoding of commands.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/command.h"
#include "common/command_outcome.h"
#include "common/error_code.h"
#include "common/json.h"
#include "common/record.h"
#include "common/reply.h"
#include "support/bridge_doubles.h"

namespace stowra {
namespace {

// Pins the wire contract of the command layer, largely by comparing whole strings. On the way in,
// text goes through read_strict_json and then decode_record, decode_json or decode_input, which
// fill typed structs. On the way out, a CommandOutcome or Reply is turned into bytes plus a status
// and content type. The table tests run their rows under SCOPED_TRACE, so a failing row is
// reported by name. The small structs and enums declared between the tests are decoder targets:
// their fields() tuples and enum_texts overloads supply the member names, the member order and the
// allowed texts that the expected messages quote.
const char* const kAllCodeTexts[] = {
    "unsupported", "incompatible_bridge", "invalid_request", "internal", "not_found",
    "permission_denied", "file_too_large", "file_changed", "file_locked", "disk_full",
    "write_failed", "replace_failed", "invalid_extension", "symlink_refused", "invalid_name",
    "file_password", "file_corrupt", "file_unsupported", "recovery_conflict", "recovery_corrupt",
    "recovery_unavailable", "recovery_locked", "vault_unavailable", "vault_locked", "vault_denied",
    "credential_missing", "credential_invalid", "network", "timeout", "aborted",
    "redirect_refused", "request_too_large", "response_too_large", "malformed_response",
    "route_not_allowed", "insecure_transport", "epoch_superseded", "unknown_actor",
    "actor_mismatch", "auth_pending_check_required", "session_busy", "ai_busy", "ai_limit",
};

// Walks the numeric tags from 0 and uses each as an index into kAllCodeTexts, so a text's position
// in that table must equal the value of its enumerator. Tag 2, for example, must give
// "invalid_request" and read back as the same code. A code inserted in the middle of the enum
// needs its text at the same place in the table.
TEST(ErrorCode, EveryTagHasItsFixedTextAndReadsBack) {
  // A code added without its text, or the reverse, stops the build here; without this check the
  // loop could read past the end of the table.
  static_assert(std::size(kAllCodeTexts) == kErrorCodeCount);
  for (std::size_t tag = 0; tag < kErrorCodeCount; ++tag) {
    auto code = static_cast<ErrorCode>(tag);
    EXPECT_EQ(error_code_text(code), kAllCodeTexts[tag]) << tag;
    EXPECT_EQ(error_code_from_text(kAllCodeTexts[tag]), code);
  }
  // Reading back is an exact match: a different case or a trailing space yields nullopt, not the
  // nearest code.
  EXPECT_EQ(error_code_from_text("Internal"), std::nullopt);
  EXPECT_EQ(error_code_from_text("internal "), std::nullopt);
}

// Uses EXPECT and an empty fallback because a gtest ASSERT cannot be used in a function that
// returns a value. If writing fails, the caller still gets a string to compare, and the empty
// optional is not dereferenced.
std::string outcome_text(const CommandOutcome& o) {
  auto text = write_command_outcome(o);
  EXPECT_TRUE(text.has_value());
  return text ? *text : std::string();
}

// Compares the written text as a string, not as parsed JSON, so member order, spacing and the
// choice of escapes are all part of what is checked.
TEST(CommandOutcome, WritesEveryShapeByteExact) {
  Json value = Json::object();
  value["b"] = 1;
  value["a"] = "x";  // a value's own member order is kept as written
  struct Case {
    const char* name;
    CommandOutcome outcome;
    std::string want;
  };
  const Case cases[] = {
      {"unit success", CommandOutcome::unit(), R"({"ok":true,"value":null})"},
      {"success with a value", CommandOutcome::success(value), R"({"ok":true,"value":{"b":1,"a":"x"}})"},
      {"success with a list", CommandOutcome::success(Json::array({1, true})), R"({"ok":true,"value":[1,true]})"},
      {"cancelled", CommandOutcome::cancelled(), R"({"ok":false,"cancelled":true})"},
      {"code only", CommandOutcome::failure({ErrorCode::invalid_request}),
       R"({"ok":false,"error":{"code":"invalid_request"}})"},
      {"code and message", CommandOutcome::failure({ErrorCode::invalid_request, "framed body expected"}),
       R"({"ok":false,"error":{"code":"invalid_request","message":"framed body expected"}})"},
      {"retry after zero is written",
       CommandOutcome::failure(CommandError{ErrorCode::network}.with_retry_after(0)),
       R"({"ok":false,"error":{"code":"network","retryAfterSeconds":0}})"},
      {"retry after max u32",
       CommandOutcome::failure(CommandError{ErrorCode::network}.with_retry_after(4294967295u)),
       R"({"ok":false,"error":{"code":"network","retryAfterSeconds":4294967295}})"},
      {"size limit detail",
       CommandOutcome::failure(CommandError{ErrorCode::file_too_large}.with_detail("limitBytes", 78643200)),
       R"({"ok":false,"error":{"code":"file_too_large","detail":{"limitBytes":78643200}}})"},
      {"detail keys sorted whatever the insertion order",
       CommandOutcome::failure(CommandError{ErrorCode::permission_denied}
                                   .with_detail("readOnly", true)
                                   .with_detail("limitBytes", 5)
                                   .with_detail("currentRevision", nullptr)),
       R"({"ok":false,"error":{"code":"permission_denied","detail":{"currentRevision":null,"limitBytes":5,"readOnly":true}}})"},
      {"every member, in order",
       CommandOutcome::failure(CommandError{ErrorCode::recovery_conflict}
                                   .with_detail("currentRevision", 7)
                                   .with_retry_after(3)
                                   .with_message("m")),
       R"({"ok":false,"error":{"code":"recovery_conflict","message":"m","retryAfterSeconds":3,"detail":{"currentRevision":7}}})"},
      {"escapes: quote, backslash, short forms, other controls lowercase, UTF-8 raw",
       CommandOutcome::failure({ErrorCode::internal, std::string("q\"b\\n\nt\tr\rf\fb\b\x01\x1f\x7fé")}),
       "{\"ok\":false,\"error\":{\"code\":\"internal\",\"message\":\"q\\\"b\\\\n\\nt\\tr\\rf\\fb\\b\\u0001\\u001f\x7f\xc3\xa9\"}}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome_text(c.outcome), c.want);
  }
}

// Complements the byte comparison: an ordinary parser must recover the original message, including
// quotes, a backslash, a line break and text outside ASCII.
TEST(CommandOutcome, MessageReadsBackUnchanged) {
  std::string message = "a \"quoted\" back\\slash\nnew line, Größe, 数据";
  auto text = outcome_text(CommandOutcome::failure({ErrorCode::internal, message}));
  EXPECT_EQ(Json::parse(text)["error"]["message"], message);
}

TEST(CommandOutcome, OptionalErrorFieldIsTheErrorOrNull) {
  Json rec = Json::object();
  rec["state"] = "idle";
  // An absent error is written as an explicit null, so the member is present in both states of the
  // record.
  write_optional_error_field(rec, std::nullopt);
  EXPECT_EQ(*write_compact(rec), R"({"state":"idle","error":null})");
  // The second call works on the same record, so it must replace the null already there instead of
  // adding another member, and "error" keeps its place after "state".
  write_optional_error_field(rec, CommandError{ErrorCode::not_found});
  EXPECT_EQ(*write_compact(rec), R"({"state":"idle","error":{"code":"not_found"}})");
}

// Shows which layer a status belongs to. A command that fails still answers 200 with the failure
// inside the envelope; 400 and 500 are plain text answers for refusals and for replies that cannot
// be written.
TEST(Reply, WireForms) {
  struct Case {
    const char* name;
    Reply reply;
    int status;
    std::string content_type;
    std::string body;
  };
  Json rec = Json::object();
  rec["kind"] = "desktop";
  // Not const, because to_bridge is called on a moved reply below. The frame strings are built
  // with an explicit length of 5, since a plain literal would end at its first zero byte. An
  // aborted result changes shape and becomes the cancelled envelope, while timeout stays an
  // ordinary error. A lone 0xff byte is not valid UTF-8, so that reply turns into a 500 instead of
  // sending broken JSON.
  Case cases[] = {
      {"outcome", Reply::unit(), 200, "application/json", R"({"ok":true,"value":null})"},
      {"bare record", Reply::bare(rec), 200, "application/json", R"({"kind":"desktop"})"},
      {"frame bytes unchanged", Reply::frame(std::string("\0\0\0\0x", 5)), 200, "application/octet-stream",
       std::string("\0\0\0\0x", 5)},
      {"refusal", Reply::refusal("no"), 400, "text/plain", "no"},
      {"internal refusal", Reply::internal_refusal(), 500, "text/plain", "Internal"},
      {"aborted result is cancelled", Reply::from(fail(CommandError{ErrorCode::aborted})), 200,
       "application/json", R"({"ok":false,"cancelled":true})"},
      {"other failures stay failures", Reply::from(fail(CommandError{ErrorCode::timeout})), 200,
       "application/json", R"({"ok":false,"error":{"code":"timeout"}})"},
      {"invalid UTF-8 cannot be written", Reply::ok(Json(std::string("\xff"))), 500, "text/plain",
       "reply could not be serialised"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Converting consumes the reply, so each row is converted once and c.reply is not read
    // afterwards.
    auto wire = std::move(c.reply).to_bridge();
    EXPECT_EQ(wire.status, c.status);
    EXPECT_EQ(wire.content_type, c.content_type);
    EXPECT_EQ(wire.body, c.body);
  }
}

// Builds arrays nested to the given depth, with nothing in the innermost one: nested(2) is "[[]]".
// The rows for 128 and 129 use it to hit both sides of the depth limit.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(StrictJsonReader, AcceptsOnlyWellFormedDocuments) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  // Repeated names are judged per object: "a" may appear again inside a nested object, but twice
  // in one object is refused at whatever level it occurs. In the UTF-8 row, 0xc3 announces a
  // two-byte character and 0x28 is not a valid second byte. White space may surround the document,
  // but a second value or stray text after it is refused.
  const Case cases[] = {
      {"plain object", R"({"ref":"a"})", true},
      {"white space around the value", " \n{\"a\":[1,2]}\t ", true},
      {"nested members of the same name in different objects", R"({"a":{"a":1},"b":{"a":2}})", true},
      {"repeated member", R"({"ref":"a","ref":"b"})", false},
      {"repeated member deep inside", R"({"x":[{"k":1,"k":1}]})", false},
      {"depth 128", nested(128), true},
      {"depth 129", nested(129), false},
      {"two values", R"({"a":1}{"b":2})", false},
      {"trailing garbage", R"({"a":1} x)", false},
      {"empty text", "", false},
      {"invalid UTF-8 in a string", "\"\xc3\x28\"", false},
      {"comment", "{/*c*/}", false},
      {"trailing comma", "[1,]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_strict_json(c.text).has_value(), c.accepted);
  }
}

// The big value is 2^64 - 1, which a double cannot hold exactly, so writing it back unchanged
// shows that it was kept as an integer. The names z, a, m are out of alphabetical order on
// purpose, since a sorting container would reorder them.
TEST(StrictJsonReader, KeepsDocumentOrderAndNumberKinds) {
  auto doc = read_strict_json(R"({"z":1,"a":-2,"m":1.5,"big":18446744073709551615})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(*write_compact(*doc), R"({"z":1,"a":-2,"m":1.5,"big":18446744073709551615})");
  EXPECT_TRUE((*doc)["z"].is_number_unsigned());
  EXPECT_TRUE((*doc)["m"].is_number_float());
}

// Stands in for a pasted key. The tests search error messages for "sk-or" and "0123456789", so
// those literals must be changed together with this text; otherwise the searches would find
// nothing and pass without checking anything.
const std::string kKeyShaped = "sk-or-v1-0123456789abcdef0123456789abcdef";

// Puts the key where a parser is tempted to quote it: in an unterminated string, as bare text, and
// as a repeated member name. The last matters because the duplicate message does quote a plain
// name, as the `input` row in the DecodeInput test shows, so this name has to be held back.
TEST(StrictJsonReader, MessagesNeverQuoteTheInput) {
  const std::string texts[] = {
      "{\"provider\":\"" + kKeyShaped,  // unterminated
      kKeyShaped,
      "{\"" + kKeyShaped + "\":1,\"" + kKeyShaped + "\":2}",
  };
  for (const auto& t : texts) {
    auto doc = read_strict_json(t);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().message.find("sk-or"), std::string::npos) << doc.error().message;
  }
}

// A small request family shaped like the real ones.
enum class Purpose { workspace, cargo_table };
// Pairs each wire text with its enumerator. The order here is also the order in which refusal
// messages list the choices: "expected one of workspace, cargoTable".
constexpr EnumText<Purpose> kPurposeTexts[] = {{"workspace", Purpose::workspace},
                                               {"cargoTable", Purpose::cargo_table}};
// The argument's value is not used; its type selects the overload for this enum. The returned span
// points at a namespace-level array, so it stays valid for the whole run.
constexpr std::span<const EnumText<Purpose>> enum_texts(Purpose) { return kPurposeTexts; }

// Nested element type of OpenRequest. Its tuple order is also its array form, so ["CSV",["csv"]]
// gives the description first and the extensions second.
struct Accept {
  std::string description;
  std::vector<std::string> extensions;
  static constexpr auto fields() {
    return std::tuple{field("description", &Accept::description), field("extensions", &Accept::extensions)};
  }
};

struct OpenRequest {
  Purpose purpose{};
  std::vector<Accept> accept;
  std::uint64_t max_bytes = 0;
  // The optional type is what lets the object form leave this member out or give it as null. The
  // array form still needs a place for it: ["workspace",[],0] is refused as length 3, while
  // ["workspace",[],0,null] decodes.
  std::optional<std::string> note;
  // Maps wire names to members, and the names may differ from the C++ ones, as maxBytes and
  // max_bytes do. The tuple order defines the positions of the array form, so reordering entries
  // changes which arrays are accepted.
  static constexpr auto fields() {
    return std::tuple{field("purpose", &OpenRequest::purpose), field("accept", &OpenRequest::accept),
                      field("maxBytes", &OpenRequest::max_bytes), field("note", &OpenRequest::note)};
  }
};

// One member per scalar kind, with widths chosen so that range checks can be tried at their edges.
// The Json member takes whatever value is given, be it an object, a string or null.
struct Small {
  std::uint32_t n = 0;
  std::int8_t s = 0;
  bool flag = false;
  double x = 0;
  Json any;
  static constexpr auto fields() {
    return std::tuple{field("n", &Small::n), field("s", &Small::s), field("flag", &Small::flag),
                      field("x", &Small::x), field("any", &Small::any)};
  }
};

TEST(RecordDecoder, ObjectAndArrayFormsDecodeTheSameRecord) {
  // The second text shuffles the members and puts an array-form Accept inside an object-form
  // request; the third does the opposite. The two forms can therefore be mixed freely between
  // levels.
  const char* forms[] = {
      R"({"purpose":"cargoTable","accept":[{"description":"CSV","extensions":["csv"]}],"maxBytes":1024,"note":"n"})",
      R"({"maxBytes":1024,"note":"n","accept":[["CSV",["csv"]]],"purpose":"cargoTable"})",
      R"(["cargoTable",[{"description":"CSV","extensions":["csv"]}],1024,"n"])",
  };
  for (const char* text : forms) {
    SCOPED_TRACE(text);
    auto r = decode_record<OpenRequest>(*read_strict_json(text));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->purpose, Purpose::cargo_table);
    // Must stop the test on a wrong size, because the next lines index element 0.
    ASSERT_EQ(r->accept.size(), 1u);
    EXPECT_EQ(r->accept[0].description, "CSV");
    EXPECT_EQ(r->accept[0].extensions, std::vector<std::string>{"csv"});
    EXPECT_EQ(r->max_bytes, 1024u);
    EXPECT_EQ(r->note, "n");
  }
}

TEST(RecordDecoder, OptionalMemberMayBeAbsentOrNull) {
  for (const char* text : {R"({"purpose":"workspace","accept":[],"maxBytes":0})",
                           R"({"purpose":"workspace","accept":[],"maxBytes":0,"note":null})",
                           R"(["workspace",[],0,null])"}) {
    auto r = decode_record<OpenRequest>(*read_strict_json(text));
    ASSERT_TRUE(r) << text;
    EXPECT_EQ(r->note, std::nullopt);
  }
}

// Compares complete messages, so a change of wording in the decoder has to be repeated here.
TEST(RecordDecoder, RefusesWithMessagesNamingMembersAndTypes) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;  // the whole message
  };
  // Nested faults carry a path such as accept[0].extensions. For an unsigned member, 1.0 is a type
  // error even though its value is whole, while -1 is an integer and so is reported as an invalid
  // value. Unknown enumeration text is not repeated; only the permitted texts are listed. A plain
  // unknown name such as extra is quoted, but one containing a space is replaced by "(name not
  // shown)".
  const Case cases[] = {
      {"unknown member", R"({"purpose":"workspace","accept":[],"maxBytes":0,"extra":1})",
       "unknown field `extra` in record"},
      {"unknown member in a nested record",
       R"({"purpose":"workspace","accept":[{"description":"d","extensions":[],"x":0}],"maxBytes":0})",
       "unknown field `x` in record at `accept[0]`"},
      {"missing member", R"({"purpose":"workspace","accept":[]})", "missing field `maxBytes`"},
      {"missing nested member", R"({"purpose":"workspace","accept":[{"description":"d"}],"maxBytes":0})",
       "missing field `accept[0].extensions`"},
      {"wrong type", R"({"purpose":"workspace","accept":{},"maxBytes":0})",
       "invalid type for field `accept`: expected an array, found an object"},
      {"fraction where an integer is due", R"({"purpose":"workspace","accept":[],"maxBytes":1.0})",
       "invalid type for field `maxBytes`: expected an unsigned integer, found a fractional number"},
      {"negative where unsigned is due", R"({"purpose":"workspace","accept":[],"maxBytes":-1})",
       "invalid value for field `maxBytes`: expected an unsigned 64-bit integer"},
      {"enumeration text outside its set", R"({"purpose":"Workspace","accept":[],"maxBytes":0})",
       "unknown variant for field `purpose`, expected one of workspace, cargoTable"},
      {"enumeration given as a number", R"({"purpose":1,"accept":[],"maxBytes":0})",
       "invalid type for field `purpose`: expected one of workspace, cargoTable, found an integer"},
      {"array form too short", R"(["workspace",[],0])", "invalid length 3 for record, expected 4 members"},
      {"array form too long", R"(["workspace",[],0,null,1])", "invalid length 5 for record, expected 4 members"},
      {"array form in the wrong order", R"([[],"workspace",0,null])",
       "invalid type for field `purpose`: expected one of workspace, cargoTable, found an array"},
      {"not a record", R"("workspace")", "invalid type: expected a record (object or array), found a string"},
      {"unknown member with a name that is not shown", R"({"purpose":"workspace","accept":[],"maxBytes":0,"a b":1})",
       "unknown field (name not shown) in record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = read_strict_json(c.text);
    // Establishes that the text is well-formed JSON, so the refusal that follows comes from the
    // decoder and not from the reader.
    ASSERT_TRUE(doc);
    auto r = decode_record<OpenRequest>(*doc);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, c.want);
  }
}

TEST(RecordDecoder, ScalarRangesAndAnyValue) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  // The accepted row sits on the limits: 4294967295 is the largest 32-bit unsigned value and -128
  // the smallest 8-bit signed one. One step beyond, 4294967296, -129 and 128, is refused instead
  // of wrapping. Kinds are not converted either, so 1 is no boolean and "1" no number; the
  // exception is that a double member takes the integer 2.
  const Case cases[] = {
      {"in range", R"({"n":4294967295,"s":-128,"flag":true,"x":2,"any":{"k":[1]}})", true},
      {"u32 overflow", R"({"n":4294967296,"s":0,"flag":true,"x":2,"any":null})", false},
      {"i8 underflow", R"({"n":0,"s":-129,"flag":true,"x":2,"any":null})", false},
      {"i8 overflow", R"({"n":0,"s":128,"flag":true,"x":2,"any":null})", false},
      {"boolean given as a number", R"({"n":0,"s":0,"flag":1,"x":2,"any":null})", false},
      {"string given as a number", R"({"n":"1","s":0,"flag":true,"x":2,"any":null})", false},
      {"double accepts a fraction", R"({"n":0,"s":0,"flag":false,"x":-0.5,"any":"t"})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_record<Small>(*read_strict_json(c.text)).has_value(), c.accepted);
  }
}

enum class Provider { openrouter };
constexpr EnumText<Provider> kProviderTexts[] = {{"openrouter", Provider::openrouter}};
constexpr std::span<const EnumText<Provider>> enum_texts(Provider) { return kProviderTexts; }
// Member order matters for the array form used below: provider, secret, remember.
struct CredentialSet {
  Provider provider{};
  std::string secret;
  bool remember = false;
  static constexpr auto fields() {
    return std::tuple{field("provider", &CredentialSet::provider), field("secret", &CredentialSet::secret),
                      field("remember", &CredentialSet::remember)};
  }
};

TEST(RecordDecoder, AKeyInTheWrongMemberIsNeverEchoed) {
  // Each text makes decoding fail at the key itself: as an unknown enumeration text, as a string
  // where a boolean is due, as an unknown member name, and as the first element of the array form.
  // In each, the decoder has the key in hand when it builds its message.
  const std::string texts[] = {
      R"({"provider":")" + kKeyShaped + R"(","secret":"x","remember":true})",
      R"({"provider":"openrouter","secret":"x","remember":")" + kKeyShaped + R"("})",
      R"({"provider":"openrouter","secret":"x","remember":true,")" + kKeyShaped + R"(":1})",
      R"([")" + kKeyShaped + R"(","x",true])",
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    auto r = decode_record<CredentialSet>(*read_strict_json(t));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message.find("sk-or"), std::string::npos) << r.error().message;
    // Catches a partly shortened echo that drops the prefix but still shows the digits.
    EXPECT_EQ(r.error().message.find("0123456789"), std::string::npos);
  }
}

// A map has no declared members, so its keys are free text. The failure message therefore says
// `(entry)` and does not repeat the key, although the key here is the harmless word file.
TEST(RecordDecoder, MapOfTexts) {
  auto r = decode_json<std::map<std::string, std::string>>(*read_strict_json(R"({"file":"Файл","edit":"E"})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->at("file"), "Файл");
  auto bad = decode_json<std::map<std::string, std::string>>(*read_strict_json(R"({"file":1})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid type for field `(entry)`: expected a string, found an integer");
}

using bridge_doubles::NoEvents;
struct ArgsCase {
  const char* name;
  Context::BodyKind kind;
  std::string body;
  std::optional<std::string> refusal;  // nullopt: decodes
};

// Checks failures that occur before a command has usable input. They leave as plain text with
// status 400, not as the JSON error envelope, and name the command and the argument.
TEST(DecodeInput, TakesInputAndRefusesAtTheBridgeLevel) {
  StateRegistry states;
  NoEvents events;
  CommandServices services{states, events};
  // An empty object and a body that is not an object give the same missing key message. Extra keys
  // beside input are ignored, unlike unknown members inside a record. The unreadable body is 9
  // bytes long, so byte 10 is the position just past its end, counting from 1.
  const ArgsCase cases[] = {
      {"object form", Context::BodyKind::json, R"({"input":{"provider":"openrouter","secret":"s","remember":false}})",
       std::nullopt},
      {"array form, other keys ignored", Context::BodyKind::json,
       R"({"input":["openrouter","s",true],"other":1})", std::nullopt},
      {"input missing", Context::BodyKind::json, R"({})", "command credential_set missing required key input"},
      {"body not an object", Context::BodyKind::json, R"([1])", "command credential_set missing required key input"},
      {"decoder message", Context::BodyKind::json, R"({"input":{"provider":"openrouter","secret":"s"}})",
       "invalid args `input` for command `credential_set`: missing field `remember`"},
      {"unreadable JSON", Context::BodyKind::json, R"({"input":)",
       "invalid args `input` for command `credential_set`: invalid JSON at byte 10"},
      {"repeated member in the body", Context::BodyKind::json, R"({"input":{},"input":{}})",
       "invalid args `input` for command `credential_set`: duplicate field `input`"},
      {"frame body", Context::BodyKind::frame, std::string("\0\0\0\0", 4),
       "invalid args `input` for command `credential_set`: expected a JSON body"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly one of three states reaches decode_input: parsed arguments with no error, a read
    // error with args left null, or, for a frame body, neither, since frames are not parsed as
    // JSON.
    Json args;
    std::optional<JsonReadError> err;
    if (c.kind == Context::BodyKind::json) {
      auto doc = read_strict_json(c.body);
      if (doc) args = std::move(*doc);
      else err = doc.error();
    }
    // The read error travels in the context, which is how decode_input can report the parse
    // failure instead of a missing input key.
    Context ctx("credential_set", c.kind, c.body, err, services);
    auto r = decode_input<CredentialSet>(ctx, args);
    // Both accepted rows carry the secret "s", which is why one fixed comparison serves for the
    // object and the array form.
    if (!c.refusal) {
      ASSERT_TRUE(r);
      EXPECT_EQ(r->secret, "s");
      continue;
    }
    ASSERT_FALSE(r);
    auto wire = Reply(r.error()).to_bridge();
    EXPECT_EQ(wire.status, 400);
    EXPECT_EQ(wire.body, *c.refusal);
  }
}

// A type that is not registered with the registry, used only to provoke the lookup failure.
struct Missing {};

// Looking up an unregistered type throws instead of returning something empty, so a handler can
// use the result of state directly.
TEST(Context, UnregisteredStateThrowsForTheDispatcherToRefuse) {
  StateRegistry states;
  NoEvents events;
  CommandServices services{states, events};
  Context ctx("vault_status", Context::BodyKind::json, "{}", std::nullopt, services);
  EXPECT_THROW(ctx.state<Missing>(), StateNotRegistered);
  // Registered after ctx was built and still found through it: the context reaches the live
  // registry, not a snapshot. The registry and the events object are declared first, so they
  // outlive the context.
  states.emplace<Locked<int>>(5);
  EXPECT_EQ(*ctx.state<Locked<int>>().lock(), 5);
  // The registry holds one value per type; a second registration throws instead of replacing the
  // first.
  EXPECT_THROW(states.emplace<Locked<int>>(6), std::logic_error);
}

}  // namespace
}  // namespace stowra
