// The open queue's states, the launch argument filter, file URLs, and a
// batch opened from real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "files_fixture.h"
#include "opening/open_batch.h"
#include "opening/open_queue.h"
#include "opening/workspace_paths.h"
#include "platform/headless/scripted_dialogs.h"
#include "support/bridge_doubles.h"

namespace stowra::opening {
namespace {

using Batches = std::vector<OpenBatch>;

// Counting starts at 1, so numbered("/a/", 5) runs from /a/1.stowra to /a/5.stowra.
std::vector<std::string> numbered(const std::string& prefix, int count) {
  std::vector<std::string> paths;
  for (int i = 1; i <= count; ++i) paths.push_back(prefix + std::to_string(i) + ".stowra");
  return paths;
}

TEST(OpenQueue, StateTable) {
  using enum OpenSource;
  // The steps share one queue, so their order matters. waiting and dropped describe the queue
  // after the step, and dropped is a running total that stays at 2 once two paths have been lost.
  struct Step {
    const char* what;
    enum { queue, ready } op;
    std::vector<std::string> paths = {};
    OpenSource source = association;
    std::size_t waiting = 0;
    std::uint32_t dropped = 0;
    OpenBatch dispatched = {};  // the batch this step sends, if any
  };
  const auto five = numbered("/a/", 5);
  const auto more = numbered("/b/", 5);
  OpenBatch first_eight;
  for (const auto& p : five) first_eight.push_back({p, association});
  // The queue holds eight. Five paths already wait, so /b/1 to /b/3 fit while /b/4 and /b/5 are
  // dropped. Each path keeps the source it came with, even inside a mixed batch.
  for (int i = 0; i < 3; ++i) first_eight.push_back({more[i], second_instance});
  const std::vector<Step> steps = {
      {"nothing waits at first", Step::queue, {}, association, 0, 0},
      {"five wait", Step::queue, five, association, 5, 0},
      {"three more fit, two are dropped", Step::queue, more, second_instance, 8, 2},
      {"attaching sends the eight in order", Step::ready, {}, association, 0, 2, first_eight},
      {"attaching again sends nothing", Step::ready, {}, association, 0, 2},
      {"once ready, paths go out at once", Step::queue, {"/c.stowra"}, second_instance, 0, 2,
       {{"/c.stowra", second_instance}}},
      {"an empty batch is not sent", Step::queue, {}, association, 0, 2},
  };
  OpenQueue queue;
  Batches sent;
  // The receiver is set before the first step, yet paths still wait. Only make_ready() lets them
  // go out.
  queue.set_dispatch([&sent](OpenBatch batch) { sent.push_back(std::move(batch)); });
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // Taken before the step, so the checks below see just what this step sent.
    const auto before = sent.size();
    if (step.op == Step::queue)
      queue.queue_paths(step.paths, step.source);
    else
      queue.make_ready();
    EXPECT_EQ(queue.waiting().size(), step.waiting);
    EXPECT_EQ(queue.dropped(), step.dropped);
    if (step.dispatched.empty()) {
      EXPECT_EQ(sent.size(), before);
    } else {
      // Exactly one more batch: the eight waiting paths go out together, not one by one. The
      // assertion also guards the call to back().
      ASSERT_EQ(sent.size(), before + 1);
      EXPECT_EQ(sent.back(), step.dispatched);
    }
  }
}

TEST(WorkspacePaths, ArgumentFilter) {
  struct Case {
    const char* argument;
    const char* base;
    std::optional<std::string> path;
  };
  // A relative argument is joined to the base as written, with "..\" and "." parts left in place;
  // an absolute one ignores the base, and an empty base changes nothing. The extension matches in
  // either case but needs a name before it, and a leading dash is refused even if the rest looks
  // like a workspace.
  const std::vector<Case> cases = {
      {"/tmp/plan.STOWRA", "/home/u", "/tmp/plan.STOWRA"},
      {"b.stowra", "/home/u", "/home/u/b.stowra"},
      {"../x/./b.stowra", "/home/u", "/home/u/../x/./b.stowra"},
      {"b.stowra", "", "b.stowra"},
      {"-psn_0_1234", "/home/u", std::nullopt},
      {"--automation", "/home/u", std::nullopt},
      {"-x.stowra", "/home/u", std::nullopt},
      {"", "/home/u", std::nullopt},
      {"notes.txt", "/home/u", std::nullopt},
      {"plan.json", "/home/u", std::nullopt},
      {".stowra", "/home/u", std::nullopt},
      {"/tmp/.stowra", "/home/u", std::nullopt},
      {"plan.stowra.bak", "/home/u", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(is_workspace_argument(c.argument, c.base), c.path);
  }
  // Outside the table because its const char* would end at the NUL. The length of 10 covers the
  // "a", the NUL and the 8 bytes after it.
  EXPECT_EQ(is_workspace_argument(std::string("a\0b.stowra", 10), "/"), std::nullopt);
}

TEST(WorkspacePaths, LaunchArgumentsStopAtTheEighthAcceptedPath) {
  // The first entry is the program and the next two are refused. None of them counts towards the
  // limit, so eight of the twelve paths that follow are still taken.
  std::vector<std::string> arguments{"/usr/bin/stowra", "-psn_0_1234", "notes.txt"};
  for (const auto& p : numbered("p", 12)) arguments.push_back(p);
  auto paths = collect_launch_files(arguments, "/w");
  // Collection stops at p8, and p9 to p12 are left out. front() and back() need a vector that is
  // not empty, hence the assertion.
  ASSERT_EQ(paths.size(), 8u);
  EXPECT_EQ(paths.front(), "/w/p1.stowra");
  EXPECT_EQ(paths.back(), "/w/p8.stowra");
  // The program path itself is never taken.
  EXPECT_TRUE(collect_launch_files(std::vector<std::string>{"/x/stowra.stowra"}, "/").empty());
}

TEST(WorkspacePaths, OnlyLocalFileUrlsOfWorkspaces) {
  // An empty host and "localhost" both mean this machine, and %20 is decoded to a space. The
  // others fail for one reason each: another host, another scheme, another extension, a broken
  // escape and a query.
  const std::vector<std::string> urls{
      "file:///home/u/My%20Plan.stowra", "file://localhost/tmp/b.STOWRA", "file://server/share/c.stowra",
      "https://stowra.app/d.stowra",     "file:///tmp/e.json",            "file:///tmp/bad%zz.stowra",
      "file:///tmp/f.stowra?x=1",
  };
  // Refused addresses are skipped without ending the list, and the accepted ones keep their order.
  EXPECT_EQ(workspace_paths_from_urls(urls),
            (std::vector<std::string>{"/home/u/My Plan.stowra", "/tmp/b.STOWRA"}));
}

TEST(OpenBatch, AnnouncesEachOpenedFileThenTheSecondLaunchOnce) {
  files::testing::TempDir dir;
  files::testing::write_file(dir / "a.stowra", "{}");
  files::testing::write_file(dir / "b.stowra", "{\"x\":1}");
  // Sparse files: the size is what counts, not the bytes.
  files::testing::write_file(dir / "limit.stowra", "");
  // Exactly the limit, which must still open. The next file is one byte larger and must be
  // refused, so the pair fixes the boundary.
  std::filesystem::resize_file(dir / "limit.stowra", kMaxOpenedFileBytes);
  files::testing::write_file(dir / "over.stowra", "");
  std::filesystem::resize_file(dir / "over.stowra", kMaxOpenedFileBytes + 1);
  platform::ScriptedDialogs dialogs;
  files::FileService service(dialogs);
  bridge_doubles::RecordingEvents events;
  // Both sources are mixed, and files that fail stand between files that open. This shows that a
  // failure does not stop the batch.
  open_batch_blocking(service, events,
                      {{(dir / "a.stowra").string(), OpenSource::association},
                       {(dir / "missing.stowra").string(), OpenSource::second_instance},
                       {(dir / "b.stowra").string(), OpenSource::second_instance},
                       {(dir / "over.stowra").string(), OpenSource::second_instance},
                       {(dir / "limit.stowra").string(), OpenSource::second_instance}});
  // Five paths give one event each, opened or refused, and the closing second-launch event makes
  // six.
  ASSERT_EQ(events.sent.size(), 6u);
  std::vector<Json> payloads;
  for (const auto& sent : events.sent) {
    EXPECT_EQ(sent.target, "main");
    payloads.push_back(Json::parse(sent.payload));
  }
  EXPECT_EQ(events.sent[0].event, "desktop:file-opened");
  EXPECT_EQ(payloads[0]["source"], "association");
  EXPECT_EQ(payloads[0]["descriptor"]["displayName"], "a.stowra");
  // A file that cannot be opened is named with its reason, in batch order.
  EXPECT_EQ(events.sent[1].payload,
            R"({"refused":{"name":"missing.stowra","code":"not_found"},"source":"second-instance"})");
  EXPECT_EQ(payloads[2]["descriptor"]["displayName"], "b.stowra");
  EXPECT_EQ(payloads[3], (Json{{"refused", {{"name", "over.stowra"}, {"code", "file_too_large"}, {"limitBytes", kMaxOpenedFileBytes}}},
                               {"source", "second-instance"}}));
  EXPECT_EQ(payloads[4]["descriptor"]["displayName"], "limit.stowra");
  // Sent after the events of the single files, so the page has had each descriptor before it gets
  // the list.
  EXPECT_EQ(events.sent[5].event, "desktop:second-instance");
  // Only files that came from the second launch and also opened are listed: b and limit. a.stowra
  // had another source, and the missing and oversized files have no descriptor.
  EXPECT_EQ(payloads[5], (Json{{"files", Json::array({payloads[2]["descriptor"], payloads[4]["descriptor"]})}}));
  // Checks the raw text, because the parsed value would not show that the descriptor is the first
  // member.
  EXPECT_EQ(events.sent[0].payload.find("{\"descriptor\":{"), 0u);
}

TEST(OpenBatch, NamesEveryFileItCannotOpen) {
  files::testing::TempDir dir;
  files::testing::write_file(dir / "real.stowra", "{}");
  // The target is a valid workspace, so the refusal is due to the link itself.
  std::filesystem::create_symlink(dir / "real.stowra", dir / "link.stowra");
  std::filesystem::create_directory(dir / "folder.stowra");
  // A pipe without a writer. An ordinary blocking open for reading would wait here without end, so
  // the refusal must come without such a wait.
  ASSERT_EQ(::mkfifo((dir / "pipe.stowra").c_str(), 0600), 0);
  // The byte 0xe9 begins a longer sequence in UTF-8, but a dot follows. An event is JSON text and
  // cannot carry that byte, so the name is expected with U+FFFD in its place.
  const std::string latin1 = (dir / "caf\xe9.stowra").string();  // not UTF-8
  files::testing::write_file(latin1, "");
  // One byte over the limit gives this file a sure reason for refusal, so the case can test how
  // its name is reported.
  std::filesystem::resize_file(latin1, kMaxOpenedFileBytes + 1);
  platform::ScriptedDialogs dialogs;
  files::FileService service(dialogs);
  bridge_doubles::RecordingEvents events;
  struct Case {
    std::string path;
    std::string name;
  };
  const std::vector<Case> cases{{(dir / "link.stowra").string(), "link.stowra"},
                                {(dir / "folder.stowra").string(), "folder.stowra"},
                                {(dir / "pipe.stowra").string(), "pipe.stowra"},
                                {latin1, "caf\uFFFD.stowra"}};
  OpenBatch batch;
  for (const auto& c : cases) batch.push_back({c.path, OpenSource::association});
  open_batch_blocking(service, events, batch);
  // All paths have the association source, so no closing event is added and event i belongs to
  // case i.
  ASSERT_EQ(events.sent.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    Json payload = Json::parse(events.sent[i].payload);
    EXPECT_EQ(payload["refused"]["name"], Json::parse("\"" + cases[i].name + "\""));
    // The reasons may differ between a link, a folder, a pipe and a large file, so only the
    // presence of a code is checked.
    EXPECT_TRUE(payload["refused"]["code"].is_string());
    EXPECT_FALSE(payload.contains("descriptor"));
  }
}

TEST(OpenBatch, NoSecondLaunchEventWhenNoFileOpened) {
  platform::ScriptedDialogs dialogs;
  files::FileService service(dialogs);
  bridge_doubles::RecordingEvents events;
  // The path comes from a second launch but does not open. The refusal is the only event, and no
  // closing event with an empty list follows.
  open_batch_blocking(service, events, {{"/nonexistent/x.stowra", OpenSource::second_instance}});
  ASSERT_EQ(events.sent.size(), 1u);
  EXPECT_EQ(events.sent[0].event, "desktop:file-opened");
}

}  // namespace
}  // namespace stowra::opening
