// The host side of the IPC frame: reading request frames and writing replies.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/command.h"
#include "ipc_frame/ipc_frame.h"
#include "support/bridge_doubles.h"

namespace stowra::ipc_frame {
namespace {

// Byte i takes bits 8*i to 8*i+7, so the lowest byte comes first whatever the byte order of the
// host: le32(10) gives 0a 00 00 00.
std::string le32(std::uint32_t n) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((n >> (8 * i)) & 0xff);
  return s;
}
// The length counts the header alone. The payload has no length of its own and runs to the end of
// the body. For the header ["a",2] the prefix is 07 00 00 00.
std::string frame_of(std::string_view header, std::string_view payload) {
  return le32(static_cast<std::uint32_t>(header.size())) + std::string(header) + std::string(payload);
}

// The order in fields() is also the order of the array form, so ["a",2] sets name to "a" and
// revision to 2.
struct Head {
  std::string name;
  std::uint64_t revision = 0;
  static constexpr auto fields() {
    return std::tuple{field("name", &Head::name), field("revision", &Head::revision)};
  }
};

// A header of exactly `size` bytes: {"name":"xxx…","revision":1}
std::string header_of_size(std::size_t size) {
  // The shell is 24 bytes and the name fills the rest, so a size of 65536 needs 65,512 letters.
  // The size must be at least 24, because the unsigned subtraction would wrap below that.
  const std::string shell = R"({"name":"","revision":1})";
  return R"({"name":")" + std::string(size - shell.size(), 'x') + R"(","revision":1})";
}

using bridge_doubles::NoEvents;
struct Case {
  const char* name;
  std::string body;
  bool accepted;
};

TEST(IpcFrameReader, LayoutAndHeaderChecks) {
  StateRegistry states;
  NoEvents events;
  CommandServices services{states, events};
  // One MiB is far above the 65,536 bytes a header may have, so the case that uses it shows that
  // the limit does not count the payload.
  const std::string big_payload(1 << 20, '\xab');
  // The refused lengths aim at arithmetic slips. le32(10) is followed by only 7 bytes. 0x80000010
  // turns negative when read as a signed number, and 0xffffffff + 4 wraps to 3 in 32 bits, which
  // would pass a careless size check against a body of 104 bytes.
  const Case cases[] = {
      {"plain frame", frame_of(R"({"name":"a","revision":2})", "payload"), true},
      {"array form header", frame_of(R"(["a",2])", "p"), true},
      {"empty payload (an empty file)", frame_of(R"({"name":"a","revision":2})", ""), true},
      {"payload with every byte value", frame_of(R"(["a",2])", std::string("\0\xff\r\n", 4) + big_payload), true},
      {"white space around the header value", frame_of(" \n[\"a\",2]\t ", "p"), true},
      {"header of exactly 65,536 bytes", frame_of(header_of_size(65536), "p"), true},
      {"header of 65,537 bytes", frame_of(header_of_size(65537), "p"), false},
      {"empty body", "", false},
      {"three bytes", std::string(3, '\0'), false},
      {"exactly 4 bytes, N = 0: the empty header is not JSON", le32(0), false},
      {"body shorter than N + 4", le32(10) + R"(["a",2])", false},
      {"high bit set in the length", le32(0x80000010u) + R"(["a",2])", false},
      {"length 0xffffffff", le32(0xffffffffu) + std::string(100, ' '), false},
      {"two objects inside the header", frame_of(R"({"name":"a","revision":2}{"x":1})", ""), false},
      {"unknown member in the header", frame_of(R"({"name":"a","revision":2,"x":1})", ""), false},
      {"missing member in the header", frame_of(R"({"name":"a"})", ""), false},
      {"repeated member in the header", frame_of(R"({"name":"a","name":"b","revision":2})", ""), false},
      {"header not UTF-8", frame_of("[\"\xc3\x28\",2]", ""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Context ctx("recovery_commit", Context::BodyKind::frame, c.body, std::nullopt, services);
    auto frame = read_frame<Head>(ctx, JsonBodyAnswer::framed_body_expected);
    // An assertion and not an expectation, because the code below reads either the error or the
    // value. A mismatch ends the whole test, so later cases do not run.
    ASSERT_EQ(frame.has_value(), c.accepted);
    if (!c.accepted) {
      // The decoder's message is not passed on.
      EXPECT_EQ(frame.error(), CommandError{ErrorCode::invalid_request});
      continue;
    }
    // Three bytes are enough: the longest accepted header is 65,536 bytes, stored as 00 00 01 00.
    // The casts keep bytes of 0x80 and above from being extended as negative numbers.
    auto n = static_cast<unsigned char>(c.body[0]) | static_cast<unsigned char>(c.body[1]) << 8 |
             static_cast<unsigned char>(c.body[2]) << 16;
    // With an empty payload the offset equals the body size, which substr allows and answers with
    // an empty string.
    EXPECT_EQ(frame->payload, c.body.substr(4 + n));
  }
}

TEST(IpcFrameReader, AJsonBodyIsAnOutcomeNotARefusal) {
  StateRegistry states;
  NoEvents events;
  CommandServices services{states, events};
  Context ctx("file_save", Context::BodyKind::json, "{}", std::nullopt, services);
  auto with_message = read_frame<Head>(ctx, JsonBodyAnswer::framed_body_expected);
  ASSERT_FALSE(with_message);
  EXPECT_EQ(*write_command_outcome(CommandOutcome::failure(with_message.error())),
            R"({"ok":false,"error":{"code":"invalid_request","message":"framed body expected"}})");
  // The second argument alone decides the answer here. Without a message the member is left out of
  // the reply, not written as an empty text.
  auto silent = read_frame<Head>(ctx, JsonBodyAnswer::no_message);
  ASSERT_FALSE(silent);
  EXPECT_EQ(*write_command_outcome(CommandOutcome::failure(silent.error())),
            R"({"ok":false,"error":{"code":"invalid_request"}})");
}

TEST(IpcFrameWriter, LengthHeaderThenPayload) {
  Json header = Json::object();
  header["ok"] = false;
  header["error"] = Json::object({{"code", "not_found"}});
  // The explicit length is needed because the payload begins with a NUL, where a plain C string
  // would end.
  std::string payload("\0\x01", 2);
  auto frame = write_frame(header, payload);
  // The members stand in the order they were added, with no white space. The text is 41 bytes, so
  // the prefix is 29 00 00 00 and the whole frame has 47 bytes.
  const std::string text = R"({"ok":false,"error":{"code":"not_found"}})";
  EXPECT_EQ(frame, le32(static_cast<std::uint32_t>(text.size())) + text + payload);
  auto parts = split_frame(frame);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->header, text);
  EXPECT_EQ(parts->payload, payload);
  // A failure frame has an empty payload.
  EXPECT_EQ(split_frame(write_frame(header, ""))->payload, "");
}

TEST(IpcFrameWriter, AHeaderThatCannotBeWrittenIsAProgrammingError) {
  // The byte 0xff never occurs in UTF-8, so this string has no JSON text. The caller learns of it
  // by an exception, not by an error value.
  EXPECT_THROW(write_frame(Json(std::string("\xff")), ""), std::logic_error);
}

}  // namespace
}  // namespace stowra::ipc_frame
