// recovery_commands_test.cpp: the four recovery commands as the page calls
// them, through the dispatcher and the release command table: request bodies
// in, exact reply bytes out.
#include <gtest/gtest.h>

#include <future>

#include "app/dispatcher.h"
#include "common/reply.h"
#include "common/runtime.h"
#include "common/state_registry.h"
#include "files/service.h"
#include "files_fixture.h"
#include "platform/headless/scripted_dialogs.h"
#include "recovery/store.h"
#include "recovery_fixture.h"
#include "support/bridge_doubles.h"

namespace stowra::recovery {
namespace {

using files::testing::read_file;
using files::testing::TempDir;
using testing::plain_envelope;
using testing::put_damaged_slot;
using testing::put_slot;

using bridge_doubles::NoEvents;
using bridge_doubles::PromiseResponder;

// Builds a frame: the header's length in four bytes, lowest first, then the header, then the
// payload up to the end. A header of 300 bytes starts with 2C 01 00 00. The payload's length is
// not stored, so it is whatever follows the header.
std::string frame_of(std::string_view header, std::string_view payload) {
  std::string frame(4, '\0');
  auto n = static_cast<std::uint32_t>(header.size());
  for (int i = 0; i < 4; ++i) frame[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return frame + std::string(header) + std::string(payload);
}

// One reply in a form that is easy to compare. The payload stays empty unless the reply was a
// frame.
struct Wire {
  int status = 0;
  std::string text;     // JSON reply, refusal text, or a reply frame's header
  std::string payload;  // a reply frame's payload
};

// Runs the real file service and recovery store behind the dispatcher, with only the dialogs, the
// events and the responder replaced by doubles. Each test gets its own directory and so starts
// with an empty store.
class RecoveryCommands : public ::testing::Test {
 protected:
  RecoveryCommands() {
    states_.emplace<files::FileService>(dialogs_);
    states_.emplace<RecoveryStore>(dir_.path());
  }

  // Sends one command as the view "main" and blocks until its reply has arrived, so calls in a
  // test run strictly one after another.
  Wire call(const std::string& name, const std::string& content_type, std::string body) {
    // The responder answers through this local promise, which therefore has to live until the
    // future has been read.
    std::promise<BridgeReply> promise;
    auto future = promise.get_future();
    EXPECT_TRUE(dispatcher_.invoke({name, content_type, std::move(body), "main"},
                                   std::make_unique<PromiseResponder>(promise)));
    BridgeReply reply = future.get();
    Wire wire{reply.status, reply.body, ""};
    // Only a frame is taken apart. JSON replies and refusals keep their whole body as text.
    if (reply.content_type == kFrameContentType) {
      std::uint32_t n = 0;
      // Undoes the length written by frame_of. The step through unsigned char matters for bytes
      // from 0x80 up: a length of 200 is the byte C8, which as a signed char would be extended to
      // FFFFFFC8.
      for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(reply.body[static_cast<std::size_t>(i)])) << (8 * i);
      wire.text = reply.body.substr(4, n);
      wire.payload = reply.body.substr(4 + n);
    }
    return wire;
  }
  Wire json(const std::string& name, const std::string& body) { return call(name, kJsonContentType, body); }
  // The envelope travels as raw bytes in the payload, while only the record and the expected
  // revision are JSON.
  Wire commit(const std::string& header, std::string_view envelope) {
    return call("recovery_commit", kFrameContentType, frame_of(header, envelope));
  }
  Wire read() { return json("recovery_read", "{}"); }

  // Members are destroyed from the bottom up, so the dispatcher and the runtime go before the
  // services they use, and the directory goes last, after the store working in it.
  TempDir dir_;
  platform::ScriptedDialogs dialogs_;
  StateRegistry states_;
  NoEvents events_;
  Runtime runtime_{RuntimeOptions{2, 16}};
  app::Dispatcher dispatcher_{CommandServices{states_, events_, [this]() -> Runtime& { return runtime_; }}};
};

// Only the member, without the outer braces, so that a test can close it directly or add an
// expectedRevision after it.
constexpr const char* kRecord = R"("record":{"fileName":"Plan.stowra","savedAt":"2025-03-01T10:00:00.000Z"})";

TEST_F(RecoveryCommands, AFreshInstallationReadsMissing) {
  Wire wire = read();
  EXPECT_EQ(wire.status, 200);
  // An empty store is a normal answer with status 200, not an error. The reply still names every
  // field, with null for the copies.
  EXPECT_EQ(wire.text, R"({"status":"missing","record":null,"previous":null,"original":false})");
  EXPECT_EQ(wire.payload, "");
}

TEST_F(RecoveryCommands, CommitThenReadGivesTheSameBytesBack) {
  const std::string first = plain_envelope("first");
  EXPECT_EQ(commit(std::string("{") + kRecord + "}", first).text, R"({"ok":true,"value":{"revision":1}})");
  // expectedRevision null means no current copy is expected, like leaving it out.
  EXPECT_EQ(commit(std::string("{") + kRecord + R"(,"expectedRevision":null})", first).text,
            R"({"ok":false,"error":{"code":"recovery_conflict","detail":{"currentRevision":1}}})");
  // Text outside ASCII and a large body, to show that the payload passes through unchanged at a
  // size well beyond the other tests' envelopes.
  const std::string second = plain_envelope("second \xD0\xB6", 300'000);
  const std::string header =
      R"({"record":{"fileName":"План.stowra","savedDigest":")" + std::string(64, 'a') +
      R"(","savedAt":"2025-03-01T10:05:00.000Z"},"expectedRevision":1})";
  // The header names revision 1, which is the current one, so the commit is accepted and the
  // number goes up by one.
  EXPECT_EQ(commit(header, second).text, R"({"ok":true,"value":{"revision":2}})");

  Wire wire = read();
  // The newest copy is described in full, and the one before it only by revision and time. The
  // payload belongs to the newest.
  EXPECT_EQ(wire.text, R"({"status":"ready","record":{"revision":2,"fileName":"План.stowra","savedDigest":")" +
                           std::string(64, 'a') +
                           R"(","savedAt":"2025-03-01T10:05:00.000Z"},)"
                           R"("previous":{"revision":1,"savedAt":"2025-03-01T10:00:00.000Z"},"original":false})");
  EXPECT_EQ(wire.payload, second);
}

TEST_F(RecoveryCommands, AStoreThatCannotBeWrittenSendsItsCopyWithTheUnavailableStatus) {
  // Written before the mount, since nothing can be put in the directory once it is read-only.
  put_slot(dir_.path(), 0, 3, plain_envelope("kept"));
  testing::ReadOnlyMount mount(dir_.path());
  // Mounting depends on the rights of the account running the tests, so without them the test is
  // skipped and does not fail.
  if (!mount.ready()) GTEST_SKIP() << "a read-only bind mount needs the right to mount";
  Wire wire = read();
  // Although the store cannot be written, the kept copy is sent along, so the page can still offer
  // the work in it.
  EXPECT_EQ(wire.text, R"({"status":"unavailable","record":{"revision":3,"fileName":"Plan.stowra","savedDigest":null,)"
                       R"("savedAt":"2025-03-01T10:00:00.000Z"},"previous":null,"error":{"code":"recovery_unavailable"},"original":false})");
  EXPECT_EQ(wire.payload, plain_envelope("kept"));
  // The expected revision is the right one, so the refusal is about the store and not a conflict.
  EXPECT_EQ(commit(std::string("{") + kRecord + R"(,"expectedRevision":3})", plain_envelope()).text,
            R"({"ok":false,"error":{"code":"recovery_unavailable"}})");
}

TEST_F(RecoveryCommands, MalformedCommitsAreInvalidRequests) {
  struct Case {
    const char* name;
    std::string content_type;
    std::string body;
  };
  const std::string env = plain_envelope();
  // The second body is shorter than the four length bytes. The third announces a header of 16
  // bytes but has only two after the length. In the rest the frame itself is sound, and the fault
  // lies in the header's JSON, the record's values or the envelope.
  const Case cases[] = {
      {"a JSON body", kJsonContentType, R"({"input":{}})"},
      {"a short frame", kFrameContentType, std::string("\x02\x00", 2)},
      {"a header length beyond the body", kFrameContentType, std::string("\x10\x00\x00\x00{}", 6)},
      {"an extra key in the record", kFrameContentType,
       frame_of(R"({"record":{"fileName":"a","savedAt":"b","size":3}})", env)},
      {"an extra key in the head", kFrameContentType, frame_of(std::string("{") + kRecord + R"(,"size":3})", env)},
      {"two values in the header", kFrameContentType, frame_of(std::string("{") + kRecord + "}{}", env)},
      {"a negative expected revision", kFrameContentType,
       frame_of(std::string("{") + kRecord + R"(,"expectedRevision":-1})", env)},
      {"a record that breaks its rules", kFrameContentType,
       frame_of(R"({"record":{"fileName":"a/b","savedAt":"2025"}})", env)},
      {"a payload that is no envelope", kFrameContentType, frame_of(std::string("{") + kRecord + "}", "{}")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Wire wire = call("recovery_commit", c.content_type, c.body);
    // These are refused with an ordinary 200 reply that carries the error as JSON, unlike the
    // bridge refusals that clear and export give for missing arguments.
    EXPECT_EQ(wire.status, 200);
    EXPECT_EQ(wire.text, R"({"ok":false,"error":{"code":"invalid_request"}})");
  }
  // Nothing but the lock file is there after nine refused commits, so none of them left a slot or
  // a partial file behind.
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"recovery.lock"});
}

TEST_F(RecoveryCommands, ClearNeedsTheCurrentRevision) {
  ASSERT_EQ(commit(std::string("{") + kRecord + "}", plain_envelope()).status, 200);
  Wire missing = json("recovery_clear", R"({"input":{}})");
  EXPECT_NE(missing.status, 200);  // refused at the bridge, before the store
  // A wrong revision clears nothing and reports the current one, so the next call with revision 1
  // still finds the copy.
  EXPECT_EQ(json("recovery_clear", R"({"input":{"expectedRevision":2}})").text,
            R"({"ok":false,"error":{"code":"recovery_conflict","detail":{"currentRevision":1}}})");
  EXPECT_EQ(json("recovery_clear", R"({"input":{"expectedRevision":1}})").text, R"({"ok":true,"value":null})");
  EXPECT_EQ(read().text, R"({"status":"missing","record":null,"previous":null,"original":false})");
}

TEST_F(RecoveryCommands, AFallbackReadTellsOfTheDamagedCopy) {
  // The valid copy is in one slot and the damaged one in the other, so the store has to choose by
  // validity.
  put_slot(dir_.path(), 1, 5, plain_envelope("five"));
  put_damaged_slot(dir_.path(), 0);
  Wire wire = read();
  // The status is "ready" and an error is present at the same time: the copy can be used, and the
  // error only tells that another was lost. The damaged copy is not listed as previous.
  EXPECT_EQ(wire.text,
            R"({"status":"ready","record":{"revision":5,"fileName":"Plan.stowra","savedDigest":null,)"
            R"("savedAt":"2025-03-01T10:00:00.000Z"},"previous":null,"error":{"code":"recovery_corrupt",)"
            R"("message":"a damaged copy was kept aside; the latest valid copy is shown","detail":{"fallback":true}},)"
            R"("original":false})");
  EXPECT_EQ(wire.payload, plain_envelope("five"));
}

TEST_F(RecoveryCommands, ALockedStoreIsAStatusAndAnError) {
  RecoveryStore owner(dir_.path());
  // This read makes the second store take the lock, which it keeps while it lives. The fixture's
  // own store, built earlier, has not been used yet and so does not hold it.
  ASSERT_EQ(owner.read().status, ReadStatus::missing);
  // A read reports the lock as a status with the usual fields, while a commit reports the same
  // code as a plain failure.
  EXPECT_EQ(read().text,
            R"({"status":"locked","record":null,"previous":null,"error":{"code":"recovery_locked"},"original":false})");
  EXPECT_EQ(commit(std::string("{") + kRecord + "}", plain_envelope()).text,
            R"({"ok":false,"error":{"code":"recovery_locked"}})");
}

TEST_F(RecoveryCommands, TheDamagedOriginalIsExportedThroughTheSaveDialog) {
  const std::string export_body = R"({"input":{"suggestedName":"Stowra-recovery-original.qvxr"}})";
  // With no damaged copy there is nothing to export, and the command fails before it opens a
  // dialog; the count of dialogs further down depends on this.
  EXPECT_EQ(json("recovery_export_original", export_body).text, R"({"ok":false,"error":{"code":"not_found"}})");

  // The size expected below is this text's length: five characters, a line feed and thirteen more
  // make 19. The other slot's content is only five bytes, so the number also tells which of the
  // two is offered as the original.
  put_damaged_slot(dir_.path(), 0, "QVXR1\nbroken header");
  put_damaged_slot(dir_.path(), 1, "other");
  EXPECT_EQ(read().text, R"({"status":"corrupt","record":null,"previous":null,"original":true,"originalBytes":19})");

  TempDir out;
  // No path stands for a cancelled dialog. The reply is then not ok but carries "cancelled" in
  // place of an error, and the damaged copy can still be exported afterwards.
  dialogs_.answer_save(std::nullopt);
  EXPECT_EQ(json("recovery_export_original", export_body).text, R"({"ok":false,"cancelled":true})");
  // Given without an extension, to show that ".qvxr" is added to both the written file and the
  // name reported.
  dialogs_.answer_save(out / "saved");
  Wire saved = json("recovery_export_original", export_body);
  Json reply = Json::parse(saved.text);
  // Stops here on failure, as the following lines read members that only a successful reply has.
  ASSERT_EQ(reply["ok"], true) << saved.text;
  EXPECT_EQ(reply["value"]["delivery"], "durable");
  EXPECT_EQ(reply["value"]["descriptor"]["displayName"], "saved.qvxr");
  EXPECT_EQ(reply["value"]["descriptor"]["size"], 19);
  EXPECT_EQ(read_file(out / "saved.qvxr"), "QVXR1\nbroken header");
  auto asked = dialogs_.save_asked();
  // Three exports were requested but only two dialogs were opened, as the first had nothing to
  // save.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].filter.label, "Stowra recovery copy");
  EXPECT_EQ(asked[1].filter.extensions, std::vector<std::string>{"qvxr"});
  EXPECT_EQ(asked[1].suggested_name, "Stowra-recovery-original.qvxr");

  // The exported file's handle can be shown but not read.
  std::string ref = reply["value"]["descriptor"]["ref"];
  Wire read_back = json("file_read", R"({"input":{"ref":")" + ref + R"(","maxBytes":100}})");
  EXPECT_EQ(read_back.text, R"({"ok":false,"error":{"code":"invalid_request"}})");

  // Without a suggested name the request is refused at the bridge, so the status itself is not
  // 200.
  EXPECT_NE(json("recovery_export_original", R"({"input":{}})").status, 200);
}

}  // namespace
}  // namespace stowra::recovery
