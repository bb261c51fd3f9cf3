// The command table, name matching, execution modes and the one answer of
// every call, as transcripts: request in, exact reply bytes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/command_table.h"
#include "app/dispatcher.h"
#include "common/record.h"
#include "support/bridge_doubles.h"

namespace stowra::app {
namespace {

using namespace std::chrono_literals;

// Collects the answers of calls; a responder records whether it answered.
struct Transcript {
  std::mutex m;
  std::condition_variable cv;
  std::vector<BridgeReply> replies;
  std::vector<std::thread::id> threads;
  int dropped_unanswered = 0;

  bool wait_for(std::size_t n) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, 10s, [&] { return replies.size() >= n; });
  }
};

class RecordingResponder final : public Responder {
 public:
  explicit RecordingResponder(Transcript& t) : t_(t) {}
  ~RecordingResponder() override {
    if (!answered_) {
      std::lock_guard lock(t_.m);
      ++t_.dropped_unanswered;
    }
  }
  void respond(BridgeReply reply) override {
    answered_ = true;
    std::lock_guard lock(t_.m);
    t_.replies.push_back(std::move(reply));
    t_.threads.push_back(std::this_thread::get_id());
    t_.cv.notify_all();
  }

 private:
  Transcript& t_;
  bool answered_ = false;
};

using bridge_doubles::NoEvents;
BridgeCall json_call(std::string name, std::string body = "{}") {
  return BridgeCall{std::move(name), "application/json", std::move(body), "main"};
}

struct Fixture {
  StateRegistry states;
  NoEvents events;
  Runtime runtime{RuntimeOptions{.workers = 2, .max_blocking_threads = 8}};
  CommandServices services{states, events, [this]() -> Runtime& { return runtime; }};
  Transcript transcript;

  ResponderPtr responder() { return std::make_unique<RecordingResponder>(transcript); }
};

TEST(CommandTable, EveryRoutedNameReachesItsModuleAndAnUnknownOneNothing) {
  const CommandTable& release = CommandTable::release();
  for (auto name : kCommandNames) {
    SCOPED_TRACE(std::string(name));
    auto route = release.find(name);
    ASSERT_TRUE(route.has_value());
    ASSERT_NE(route->spec, nullptr);
    EXPECT_EQ(route->spec->name, name);
    // The handler is the one the owning module binds to this name, or the
    // "unsupported" answer of a module that has not landed.
    Handler expected = unsupported_command;
    for (auto table : module_tables())
      for (const auto& e : table)
        if (e.name == name) expected = e.handler;
    EXPECT_EQ(route->handler, expected);
  }
  for (std::string_view unknown : {"File_read", "file_reads", "", "plugin:event|listen"})
    EXPECT_FALSE(release.find(unknown).has_value()) << unknown;
}

TEST(CommandTable, EveryNameHasAModuleHandlerOrIsUnsupportedNeverBoth) {
  std::multiset<std::string_view> bound;
  for (auto table : module_tables())
    for (const auto& e : table) bound.insert(e.name);
  auto unsupported = unsupported_commands();
  std::set<std::string_view> placeholders(unsupported.begin(), unsupported.end());
  EXPECT_EQ(placeholders.size(), unsupported.size()) << "a name is listed twice";
  for (auto name : kCommandNames) {
    SCOPED_TRACE(std::string(name));
    EXPECT_EQ(bound.count(name) + placeholders.count(name), 1u);
  }
  for (auto name : bound) EXPECT_NE(find_command(name), nullptr) << name;
  for (auto name : placeholders) EXPECT_NE(find_command(name), nullptr) << name;
}

TEST(CommandTable, MatchesNamesExactlyAndCaseSensitively) {
  for (auto name : kCommandNames) {
    ASSERT_NE(find_command(name), nullptr) << name;
    EXPECT_EQ(find_command(name)->name, name);
  }
  for (std::string_view miss : {"File_read", "FILE_READ", "file_read ", " file_read", "file_rea", "file_reads",
                                "", "plugin:event|listen"}) {
    EXPECT_EQ(find_command(miss), nullptr) << miss;
  }
  EXPECT_EQ(find_command(std::string_view("bridge_version\0", 15)), nullptr);
}

TEST(Dispatcher, AnUnknownNameIsNotRecognisedAndRunsNothing) {
  Fixture f;
  Dispatcher d(f.services);
  EXPECT_FALSE(d.invoke(json_call("File_read"), f.responder()));
  EXPECT_TRUE(f.transcript.replies.empty());
  EXPECT_EQ(f.transcript.dropped_unanswered, 1);
}

TEST(Dispatcher, PlaceholdersAnswerUnsupportedInEveryMode) {
  Fixture f;
  Dispatcher d(f.services);
  for (auto name : unsupported_commands()) {
    auto body = find_command(name)->body == BodyForm::frame ? BridgeCall{std::string(name),
                                                                                    "application/octet-stream",
                                                                                    std::string(4, '\0'), "main"}
                                                             : json_call(std::string(name));
    EXPECT_TRUE(d.invoke(std::move(body), f.responder()));
  }
  ASSERT_TRUE(f.transcript.wait_for(unsupported_commands().size()));
  for (const auto& r : f.transcript.replies) {
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"ok":false,"error":{"code":"unsupported"}})");
  }
}

TEST(Dispatcher, ReleaseTableAnswersBridgeVersionWithItsRecordWhateverTheBody) {
  Fixture f;
  Dispatcher d(f.services);
  for (const char* body : {"{}", "not json", R"({"input":{"x":1}})"}) {
    ASSERT_TRUE(d.invoke(json_call("bridge_version", body), f.responder()));
  }
  ASSERT_EQ(f.transcript.replies.size(), 3u);  // inline: answered before invoke returned
  for (const auto& r : f.transcript.replies) {
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, f.transcript.replies[0].body);
    auto rec = Json::parse(r.body);
    EXPECT_EQ(rec["contract"], "1.6.0");
  }
}

// Handlers standing in for real commands.
enum class Decision { save, discard, cancel };
constexpr EnumText<Decision> kDecisionTexts[] = {
    {"save", Decision::save}, {"discard", Decision::discard}, {"cancel", Decision::cancel}};
constexpr std::span<const EnumText<Decision>> enum_texts(Decision) { return kDecisionTexts; }
struct CloseResponse {
  std::string request_id;
  Decision decision{};
  static constexpr auto fields() {
    return std::tuple{field("requestId", &CloseResponse::request_id), field("decision", &CloseResponse::decision)};
  }
};

Reply respond_close(Context& ctx, const Json& args) {
  auto req = decode_input<CloseResponse>(ctx, args);
  if (!req) return req.error();
  return Reply::unit();
}
Reply version(Context&, const Json&) {
  Json rec = Json::object();
  rec["host"] = "1.6.0";
  return Reply::bare(rec);
}
Reply throws(Context&, const Json&) { throw std::runtime_error("broken"); }
struct NeverRegistered {};
Reply needs_state(Context& ctx, const Json&) {
  ctx.state<NeverRegistered>();
  return Reply::unit();
}
Reply blocking_echo(Context& ctx, const Json& args) {
  auto done = ctx.blocking([&] { return args.dump(); });
  if (!done) return Reply::error({ErrorCode::internal});
  return Reply::ok(*done);
}

const CommandEntry kTestCommands[] = {
    {"host_respond_close", respond_close}, {"bridge_version", version}, {"vault_status", throws},
    {"credential_status", needs_state},    {"file_open", blocking_echo},
};
const std::span<const CommandEntry> kTestTables[] = {kTestCommands};

TEST(Dispatcher, Transcripts) {
  struct Case {
    const char* name;
    BridgeCall call;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"bare record, body ignored", json_call("bridge_version", "not json at all"), 200, R"({"host":"1.6.0"})"},
      {"decoded record", json_call("host_respond_close", R"({"input":{"requestId":"r","decision":"save"}})"), 200,
       R"({"ok":true,"value":null})"},
      {"array form", json_call("host_respond_close", R"({"input":["r","cancel"]})"), 200,
       R"({"ok":true,"value":null})"},
      {"input missing is refused naming command and key", json_call("host_respond_close", "{}"), 400,
       "command host_respond_close missing required key input"},
      {"unknown decision is refused with the decoder's message",
       json_call("host_respond_close", R"({"input":{"requestId":"r","decision":"Save"}})"), 400,
       "invalid args `input` for command `host_respond_close`: unknown variant for field `decision`, expected one "
       "of save, discard, cancel"},
      {"a throwing handler is refused with Internal", json_call("vault_status"), 500, "Internal"},
      {"an unregistered state is refused", json_call("credential_status"), 400,
       "state not managed for command `credential_status`"},
      {"a task awaiting the blocking pool", json_call("file_open", R"({"input":1})"), 200,
       R"({"ok":true,"value":"{\"input\":1}"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    CommandTable table(kTestTables);
    Dispatcher d(f.services, table);
    ASSERT_TRUE(d.invoke(c.call, f.responder()));
    ASSERT_TRUE(f.transcript.wait_for(1));
    std::this_thread::sleep_for(1ms);
    std::lock_guard lock(f.transcript.m);
    ASSERT_EQ(f.transcript.replies.size(), 1u);
    EXPECT_EQ(f.transcript.replies[0].status, c.status);
    EXPECT_EQ(f.transcript.replies[0].body, c.body);
    EXPECT_EQ(f.transcript.dropped_unanswered, 0);
  }
}

TEST(Dispatcher, InlineCommandsAnswerBeforeReturningTasksOnAWorker) {
  Fixture f;
  CommandTable table(kTestTables);
  Dispatcher d(f.services, table);
  ASSERT_TRUE(d.invoke(json_call("bridge_version"), f.responder()));
  {
    std::lock_guard lock(f.transcript.m);
    ASSERT_EQ(f.transcript.replies.size(), 1u);  // already answered
    EXPECT_EQ(f.transcript.threads[0], std::this_thread::get_id());
  }
  ASSERT_TRUE(d.invoke(json_call("file_open", R"({"input":0})"), f.responder()));
  ASSERT_TRUE(f.transcript.wait_for(2));
  std::lock_guard lock(f.transcript.m);
  EXPECT_NE(f.transcript.threads[1], std::this_thread::get_id());
}

TEST(Dispatcher, ConcurrentTaskCallsAnswerOnceEach) {
  Fixture f;
  CommandTable table(kTestTables);
  Dispatcher d(f.services, table);
  constexpr int kCalls = 100;
  for (int i = 0; i < kCalls; ++i)
    ASSERT_TRUE(d.invoke(json_call("file_open", R"({"input":)" + std::to_string(i) + "}"), f.responder()));
  ASSERT_TRUE(f.transcript.wait_for(kCalls));
  std::this_thread::sleep_for(20ms);
  std::lock_guard lock(f.transcript.m);
  ASSERT_EQ(f.transcript.replies.size(), static_cast<std::size_t>(kCalls));
  std::set<std::string> bodies;
  for (const auto& r : f.transcript.replies) bodies.insert(r.body);
  EXPECT_EQ(bodies.size(), static_cast<std::size_t>(kCalls));
  EXPECT_EQ(f.transcript.dropped_unanswered, 0);
}

TEST(OnceResponder, AnswersExactlyOnceAndADroppedOneAnswersInternal) {
  Transcript t;
  {
    OnceResponder once(std::make_unique<RecordingResponder>(t));
    once.send({200, "application/json", "first"});
    once.send({200, "application/json", "second"});
  }
  {
    OnceResponder dropped(std::make_unique<RecordingResponder>(t));
  }
  ASSERT_EQ(t.replies.size(), 2u);
  EXPECT_EQ(t.replies[0].body, "first");
  EXPECT_EQ(t.replies[1].status, 500);
  EXPECT_EQ(t.replies[1].body, "internal");
  EXPECT_EQ(t.dropped_unanswered, 0);
}

TEST(Dispatcher, ATaskThatNeverRunsStillAnswers) {
  Transcript t;
  StateRegistry states;
  NoEvents events;
  {
    // The runtime refuses the task: the call's state is dropped unanswered.
    auto rt = std::make_unique<Runtime>(RuntimeOptions{.workers = 1, .max_blocking_threads = 1});
    CommandServices services{states, events, [&]() -> Runtime& { throw std::runtime_error("no runtime"); }};
    CommandTable table(kTestTables);
    Dispatcher d(services, table);
    EXPECT_ANY_THROW(d.invoke(json_call("file_open", R"({"input":0})"), std::make_unique<RecordingResponder>(t)));
  }
  ASSERT_EQ(t.replies.size(), 1u);
  EXPECT_EQ(t.replies[0].body, "internal");
}

}  // namespace
}  // namespace stowra::app
