// files_commands_test.cpp: file_open, file_read, file_save and file_export as
// the page calls them, on real files, with scripted dialogs.
#include <sys/stat.h>

#include <functional>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "files/commands.h"
#include "files/durable_writer.h"
#include "files/handles.h"
#include "files/service.h"
#include "files/sha256.h"
#include "files_command_harness.h"
#include "files_fixture.h"

namespace stowra::files {
namespace {

using namespace std::chrono_literals;
using testing::CommandHarness;
using testing::mode_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

const std::string kEnvelope =
    R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":{"format":"vessora-workspace"}})";
const std::string kOtherEnvelope =
    R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":{"format":"vessora-workspace","n":2}})";

std::string open_body(const std::string& purpose, const std::string& accept, std::uint64_t max_bytes = 78643200) {
  return R"({"input":{"purpose":")" + purpose + R"(","accept":)" + accept +
         R"(,"maxBytes":)" + std::to_string(max_bytes) + "}}";
}
std::string read_body(const std::string& ref, std::optional<std::string> digest = std::nullopt,
                      std::uint64_t max_bytes = 78643200) {
  std::string body = R"({"input":{"ref":")" + ref + "\"";
  if (digest) body += R"(,"expectedDigest":")" + *digest + "\"";
  return body + R"(,"maxBytes":)" + std::to_string(max_bytes) + "}}";
}
std::string existing_head(const std::string& ref, std::optional<std::string> digest = std::nullopt,
                          const std::string& content = R"({"kind":"text","mediaType":"application/json"})") {
  std::string target = R"({"kind":"existing","ref":")" + ref + "\"";
  if (digest) target += R"(,"expectedDigest":")" + *digest + "\"";
  return R"({"target":)" + target + R"(},"content":)" + content + "}";
}
std::string new_head(const std::string& suggested, const std::string& accept) {
  return R"({"target":{"kind":"new","suggestedName":")" + suggested + R"(","accept":)" + accept +
         R"(},"content":{"kind":"text","mediaType":"application/json"}})";
}
std::string export_head(const std::string& suggested, const std::string& kind, const std::string& media_type) {
  return R"({"suggestedName":")" + suggested + R"(","content":{"kind":")" + kind + R"(","mediaType":")" +
         media_type + R"("}})";
}

const std::string kWorkspaceFilter = R"({"description":"Workspaces","extensions":["stowra"]})";
const std::string kWorkspaceAccept = "[" + kWorkspaceFilter + "]";

class FileCommands : public ::testing::Test {
 protected:
  // Opens `path` through file_open for `purpose` and returns its ref.
  std::string open(const std::filesystem::path& path, const std::string& purpose = "workspace",
                   const std::string& accept = kWorkspaceAccept) {
    harness.dialogs.answer_open(path);
    auto reply = harness.call_json("file_open", open_body(purpose, accept));
    EXPECT_TRUE(reply.json["ok"].get<bool>()) << reply.text;
    return reply.json["value"]["ref"].get<std::string>();
  }
  std::string digest_of(const std::string& content) { return digest_hex(sha256(content)); }

  TempDir dir;
  CommandHarness harness;
};

TEST_F(FileCommands, OpenNormalisesTheFilterAndDescribesTheChosenFile) {
  write_file(dir / "Plan.STOWRA", kEnvelope);
  harness.dialogs.answer_open(dir / "Plan.STOWRA");
  auto reply = harness.call_json(
      "file_open",
      open_body("workspace", R"([{"description":"Stowra files","extensions":[".STOWRA","json"]},)"
                             R"({"description":"more","extensions":["..json"]}])"));
  ASSERT_TRUE(reply.json["ok"].get<bool>()) << reply.text;
  auto asked = harness.dialogs.open_asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].filter.label, "Stowra files");
  EXPECT_EQ(asked[0].filter.extensions, (std::vector<std::string>{"stowra", "json"}));
  const Json& d = reply.json["value"];
  EXPECT_EQ(d["displayName"], "Plan.STOWRA");
  EXPECT_EQ(d["size"], kEnvelope.size());
  EXPECT_EQ(d["digest"], digest_of(kEnvelope));
  EXPECT_EQ(d["kind"], "stowra");
  EXPECT_TRUE(d["modifiedAt"].is_string());
  EXPECT_EQ(d["ref"].get<std::string>().size(), 32u);
}

TEST_F(FileCommands, OpenRefusesBadRequestsBeforeAnyDialog) {
  struct Case {
    const char* name;
    std::string body;
    std::string error;
  };
  const Case cases[] = {
      {"an extension outside the purpose", open_body("workspace", R"([{"description":"","extensions":["txt"]}])"),
       R"({"code":"invalid_request","message":"extension not allowed for this purpose"})"},
      {"an empty extension", open_body("workspace", R"([{"description":"","extensions":["."]}])"),
       R"({"code":"invalid_request","message":"extension not allowed for this purpose"})"},
      {"no filters", open_body("workspace", "[]"), R"({"code":"invalid_request","message":"no extensions"})"},
      {"a filter without extensions", open_body("cargo-table", R"([{"description":"x","extensions":[]}])"),
       R"({"code":"invalid_request","message":"no extensions"})"},
      {"maxBytes zero", open_body("workspace", kWorkspaceAccept, 0),
       R"({"code":"invalid_request","message":"maxBytes must be positive"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = harness.call_json("file_open", c.body);
    EXPECT_EQ(reply.text, R"({"ok":false,"error":)" + c.error + "}");
  }
  EXPECT_TRUE(harness.dialogs.open_asked().empty());

  for (const char* bad : {R"({"input":{"purpose":"photos","accept":[],"maxBytes":1}})",
                          R"({"input":{"purpose":"workspace","accept":[],"maxBytes":1,"extra":1}})",
                          R"({"input":{"purpose":"workspace","accept":[]}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(harness.call_json("file_open", bad).status, 200);  // refused at the bridge
  }
}

TEST_F(FileCommands, OpenChecksTheChosenFile) {
  write_file(dir / "big.stowra", std::string(1001, 'x'));
  write_file(dir / "photo.png", "png");
  write_file(dir / "real.stowra", kEnvelope);
  std::filesystem::create_symlink(dir / "real.stowra", dir / "link.stowra");
  ::mkfifo((dir / "pipe.stowra").c_str(), 0600);
  struct Case {
    const char* name;
    std::filesystem::path chosen;
    std::string body;
    std::string reply;
  };
  const Case cases[] = {
      {"larger than maxBytes", dir / "big.stowra", open_body("workspace", kWorkspaceAccept, 1000),
       R"({"ok":false,"error":{"code":"file_too_large","detail":{"limitBytes":1000}}})"},
      {"an extension the purpose allows but the page did not ask for", dir / "photo.png",
       open_body("pdf-import", R"([{"description":"Docs","extensions":["csv","pdf"]}])"),
       R"({"ok":false,"error":{"code":"invalid_extension"}})"},
      {"a symbolic link", dir / "link.stowra", open_body("workspace", kWorkspaceAccept),
       R"({"ok":false,"error":{"code":"symlink_refused"}})"},
      {"a named pipe", dir / "pipe.stowra", open_body("workspace", kWorkspaceAccept),
       R"({"ok":false,"error":{"code":"symlink_refused"}})"},
      {"a file that vanished", dir / "gone.stowra", open_body("workspace", kWorkspaceAccept),
       R"({"ok":false,"error":{"code":"not_found"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness.dialogs.answer_open(c.chosen);
    EXPECT_EQ(harness.call_json("file_open", c.body).text, c.reply);
  }
  EXPECT_EQ(harness.service().registry().handle_count(), 0u);  // a failed open registers nothing

  harness.dialogs.answer_open(std::nullopt);
  EXPECT_EQ(harness.call_json("file_open", open_body("workspace", kWorkspaceAccept)).text,
            R"({"ok":false,"cancelled":true})");
}

TEST_F(FileCommands, OnlyOneFileDialogIsOpenAtATime) {
  write_file(dir / "a.stowra", kEnvelope);
  std::promise<void> first_shown, release_first;
  auto released = release_first.get_future().share();
  std::atomic<bool> holding{true};
  harness.dialogs.set_on_ask([&] {
    if (holding.exchange(false)) {
      first_shown.set_value();
      released.wait();
    }
  });
  harness.dialogs.answer_open(dir / "a.stowra");
  auto first = std::async(std::launch::async,
                          [&] { return harness.call_json("file_open", open_body("workspace", kWorkspaceAccept)); });
  // Bounded: a first call that never reaches its dialog fails here instead of hanging.
  if (first_shown.get_future().wait_for(10s) != std::future_status::ready) {
    release_first.set_value();
    FAIL() << "the first dialog was never shown";
  }

  const std::string locked = R"({"ok":false,"error":{"code":"file_locked","message":"a file dialog is already open"}})";
  EXPECT_EQ(harness.call_json("file_open", open_body("workspace", kWorkspaceAccept)).text, locked);
  EXPECT_EQ(harness.call_frame("file_save", new_head("x", kWorkspaceFilter), kEnvelope).text, locked);
  EXPECT_EQ(harness.call_frame("file_export", export_head("r", "text", "text/csv"), "a;b").text, locked);
  release_first.set_value();
  ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(first.get().json["ok"].get<bool>());

  // The flag is cleared once the dialog returned, also after a dismissal.
  harness.dialogs.answer_open(std::nullopt);
  EXPECT_EQ(harness.call_json("file_open", open_body("workspace", kWorkspaceAccept)).text,
            R"({"ok":false,"cancelled":true})");
  harness.dialogs.answer_open(dir / "a.stowra");
  EXPECT_TRUE(harness.call_json("file_open", open_body("workspace", kWorkspaceAccept)).json["ok"].get<bool>());
}

TEST_F(FileCommands, ReadHandsOverTheOpenedContentInAFrame) {
  write_file(dir / "plan.stowra", kEnvelope);
  std::string ref = open(dir / "plan.stowra");
  auto reply = harness.call_json("file_read", read_body(ref, digest_of(kEnvelope)));
  ASSERT_EQ(reply.status, 200);
  ASSERT_TRUE(reply.frame_header.has_value()) << reply.text;
  const Json& header = *reply.frame_header;
  EXPECT_EQ(header["ok"], true);
  EXPECT_EQ(header["value"]["encoding"], "utf-8");
  EXPECT_EQ(header["value"]["descriptor"]["ref"], ref);
  EXPECT_EQ(header["value"]["descriptor"]["digest"], digest_of(kEnvelope));
  EXPECT_EQ(reply.frame_payload, kEnvelope);

  write_file(dir / "table.csv", std::string("a\0\xFF;b", 5));
  std::string table = open(dir / "table.csv", "cargo-table", R"([{"description":"","extensions":["csv"]}])");
  auto bytes = harness.call_json("file_read", read_body(table));
  ASSERT_TRUE(bytes.frame_header.has_value());
  EXPECT_EQ((*bytes.frame_header)["value"]["encoding"], "bytes");
  EXPECT_EQ(bytes.frame_payload, std::string("a\0\xFF;b", 5));
}

TEST_F(FileCommands, ReadRefusesWhatIsNotTheOpenedFile) {
  write_file(dir / "plan.stowra", kEnvelope);
  write_file(dir / "edited.stowra", kEnvelope);
  write_file(dir / "bad.json", "{\"a\":\"\xC3(\"}");
  std::string plan = open(dir / "plan.stowra");
  std::string edited = open(dir / "edited.stowra");
  std::string bad = open(dir / "bad.json", "workspace", R"([{"description":"","extensions":["json"]}])");
  write_file(dir / "edited.stowra", kOtherEnvelope);
  std::string upper = digest_of(kEnvelope);
  for (char& c : upper) c = static_cast<char>(std::toupper(c));

  struct Case {
    const char* name;
    std::string body;
    std::string header;
  };
  const Case cases[] = {
      {"edited after the open, without expectedDigest", read_body(edited),
       R"({"ok":false,"error":{"code":"file_changed"}})"},
      {"an uppercase digest", read_body(plan, upper), R"({"ok":false,"error":{"code":"file_changed"}})"},
      {"another digest", read_body(plan, digest_of("x")), R"({"ok":false,"error":{"code":"file_changed"}})"},
      {"an invented ref", read_body(std::string(32, 'a')), R"({"ok":false,"error":{"code":"invalid_request"}})"},
      {"maxBytes zero", read_body(plan, std::nullopt, 0),
       R"({"ok":false,"error":{"code":"invalid_request","message":"maxBytes must be positive"}})"},
      {"maxBytes below the size", read_body(plan, std::nullopt, 10),
       R"({"ok":false,"error":{"code":"file_too_large","detail":{"limitBytes":10}}})"},
      {"JSON that is not UTF-8", read_body(bad),
       R"({"ok":false,"error":{"code":"invalid_request","message":"file is not UTF-8 text"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = harness.call_json("file_read", c.body);
    ASSERT_TRUE(reply.frame_header.has_value()) << reply.text;
    EXPECT_EQ(reply.frame_header->dump(), c.header);
    EXPECT_TRUE(reply.frame_payload.empty());
  }
}

TEST_F(FileCommands, SaveOverAnOpenedWorkspaceIsGuardedByItsDigest) {
  write_file(dir / "plan.stowra", kEnvelope, 0640);
  std::string ref = open(dir / "plan.stowra");
  auto saved = harness.call_frame("file_save", existing_head(ref, digest_of(kEnvelope)), kOtherEnvelope);
  ASSERT_TRUE(saved.json["ok"].get<bool>()) << saved.text;
  const Json& value = saved.json["value"];
  EXPECT_EQ(value["descriptor"]["ref"], ref);
  EXPECT_EQ(value["descriptor"]["digest"], digest_of(kOtherEnvelope));
  EXPECT_EQ(value["replaced"], true);
  EXPECT_EQ(value["delivery"], "durable");
  EXPECT_EQ(read_file(dir / "plan.stowra"), kOtherEnvelope);
  EXPECT_EQ(mode_of(dir / "plan.stowra"), 0640u);

  // The handle now describes the new content: reading it works, and a save
  // with the digest from before the last save is refused.
  auto read = harness.call_json("file_read", read_body(ref, digest_of(kOtherEnvelope)));
  ASSERT_TRUE(read.frame_header.has_value());
  EXPECT_EQ((*read.frame_header)["ok"], true);
  EXPECT_EQ(harness.call_frame("file_save", existing_head(ref, digest_of(kEnvelope)), kEnvelope).text,
            R"({"ok":false,"error":{"code":"file_changed"}})");
  EXPECT_TRUE(harness.call_frame("file_save", existing_head(ref), kEnvelope).json["ok"].get<bool>());
}

TEST_F(FileCommands, SaveOverAFileAnotherProgramChangedIsRefused) {
  struct Case {
    const char* name;
    void (*change)(const std::filesystem::path&);
  };
  const Case cases[] = {
      {"edited", [](const std::filesystem::path& p) { write_file(p, kOtherEnvelope); }},
      {"deleted", [](const std::filesystem::path& p) { std::filesystem::remove(p); }},
      {"replaced by the same content with a new inode",
       [](const std::filesystem::path& p) {
         write_file(p.string() + ".new", kEnvelope);
         std::filesystem::rename(p.string() + ".new", p);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir here;
    auto path = here / "plan.stowra";
    write_file(path, kEnvelope);
    std::string ref = open(path);
    c.change(path);
    std::string before = std::filesystem::exists(path) ? read_file(path) : "";
    auto entries = here.entries();
    EXPECT_EQ(harness.call_frame("file_save", existing_head(ref), "{\"format\":\"vessora-workspace-file\","
                                 "\"schemaVersion\":1,\"includesSecrets\":false,\"data\":{}}").text,
              R"({"ok":false,"error":{"code":"file_changed"}})");
    EXPECT_EQ(here.entries(), entries);  // no temporary file left
    if (std::filesystem::exists(path)) {
      EXPECT_EQ(read_file(path), before);
    }
  }
}

TEST_F(FileCommands, SaveRefusesHandlesItMayNotWriteThrough) {
  write_file(dir / "table.csv", "a;b");
  write_file(dir / "old.json", kEnvelope);
  write_file(dir / "locked.stowra", kEnvelope);
  std::string table = open(dir / "table.csv", "cargo-table", R"([{"description":"","extensions":["csv"]}])");
  std::string json = open(dir / "old.json", "workspace", R"([{"description":"","extensions":["json"]}])");
  std::string locked = open(dir / "locked.stowra");
  ::chmod((dir / "locked.stowra").c_str(), 0444);
  struct Case {
    const char* name;
    std::string ref;
    std::string reply;
  };
  const Case cases[] = {
      {"a cargo table", table, R"({"ok":false,"error":{"code":"invalid_request"}})"},
      {"an unknown ref", std::string(32, 'b'), R"({"ok":false,"error":{"code":"invalid_request"}})"},
      {"a workspace opened from JSON", json, R"({"ok":false,"error":{"code":"invalid_extension"}})"},
      {"a file without write permission", locked,
       R"({"ok":false,"error":{"code":"permission_denied","detail":{"readOnly":true}}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(harness.call_frame("file_save", existing_head(c.ref), kEnvelope).text, c.reply);
  }
  EXPECT_EQ(read_file(dir / "old.json"), kEnvelope);
}

TEST_F(FileCommands, ASecondSaveThroughABusyRefIsLockedNotQueued) {
  write_file(dir / "plan.stowra", kEnvelope);
  std::string ref = open(dir / "plan.stowra");
  // A save through this ref is under way.
  ASSERT_TRUE(harness.service().registry().claim_for_write(ref, HandleClass::workspace));
  EXPECT_EQ(harness.call_frame("file_save", existing_head(ref), kOtherEnvelope).text,
            R"({"ok":false,"error":{"code":"file_locked"}})");
  EXPECT_EQ(read_file(dir / "plan.stowra"), kEnvelope);
  harness.service().registry().update_handle_entry(ref, std::nullopt);
  EXPECT_TRUE(harness.call_frame("file_save", existing_head(ref), kOtherEnvelope).json["ok"].get<bool>());

  // Two real saves at once: one writes, the other is refused, none waits.
  std::string now = digest_of(kOtherEnvelope);
  std::string big = kEnvelope.substr(0, kEnvelope.size() - 2) + R"(,"pad":")" + std::string(30 << 20, 'p') + "\"}}";
  auto save = [&] { return harness.call_frame("file_save", existing_head(ref, now), big).text; };
  auto a = std::async(std::launch::async, save);
  auto b = std::async(std::launch::async, save);
  std::vector<std::string> replies = {a.get(), b.get()};
  std::sort(replies.begin(), replies.end());
  EXPECT_EQ(replies[1].rfind(R"({"ok":true,)", 0), 0u) << replies[1];
  // The loser either overlapped the winner (locked) or came after it (its digest is stale).
  EXPECT_TRUE(replies[0] == R"({"ok":false,"error":{"code":"file_locked"}})" ||
              replies[0] == R"({"ok":false,"error":{"code":"file_changed"}})")
      << replies[0];
  EXPECT_EQ(read_file(dir / "plan.stowra"), big);
}

TEST_F(FileCommands, SaveChecksFrameContentAndEnvelope) {
  write_file(dir / "plan.stowra", kEnvelope);
  std::string ref = open(dir / "plan.stowra");
  const std::string bytes_content = R"({"kind":"bytes","mediaType":"application/json"})";
  const std::string no_export = R"({"ok":false,"error":{"code":"invalid_request","message":"file_save writes workspace text; use file_export"}})";
  const std::string invalid = R"({"ok":false,"error":{"code":"invalid_request"}})";
  struct Case {
    const char* name;
    std::string head;
    std::string payload;
    std::string reply;
  };
  const Case cases[] = {
      {"bytes", existing_head(ref, std::nullopt, bytes_content), kEnvelope, no_export},
      {"a media type parameter",
       existing_head(ref, std::nullopt, R"({"kind":"text","mediaType":"application/json; charset=utf-8"})"),
       kEnvelope, no_export},
      {"a capital in the media type",
       existing_head(ref, std::nullopt, R"({"kind":"text","mediaType":"Application/json"})"), kEnvelope,
       no_export},
      {"an unknown header member", R"({"target":{"kind":"existing","ref":")" + ref +
                                       R"("},"content":{"kind":"text","mediaType":"application/json"},"x":1})",
       kEnvelope, invalid},
      {"an unknown target kind", R"({"target":{"kind":"other","ref":")" + ref +
                                      R"("},"content":{"kind":"text","mediaType":"application/json"}})",
       kEnvelope, invalid},
      {"a new target member on an existing target",
       R"({"target":{"kind":"existing","ref":")" + ref +
           R"(","suggestedName":"x"},"content":{"kind":"text","mediaType":"application/json"}})",
       kEnvelope, invalid},
      {"not an envelope", existing_head(ref), R"({"format":"something else"})", invalid},
      {"a plain envelope carrying the AI key", existing_head(ref),
       R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,)"
       R"("data":{"personalAI":{"settings":{"apiKey":"sk-or-v1-0123"}}}})",
       invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(harness.call_frame("file_save", c.head, c.payload).text, c.reply);
  }
  EXPECT_EQ(read_file(dir / "plan.stowra"), kEnvelope);

  EXPECT_EQ(harness.call_json("file_save", R"({"input":{}})").text,
            R"({"ok":false,"error":{"code":"invalid_request","message":"framed body expected"}})");
  EXPECT_EQ(harness.call_raw("file_save", std::string("\x05\x00\x00\x00{}", 6)).text, invalid);  // short
  EXPECT_EQ(harness.call_raw("file_save", std::string("\x01\x00\x01\x00", 4)).text, invalid);    // N too big
}

TEST_F(FileCommands, SaveAcceptsExactlyTheWorkspaceFileLimit) {
  write_file(dir / "plan.stowra", kEnvelope);
  std::string ref = open(dir / "plan.stowra");
  std::string head = R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":{"pad":")";
  std::string tail = "\"}}";
  std::string exact = head + std::string(kWorkspaceFileLimit - head.size() - tail.size(), 'p') + tail;
  auto saved = harness.call_frame("file_save", existing_head(ref), exact);
  EXPECT_TRUE(saved.json["ok"].get<bool>()) << saved.text.substr(0, 200);
  EXPECT_EQ(std::filesystem::file_size(dir / "plan.stowra"), kWorkspaceFileLimit);
  exact.insert(head.size(), "p");
  EXPECT_EQ(harness.call_frame("file_save", existing_head(ref), exact).text,
            R"({"ok":false,"error":{"code":"file_too_large","detail":{"limitBytes":78643200}}})");
}

TEST_F(FileCommands, SaveAsAsksForANewFileAndRegistersIt) {
  harness.dialogs.answer_save(dir / "Load plan");  // the dialog gave no extension
  auto saved = harness.call_frame("file_save", new_head("  Load plan.json ", R"({"description":" ","extensions":["STOWRA"]})"),
                                  kEnvelope);
  ASSERT_TRUE(saved.json["ok"].get<bool>()) << saved.text;
  auto asked = harness.dialogs.save_asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].suggested_name, "Load plan.stowra");
  EXPECT_EQ(asked[0].filter.label, "Stowra workspace");
  EXPECT_EQ(asked[0].filter.extensions, std::vector<std::string>{"stowra"});
  EXPECT_EQ(saved.json["value"]["replaced"], false);
  EXPECT_EQ(saved.json["value"]["descriptor"]["displayName"], "Load plan.stowra");
  EXPECT_EQ(read_file(dir / "Load plan.stowra"), kEnvelope);

  // The new handle may be saved over next time.
  std::string ref = saved.json["value"]["descriptor"]["ref"];
  EXPECT_TRUE(harness.call_frame("file_save", existing_head(ref, digest_of(kEnvelope)), kOtherEnvelope)
                  .json["ok"].get<bool>());

  // Onto an existing file the user confirmed in the dialog.
  harness.dialogs.answer_save(dir / "Load plan.stowra");
  auto replaced = harness.call_frame("file_save", new_head("x", kWorkspaceFilter), kEnvelope);
  EXPECT_EQ(replaced.json["value"]["replaced"], true);
  EXPECT_EQ(read_file(dir / "Load plan.stowra"), kEnvelope);
}

// The folder a "Save As" dialog of this harness starts in; the dialog is dismissed.
std::optional<std::filesystem::path> save_dialog_folder(CommandHarness& harness) {
  harness.dialogs.answer_save(std::nullopt);
  auto reply = harness.call_frame("file_save", new_head("next", kWorkspaceFilter), kEnvelope);
  EXPECT_EQ(reply.text, R"({"ok":false,"cancelled":true})");
  auto asked = harness.dialogs.save_asked();
  return asked.empty() ? std::nullopt : asked.back().folder;
}

TEST_F(FileCommands, TheSaveDialogStartsWhereTheLastWorkspaceFileWasAlsoAfterARestart) {
  const std::filesystem::path record = dir / "data" / "workspace-folder";  // the data folder does not exist yet
  struct Case {
    const char* how;
    std::function<void(CommandHarness&, const std::filesystem::path&)> touch;
  };
  const Case cases[] = {
      {"saved as", [](CommandHarness& h, const std::filesystem::path& file) {
         h.dialogs.answer_save(file);
         ASSERT_TRUE(h.call_frame("file_save", new_head("hamburg-4711", kWorkspaceFilter), kEnvelope).json["ok"].get<bool>());
       }},
      {"opened", [](CommandHarness& h, const std::filesystem::path& file) {
         write_file(file, kEnvelope);
         h.dialogs.answer_open(file);
         ASSERT_TRUE(h.call_json("file_open", open_body("workspace", kWorkspaceAccept)).json["ok"].get<bool>());
       }},
      {"saved over", [](CommandHarness& h, const std::filesystem::path& file) {
         write_file(file, kEnvelope);
         h.dialogs.answer_open(file);
         std::string ref = h.call_json("file_open", open_body("workspace", kWorkspaceAccept)).json["value"]["ref"];
         // Another file moves the remembered folder away first, the save brings it back.
         h.dialogs.answer_save(file.parent_path().parent_path() / "elsewhere.stowra");
         ASSERT_TRUE(h.call_frame("file_save", new_head("x", kWorkspaceFilter), kEnvelope).json["ok"].get<bool>());
         ASSERT_TRUE(h.call_frame("file_save", existing_head(ref), kOtherEnvelope).json["ok"].get<bool>());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::filesystem::remove(record);
    const std::filesystem::path folder = dir / c.how;
    std::filesystem::create_directories(folder);
    {
      CommandHarness first;
      first.service().last_folder().attach(record);
      EXPECT_EQ(save_dialog_folder(first), std::nullopt);  // nothing remembered: the dialog's default
      c.touch(first, folder / "hamburg-4711.stowra");
      EXPECT_EQ(save_dialog_folder(first), folder);
    }
    CommandHarness restarted;
    restarted.service().last_folder().attach(record);
    EXPECT_EQ(save_dialog_folder(restarted), folder);
    EXPECT_EQ(restarted.dialogs.save_asked().back().suggested_name, "next.stowra");
  }
}

TEST_F(FileCommands, ARememberedFolderThatIsGoneOrAForeignRecordFallsBackToTheDialogDefault) {
  const std::filesystem::path record = dir / "workspace-folder";
  std::filesystem::create_directories(dir / "ports");
  {
    CommandHarness first;
    first.service().last_folder().attach(record);
    first.dialogs.answer_save(dir / "ports" / "plan.stowra");
    ASSERT_TRUE(first.call_frame("file_save", new_head("plan", kWorkspaceFilter), kEnvelope).json["ok"].get<bool>());
    // A cargo table is no workspace file: it moves nothing.
    write_file(dir / "table.csv", "a,b\n");
    first.dialogs.answer_open(dir / "table.csv");
    ASSERT_TRUE(first.call_json("file_open", open_body("cargo-table", R"([{"description":"","extensions":["csv"]}])"))
                    .json["ok"].get<bool>());
  }
  EXPECT_EQ(read_file(record).substr(0, read_file(record).find('\n')), (dir / "ports").native());
  std::filesystem::remove_all(dir / "ports");
  {
    CommandHarness restarted;
    restarted.service().last_folder().attach(record);
    EXPECT_EQ(save_dialog_folder(restarted), std::nullopt);
  }
  for (const std::string& text : {std::string(), std::string("relative/folder"), dir.path().native() + "\n/etc"}) {
    SCOPED_TRACE(text);
    write_file(record, text);
    CommandHarness restarted;
    restarted.service().last_folder().attach(record);
    EXPECT_EQ(save_dialog_folder(restarted), std::nullopt);
  }
}

// The file a "Save As" dialog of this harness may write over without asking, after a restart.
std::optional<std::filesystem::path> replaced_without_asking(const std::filesystem::path& record, const char* name) {
  CommandHarness restarted;
  restarted.service().last_folder().attach(record);
  restarted.dialogs.answer_save(std::nullopt);
  restarted.call_frame("file_save", new_head(name, kWorkspaceFilter), kEnvelope);
  auto asked = restarted.dialogs.save_asked();
  return asked.empty() ? std::nullopt : asked.back().replace_without_asking;
}

TEST_F(FileCommands, AfterARestartTheWorkspaceIsWrittenBackToItsOwnUnchangedFileWithoutTheReplaceQuestion) {
  const std::filesystem::path record = dir / "workspace-folder";
  std::filesystem::create_directories(dir / "ports");
  const std::filesystem::path file = dir / "ports" / "hamburg-4711.stowra";
  {
    CommandHarness first;
    first.service().last_folder().attach(record);
    first.dialogs.answer_save(file);
    ASSERT_TRUE(first.call_frame("file_save", new_head("hamburg-4711", kWorkspaceFilter), kEnvelope).json["ok"].get<bool>());
    // In the same run the page holds the file's handle: a dialog save is a "save as", and asks.
    first.dialogs.answer_save(std::nullopt);
    first.call_frame("file_save", new_head("hamburg-4711", kWorkspaceFilter), kEnvelope);
    EXPECT_EQ(first.dialogs.save_asked().back().replace_without_asking, std::nullopt);
  }
  EXPECT_EQ(replaced_without_asking(record, "hamburg-4711"), file);
  // Another name in that folder is asked about as always.
  EXPECT_EQ(replaced_without_asking(record, "bremen"), std::nullopt);
  // So is the file once another program changed it.
  write_file(file, kOtherEnvelope);
  EXPECT_EQ(replaced_without_asking(record, "hamburg-4711"), std::nullopt);

  // A file handed over from outside is read by the page: that file is proposed next.
  const std::filesystem::path handed = dir / "ports" / "kiel.stowra";
  write_file(handed, kEnvelope);
  {
    CommandHarness first;
    first.service().last_folder().attach(record);
    first.dialogs.answer_open(handed);
    std::string ref = first.call_json("file_open", open_body("workspace", kWorkspaceAccept)).json["value"]["ref"];
    ASSERT_TRUE(first.call_json("file_read", read_body(ref)).text.size() > 0);
  }
  EXPECT_EQ(replaced_without_asking(record, "kiel"), handed);
}

TEST_F(FileCommands, SaveAsRefusals) {
  write_file(dir / "taken.stowra", "keep");
  struct Case {
    const char* name;
    std::string accept;
    std::optional<std::filesystem::path> chosen;
    std::string reply;
  };
  const Case cases[] = {
      {"another extension", R"({"description":"","extensions":["json"]})", std::nullopt,
       R"({"ok":false,"error":{"code":"invalid_request","message":"extension not allowed for this purpose"}})"},
      {"no extension", R"({"description":"","extensions":[]})", std::nullopt,
       R"({"ok":false,"error":{"code":"invalid_request","message":"no extensions"}})"},
      {"dismissed", kWorkspaceFilter, std::nullopt,
       R"({"ok":false,"cancelled":true})"},
      {"the appended name exists", kWorkspaceFilter, dir / "taken",
       R"({"ok":false,"error":{"code":"invalid_extension","detail":{"existingAppendedName":true}}})"},
      {"no file name", kWorkspaceFilter, std::filesystem::path("/"),
       R"({"ok":false,"error":{"code":"invalid_name"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool asks = std::string(c.name) != "another extension" && std::string(c.name) != "no extension";
    if (asks) harness.dialogs.answer_save(c.chosen);
    EXPECT_EQ(harness.call_frame("file_save", new_head("x", c.accept), kEnvelope).text, c.reply);
  }
  EXPECT_EQ(read_file(dir / "taken.stowra"), "keep");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"taken.stowra"});
}

// Another program creates the chosen name while the new content is written.
class RivalCreatesTarget {
 public:
  RivalCreatesTarget() {
    set_before_rename_hook([](const std::filesystem::path& target) { write_file(target, "theirs"); });
  }
  ~RivalCreatesTarget() { set_before_rename_hook(nullptr); }
};

TEST_F(FileCommands, SaveAsNeverOverwritesAFileCreatedBeforeTheRename) {
  harness.dialogs.answer_save(dir / "race.stowra");
  {
    RivalCreatesTarget rival;
    EXPECT_EQ(harness.call_frame("file_save", new_head("race", kWorkspaceFilter), kEnvelope).text,
              R"({"ok":false,"error":{"code":"file_changed"}})");
  }
  EXPECT_EQ(read_file(dir / "race.stowra"), "theirs");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"race.stowra"});  // no temporary file left
}

TEST_F(FileCommands, AWrittenFileWithoutAHandleIsReportedAsWritten) {
  // Every handle is being written, so the new file cannot be registered.
  for (int i = 0; i < 32; ++i) {
    auto ref = harness.service().registry().register_handle(
        HandleEntry{dir / ("busy" + std::to_string(i)), {}, 0, HandleClass::workspace});
    ASSERT_TRUE(ref);
    ASSERT_TRUE(harness.service().registry().claim_for_write(*ref, HandleClass::workspace));
  }
  harness.dialogs.answer_save(dir / "kept.stowra");
  auto saved = harness.call_frame("file_save", new_head("kept", kWorkspaceFilter), kEnvelope);
  ASSERT_EQ(saved.json["ok"], true) << saved.text;
  EXPECT_EQ(saved.json["value"]["descriptor"]["ref"], "");
  EXPECT_EQ(saved.json["value"]["descriptor"]["digest"], digest_of(kEnvelope));
  EXPECT_EQ(saved.json["value"]["replaced"], false);
  EXPECT_EQ(saved.json["value"]["handleError"], Json::parse(R"({"code":"file_locked"})"));
  EXPECT_EQ(read_file(dir / "kept.stowra"), kEnvelope);

  harness.dialogs.answer_save(dir / "table.csv");
  auto exported = harness.call_frame("file_export", export_head("table", "bytes", "text/csv"), "a;b\n");
  ASSERT_EQ(exported.json["ok"], true) << exported.text;
  EXPECT_EQ(exported.json["value"]["descriptor"]["displayName"], "table.csv");
  EXPECT_EQ(exported.json["value"]["handleError"], Json::parse(R"({"code":"file_locked"})"));
  EXPECT_EQ(read_file(dir / "table.csv"), "a;b\n");
}

TEST_F(FileCommands, ExportChecksTheContentAndWritesAnUnreadableHandle) {
  const std::string pdf = "%PDF-1.7\n1 0 obj\n%%EOF\n";
  harness.dialogs.answer_save(dir / "Report.pdf");
  auto exported = harness.call_frame("file_export", export_head("  Report.PDF ", "bytes", "application/pdf"), pdf);
  ASSERT_TRUE(exported.json["ok"].get<bool>()) << exported.text;
  auto asked = harness.dialogs.save_asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].suggested_name, "Report.pdf");
  EXPECT_EQ(asked[0].filter.label, "PDF");
  EXPECT_EQ(exported.json["value"]["descriptor"]["kind"], "pdf");
  EXPECT_EQ(exported.json["value"]["delivery"], "durable");
  EXPECT_EQ(exported.json["value"].size(), 2u);
  EXPECT_EQ(read_file(dir / "Report.pdf"), pdf);

  // The ref can be shown but neither read nor saved over.
  std::string ref = exported.json["value"]["descriptor"]["ref"];
  auto read = harness.call_json("file_read", read_body(ref));
  ASSERT_TRUE(read.frame_header.has_value());
  EXPECT_EQ(read.frame_header->dump(), R"({"ok":false,"error":{"code":"invalid_request"}})");
  EXPECT_EQ(harness.call_frame("file_save", existing_head(ref), kEnvelope).text,
            R"({"ok":false,"error":{"code":"invalid_request"}})");

  // Exporting over the same file, confirmed in the dialog, replaces it.
  harness.dialogs.answer_save(dir / "Report.pdf");
  const std::string csv = "a;b\n";
  harness.dialogs.answer_save(dir / "table");
  EXPECT_TRUE(harness.call_frame("file_export", export_head("r", "bytes", "application/pdf"), pdf + "x\n%%EOF")
                  .json["ok"].get<bool>());
  EXPECT_EQ(read_file(dir / "Report.pdf"), pdf + "x\n%%EOF");
  EXPECT_TRUE(harness.call_frame("file_export", export_head("t", "text", "text/csv"), csv).json["ok"].get<bool>());
  EXPECT_EQ(read_file(dir / "table.csv"), csv);
}

// The folder an export's save dialog starts in; the dialog is dismissed.
std::optional<std::filesystem::path> export_dialog_folder(CommandHarness& harness) {
  harness.dialogs.answer_save(std::nullopt);
  auto reply = harness.call_frame("file_export", export_head("plan", "bytes", "application/pdf"), "%PDF-1.7\n%%EOF\n");
  EXPECT_EQ(reply.text, R"({"ok":false,"cancelled":true})");
  auto asked = harness.dialogs.save_asked();
  return asked.empty() ? std::nullopt : asked.back().folder;
}

TEST_F(FileCommands, AnExportStartsBesideTheWorkspaceFileElseWhereTheLastExportWentElseAtHome) {
  const std::string pdf = "%PDF-1.7\n%%EOF\n";
  const std::filesystem::path reports = dir / "reports";
  const std::filesystem::path job = dir / "job 4711";
  std::filesystem::create_directories(reports);
  std::filesystem::create_directories(job);

  // Nothing known yet: no folder, which the dialog takes as the home folder.
  EXPECT_EQ(export_dialog_folder(harness), std::nullopt);

  // Without a workspace file, the next export starts where the last one was written.
  harness.dialogs.answer_save(reports / "first.pdf");
  ASSERT_TRUE(harness.call_frame("file_export", export_head("first", "bytes", "application/pdf"), pdf).json["ok"].get<bool>());
  EXPECT_EQ(export_dialog_folder(harness), reports);

  // A workspace file the page opened puts the exports beside it, whatever was exported before.
  write_file(job / "hamburg.stowra", kEnvelope);
  harness.dialogs.answer_open(job / "hamburg.stowra");
  std::string ref = harness.call_json("file_open", open_body("workspace", kWorkspaceAccept)).json["value"]["ref"];
  ASSERT_TRUE(harness.call_json("file_read", read_body(ref)).frame_header.has_value());
  harness.dialogs.answer_save(reports / "second.pdf");
  ASSERT_TRUE(harness.call_frame("file_export", export_head("second", "bytes", "application/pdf"), pdf).json["ok"].get<bool>());
  EXPECT_EQ(export_dialog_folder(harness), job);

  // The workspace's folder gone: the last export's folder again.
  std::filesystem::remove_all(job);
  EXPECT_EQ(export_dialog_folder(harness), reports);
}

TEST_F(FileCommands, ExportRefusals) {
  const std::string unsupported =
      R"({"ok":false,"error":{"code":"invalid_request","message":"unsupported export media type"}})";
  const std::string invalid = R"({"ok":false,"error":{"code":"invalid_request"}})";
  struct Case {
    const char* name;
    std::string head;
    std::string payload;
    std::string reply;
  };
  const Case cases[] = {
      {"a capitalised media type", export_head("r", "text", "TEXT/CSV"), "a", unsupported},
      {"a media type parameter", export_head("r", "bytes", "application/pdf; x=1"), "%PDF-1 %%EOF", unsupported},
      {"a PDF sent as text", export_head("r", "text", "application/pdf"), "%PDF-1 %%EOF", unsupported},
      {"a spreadsheet sent as text",
       export_head("r", "text", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), "PK\x03\x04",
       unsupported},
      {"empty content", export_head("r", "text", "text/csv"), "", invalid},
      {"a PDF without its trailer", export_head("r", "bytes", "application/pdf"), "%PDF-1.7 no end", invalid},
      {"two JSON values", export_head("r", "text", "application/json"), "{}{}", invalid},
      {"a spreadsheet that is no ZIP",
       export_head("r", "bytes", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), "PK\x05\x06",
       invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(harness.call_frame("file_export", c.head, c.payload).text, c.reply);
  }
  EXPECT_TRUE(harness.dialogs.save_asked().empty());
  EXPECT_EQ(harness.call_json("file_export", R"({"input":{}})").text,
            R"({"ok":false,"error":{"code":"invalid_request","message":"framed body expected"}})");

  harness.dialogs.answer_save(std::nullopt);
  EXPECT_EQ(harness.call_frame("file_export", export_head("r", "text", "application/json"), "{}\n").text,
            R"({"ok":false,"cancelled":true})");
}

}  // namespace
}  // namespace stowra::files
