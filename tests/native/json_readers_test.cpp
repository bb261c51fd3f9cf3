// Every JSON reader of the shell against the same damaged texts: a 0x00 byte
// after the value or inside a text, and a leading byte-order mark, are refused
// wherever the input must be one JSON value and nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/command_table.h"
#include "app/dispatcher.h"
#include "cloud/cookie_jar.h"
#include "common/json.h"
#include "common/record.h"
#include "common/json_scan.h"
#include "files_fixture.h"
#include "ipc_frame/ipc_frame.h"
#include "platform/headless/headless_shell.h"
#include "recovery/slot_file.h"
#include "recovery_fixture.h"
#include "security/secret_json.h"
#include "support/command_transcript.h"
#include "vault/record_reader.h"

namespace stowra {
namespace {

// A reader under test: `sample` is a text it accepts, with "~" marking a place
// inside a JSON text where a NUL byte can go.
struct Reader {
  const char* name;
  std::string sample;
  std::function<bool(const std::string&)> accepts;
  bool byte_order_mark_allowed = false;
};

std::string with_nul_inside(std::string sample) {
  sample.replace(sample.find('~'), 1, std::string(1, '\0'));
  return sample;
}
std::string without_marker(std::string sample) {
  sample.erase(sample.find('~'), 1);
  return sample;
}

// Command bodies, through the dispatcher and a handler that decodes its record.
struct Note {
  std::string text;
  static constexpr auto fields() { return std::tuple{field("text", &Note::text)}; }
};
Reply note(Context& ctx, const Json& args) {
  auto req = decode_input<Note>(ctx, args);
  if (!req) return req.error();
  return Reply::unit();
}
const CommandEntry kNoteCommand[] = {{"host_respond_close", note}};

bool command_body_accepted(const std::string& body) {
  StateRegistry states;
  testing::Transcript transcript(states);
  return transcript.reply(kNoteCommand, "host_respond_close", body).starts_with("reply 200 ");
}

bool listen_accepted(const std::string& body) {
  platform::headless::HeadlessShell shell;
  platform::ShellConfig config;
  config.page_origin = "stowra://localhost";
  config.window.label = "main";
  config.granted_commands = {"plugin:event|listen"};
  shell.build_and_run(config, nullptr);
  auto reply = shell.call("plugin:event|listen", body);
  return reply && reply->status == 200;
}

bool slot_header_accepted(const std::string& header) {
  files::testing::TempDir dir;
  // A valid slot file with its header line replaced by the text under test.
  std::string slot = recovery::build_slot_file(1, recovery::testing::sample_record(), false,
                                               recovery::testing::plain_envelope());
  const std::size_t start = slot.find('\n') + 1;
  const std::size_t end = slot.find('\n', start);
  slot.replace(start, end - start, header);
  files::testing::write_file(dir / std::string(recovery::slot_file_name(0)), slot);
  return recovery::read_recovery_slot(dir.path(), 0).valid();
}

std::string valid_slot_header() {
  std::string slot = recovery::build_slot_file(1, recovery::testing::sample_record(), false,
                                               recovery::testing::plain_envelope());
  const std::size_t start = slot.find('\n') + 1;
  std::string header = slot.substr(start, slot.find('\n', start) - start);
  // The file name is free text: the marker goes into it.
  header.insert(header.find("Plan.stowra") + 4, "~");
  return header;
}

std::vector<Reader> readers() {
  const vault::FieldSpec stored_fields[] = {{"key", vault::FieldType::string}};
  const std::vector<vault::FieldSpec> fields(std::begin(stored_fields), std::end(stored_fields));
  return {
      {"strict reader (broker replies, routes)", R"({"a":"x~y"})",
       [](const std::string& t) { return read_strict_json(t).has_value(); }},
      {"command body", R"({"input":{"text":"x~y"}})", command_body_accepted},
      {"frame header", R"({"fileName":"a~b"})",
       [](const std::string& t) { return ipc_frame::read_header_json(t).has_value(); }},
      {"slot header", valid_slot_header(), slot_header_accepted},
      {"session jar",
       R"({"version":1,"user_id":"u~","saved_at":"2026-03-01T09:30:00Z","jar":{"cookies":[]}})",
       [](const std::string& t) { return cloud::read_jar_record(t).has_value(); }},
      {"event-service listen", R"({"event":"e~","target":{"kind":"Any"},"handler":1})", listen_accepted},
      // The decrypted snapshot, like the envelope around it, may begin with a mark.
      {"cipher plaintext", R"({"a":"x~y"})",
       [](const std::string& t) { return security::parse_secret_json(t).has_value(); },
       /*byte_order_mark_allowed=*/true},
      {"vault record", R"({"key":"k~"})",
       [fields](const std::string& t) { return vault::read_stored_record(t, fields).has_value(); }},
      {"exported JSON", R"({"a":"x~y"})",
       [](const std::string& t) {
         AcceptAnyJson any;
         return scan_json(t, any, JsonScanOptions{kMaxJsonDepth, false});
       }},
      {"workspace envelope scan", R"({"a":"x~y"})",
       [](const std::string& t) {
         AcceptAnyJson any;
         return scan_json(t, any, JsonScanOptions{SIZE_MAX, true});
       },
       /*byte_order_mark_allowed=*/true},
  };
}

TEST(JsonReaders, RefuseANulByteAndALeadingByteOrderMark) {
  for (const auto& reader : readers()) {
    SCOPED_TRACE(reader.name);
    const std::string valid = without_marker(reader.sample);
    struct Case {
      const char* name;
      std::string text;
      bool accepted;
    };
    const Case cases[] = {
        {"valid value", valid, true},
        {"trailing NUL", valid + std::string(1, '\0'), false},
        {"trailing NUL then more bytes", valid + std::string(1, '\0') + "junk", false},
        {"NUL inside a text", with_nul_inside(reader.sample), false},
        {"leading byte-order mark", std::string(kByteOrderMark) + valid, reader.byte_order_mark_allowed},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(reader.accepts(c.text), c.accepted);
    }
  }
}

TEST(JsonReaders, ANumberFollowedByANulIsNotANumber) {
  EXPECT_TRUE(read_strict_json("123").has_value());
  EXPECT_FALSE(read_strict_json(std::string("123\0", 4)).has_value());
  EXPECT_FALSE(ipc_frame::read_header_json(std::string("123\0", 4)).has_value());
}

}  // namespace
}  // namespace stowra
