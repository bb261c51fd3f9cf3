// recovery_slot_test.cpp: the slot file reader's checks and the record rules.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "common/json.h"
#include "files/sha256.h"
#include "files_fixture.h"
#include "recovery/slot_file.h"
#include "recovery_fixture.h"

namespace stowra::recovery {
namespace {

using files::testing::TempDir;
using files::testing::write_file;
using testing::plain_envelope;
using testing::protected_envelope;

// The header a correct writer produces for `envelope`, as an editable value.
Json header_for(std::string_view envelope, bool encrypted = false) {
  Json h = Json::object();
  h["revision"] = 3;
  h["fileName"] = "Plan.stowra";
  h["savedDigest"] = nullptr;
  h["savedAt"] = "2025-03-01T10:00:00.000Z";
  h["encrypted"] = encrypted;
  h["envelopeLen"] = envelope.size();
  h["envelopeSha256"] = files::digest_hex(files::sha256(envelope));
  return h;
}

std::string slot_bytes(std::string_view header_line, std::string_view envelope) {
  return "QVXR1\n" + std::string(header_line) + "\n" + std::string(envelope);
}

std::string slot_with(const std::function<void(Json&)>& edit, std::string_view envelope = plain_envelope()) {
  Json h = header_for(envelope);
  edit(h);
  return slot_bytes(*write_compact(h), envelope);
}

std::string cyrillic(std::size_t chars) {
  std::string s;
  for (std::size_t i = 0; i < chars; ++i) s += "\xD0\xB6";  // ж
  return s;
}

// A header line padded with JSON white space to exactly `length` bytes.
std::string padded_header(std::size_t length) {
  std::string line = *write_compact(header_for(plain_envelope()));
  return line + std::string(length - line.size(), ' ');
}

// The correct header line of `envelope` with one piece of text replaced.
std::string edited_line(std::string_view envelope, const std::string& from, const std::string& to) {
  std::string line = *write_compact(header_for(envelope));
  auto at = line.find(from);
  if (at == std::string::npos) throw std::logic_error("nothing to edit");
  return line.replace(at, from.size(), to);
}

// The same members as an array in declared order, which request records allow but slots do not.
std::string array_form(std::string_view envelope) {
  Json array = Json::array();
  const Json header = header_for(envelope);
  for (const auto& member : header) array.push_back(member);
  return *write_compact(array);
}

struct Case {
  const char* name;
  std::string bytes;
  bool valid;
};

TEST(RecoverySlotReader, AppliesEveryCheckInOrder) {
  const std::string env = plain_envelope();
  const std::string good = slot_bytes(*write_compact(header_for(env)), env);
  const std::string locked_env = protected_envelope(false);
  const Case cases[] = {
      {"a correct slot", good, true},
      {"magic without its line feed", "QVXR1" + good.substr(6), false},
      {"magic with a carriage return", "QVXR1\r\n" + good.substr(6), false},
      {"shorter than the magic line", "QVXR", false},
      {"header of 4,095 bytes", slot_bytes(padded_header(4095), env), true},
      {"header of 4,096 bytes", slot_bytes(padded_header(4096), env), false},
      {"no line feed after the header", "QVXR1\n" + *write_compact(header_for(env)), false},
      {"ends after the header with envelopeLen 0",
       slot_with([](Json& h) { h["envelopeLen"] = 0; h["envelopeSha256"] = files::digest_hex(files::sha256("")); }, ""),
       false},
      {"one byte after the envelope", good + " ", false},
      {"one envelope byte missing", good.substr(0, good.size() - 1), false},
      {"an eighth key", slot_with([](Json& h) { h["comment"] = "x"; }), false},
      {"a repeated key", slot_bytes(edited_line(env, R"("revision":3,)", R"("revision":3,"revision":3,)"), env), false},
      {"the array form", slot_bytes(array_form(env), env), false},
      {"text after the object", slot_bytes(*write_compact(header_for(env)) + "{}", env), false},
      {"savedDigest absent", slot_with([](Json& h) { h.erase("savedDigest"); }), true},
      {"savedDigest lowercase hex", slot_with([](Json& h) { h["savedDigest"] = std::string(64, 'a'); }), true},
      {"savedDigest uppercase hex", slot_with([](Json& h) { h["savedDigest"] = std::string(64, 'A'); }), false},
      {"revision 0", slot_with([](Json& h) { h["revision"] = 0; }), false},
      {"negative revision", slot_with([](Json& h) { h["revision"] = -1; }), false},
      {"revision beyond 64 bits", slot_bytes(edited_line(env, R"("revision":3)", R"("revision":18446744073709551616)"), env), false},
      {"revision of the largest 64-bit value", slot_bytes(edited_line(env, R"("revision":3)", R"("revision":18446744073709551615)"), env), true},
      {"revision as text", slot_with([](Json& h) { h["revision"] = "3"; }), false},
      {"missing savedAt", slot_with([](Json& h) { h.erase("savedAt"); }), false},
      {"digest of the envelope in upper case",
       slot_with([&](Json& h) {
         std::string d = h["envelopeSha256"];
         for (auto& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         h["envelopeSha256"] = d;
       }),
       false},
      {"digest of other bytes", slot_with([](Json& h) { h["envelopeSha256"] = files::digest_hex(files::sha256("x")); }),
       false},
      {"file name of 160 Cyrillic letters", slot_with([](Json& h) { h["fileName"] = cyrillic(160); }), true},
      {"file name of 161 Cyrillic letters", slot_with([](Json& h) { h["fileName"] = cyrillic(161); }), false},
      {"savedAt with a space", slot_with([](Json& h) { h["savedAt"] = "2025-03-01 10:00"; }), false},
      {"encrypted false before a protected envelope", slot_with([](Json&) {}, locked_env), false},
      {"encrypted true before a protected envelope", slot_with([](Json& h) { h["encrypted"] = true; }, locked_env),
       true},
      {"encrypted true before a plain envelope", slot_with([](Json& h) { h["encrypted"] = true; }), false},
      {"an envelope that is not a workspace", slot_with([](Json&) {}, R"({"format":"other"})"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "slot-b.qvxr", c.bytes);
    SlotState state = read_recovery_slot(dir.path(), 1);
    EXPECT_EQ(state.valid(), c.valid);
    EXPECT_EQ(state.corrupt(), !c.valid);
  }
}

TEST(RecoverySlotReader, ReturnsTheCopyItWasBuiltFrom) {
  TempDir dir;
  const std::string env = protected_envelope(false);
  RecoveryRecord record{"План.stowra", std::string(64, 'c'), "2025-03-01T10:00:00.123Z"};
  write_file(dir / "slot-a.qvxr", build_slot_file(42, record, true, env));
  SlotState state = read_recovery_slot(dir.path(), 0);
  ASSERT_TRUE(state.valid());
  EXPECT_EQ(state.copy->revision, 42u);
  EXPECT_EQ(state.copy->record, record);
  EXPECT_TRUE(state.copy->encrypted);
  EXPECT_EQ(state.copy->envelope, env);
  // The header keys stand in their fixed order.
  std::string file = files::testing::read_file(dir / "slot-a.qvxr");
  EXPECT_TRUE(file.starts_with("QVXR1\n{\"revision\":42,\"fileName\":\"План.stowra\",\"savedDigest\":\"cccc"));
  EXPECT_NE(file.find("\"savedAt\":\"2025-03-01T10:00:00.123Z\",\"encrypted\":true,\"envelopeLen\":"),
            std::string::npos);
}

TEST(RecoverySlotReader, MissingAndUnreadableFilesAreTold) {
  TempDir dir;
  EXPECT_EQ(read_recovery_slot(dir.path(), 0).kind, SlotState::Kind::missing);

  // A symbolic link to a valid slot is not followed.
  testing::put_slot(dir.path(), 1, 5);
  ASSERT_EQ(::symlink((dir / "slot-b.qvxr").c_str(), (dir / "slot-a.qvxr").c_str()), 0);
  EXPECT_TRUE(read_recovery_slot(dir.path(), 0).corrupt());
  EXPECT_TRUE(read_recovery_slot(dir.path(), 1).valid());

  // A directory in a slot's place, and a file one byte over the bound,
  // which is refused by its size without being read.
  TempDir other;
  std::filesystem::create_directory(other / "slot-a.qvxr");
  EXPECT_TRUE(read_recovery_slot(other.path(), 0).corrupt());
  write_file(other / "slot-b.qvxr", "QVXR1\n");
  ASSERT_EQ(::truncate((other / "slot-b.qvxr").c_str(), static_cast<off_t>(kSlotFileLimit + 1)), 0);
  EXPECT_TRUE(read_recovery_slot(other.path(), 1).corrupt());
}

TEST(RecoveryRecordRules, CheckEachField) {
  struct RecordCase {
    const char* name;
    RecoveryRecord record;
    bool valid;
  };
  const std::string stamp = "2025-03-01T10:00:00.000Z";
  const RecordCase cases[] = {
      {"plain", {"Plan.stowra", std::nullopt, stamp}, true},
      {"empty name", {"", std::nullopt, stamp}, false},
      {"slash", {"a/b", std::nullopt, stamp}, false},
      {"backslash", {"a\\b", std::nullopt, stamp}, false},
      {"tab", {"a\tb", std::nullopt, stamp}, false},
      {"delete", {"a\x7f", std::nullopt, stamp}, false},
      {"C1 control U+0085", {"a\xC2\x85", std::nullopt, stamp}, false},
      {"U+00A0 is not a control", {"a\xC2\xA0", std::nullopt, stamp}, true},
      {"160 letters", {cyrillic(160), std::nullopt, stamp}, true},
      {"161 letters", {cyrillic(161), std::nullopt, stamp}, false},
      {"digest of 64 lowercase hex", {"p", std::string(64, 'f'), stamp}, true},
      {"digest of 63", {"p", std::string(63, 'f'), stamp}, false},
      {"digest with a non-hex letter", {"p", std::string(63, 'f') + "g", stamp}, false},
      {"savedAt of 40 bytes", {"p", std::nullopt, std::string(40, '1')}, true},
      {"savedAt of 41 bytes", {"p", std::nullopt, std::string(41, '1')}, false},
      {"empty savedAt", {"p", std::nullopt, ""}, false},
      {"savedAt with a slash", {"p", std::nullopt, "2025/03/01"}, false},
      {"savedAt with an offset", {"p", std::nullopt, "2025-03-01T10:00:00+01:00"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = validate_recovery_record(c.record);
    EXPECT_EQ(result.has_value(), c.valid);
    if (!result) {
      EXPECT_EQ(result.error(), files::FileErrorKind::bad_record);
    }
  }
}

}  // namespace
}  // namespace stowra::recovery
