// Start-up and setup on the headless shell: the order of assembly, the
// configuration thread's fatal stop, the route contract, the data folders and
// workspace files handed over from outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <unistd.h>

#include "app/bench_commands.h"
#include "app/command_table.h"
#include "app/startup.h"
#include "context/app_context.h"
#include "platform/headless/headless_shell.h"

using namespace stowra;
using platform::headless::HeadlessShell;

namespace {

// A small but sound table: one entry page holding "ok", as Brotli compresses it.
const std::string kIndexStream("\x8b\x00\x80\x6f\x6b\x03", 6);
constexpr context::AssetEntry kEntries[] = {{"/index.html", "text/html", 0, 6, 2}};
constexpr std::uint32_t kDisplacements[] = {0};

context::GeneratedAssets tiny_table(std::span<const std::uint32_t> slots) {
  return {1, kDisplacements, slots, kEntries, kIndexStream, {}};
}

// The slot of "/index.html" for seed 1 in a one-slot map is 0.
constexpr std::uint32_t kSlots[] = {0};

app::ContextBuilder tiny_context() {
  return [] {
    // The context keeps a pointer to its table, as it does to the program's static generated one.
    static const context::GeneratedAssets table = tiny_table(kSlots);
    return context::build_context(table, app::kCommandNames);
  };
}

}  // namespace

TEST(Startup, TinyTableIsSound) {
  auto table = tiny_table(kSlots);
  ASSERT_FALSE(context::check_asset_table(table).has_value()) << *context::check_asset_table(table);
  auto bytes = context::decompress_asset(table, kEntries[0]);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, "ok");
}

TEST(Startup, AssemblesTheShellInOrderAndRunsSetupAfterTheWindow) {
  auto dir = std::filesystem::temp_directory_path() / "stowra-app-test";
  HeadlessShell shell(dir);
  int status = app::run(shell, {"stowra"}, tiny_context());
  EXPECT_EQ(status, 0);
  const std::vector<std::string> expected = {
      "service:single-instance", "service:dialogs", "service:url-opener", "callback:setup", "callback:window-event",
      "callback:dispatcher",     "build",              "window:main",    "menu",
      "setup"};
  EXPECT_EQ(shell.trace, expected);
  EXPECT_EQ(shell.config().window.url, "stowra://localhost/index.html");
  EXPECT_EQ(shell.config().application_id, "com.stowra.cargo.desktop");
  EXPECT_EQ(shell.config().granted_commands.size(), 37u + app::bench_command_names().size());
  EXPECT_FALSE(shell.config().automation_requested);
}

TEST(Startup, AutomationSwitchIsOnlyARequest) {
  HeadlessShell shell;
  app::run(shell, {"stowra", "--automation"}, tiny_context());
  EXPECT_TRUE(shell.config().automation_requested);
}

TEST(Startup, ShellServesTheContextsAssetsWithItsPolicy) {
  HeadlessShell shell;
  app::run(shell, {"stowra"}, tiny_context());
  auto asset = shell.config().assets("/index.html");
  ASSERT_TRUE(asset.has_value());
  EXPECT_EQ(asset->bytes, "ok");
  EXPECT_EQ(asset->content_type, "text/html");
  EXPECT_FALSE(shell.config().assets("/missing").has_value());
  EXPECT_TRUE(shell.config().content_security_policy.starts_with("default-src 'self'; "));
}

TEST(Startup, TheDispatcherAnswersThroughTheTransport) {
  HeadlessShell shell;
  app::run(shell, {"stowra"}, tiny_context());
  auto version = shell.call("bridge_version", "{}");
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->status, 200);
  EXPECT_EQ(version->content_type, "application/json");
  EXPECT_TRUE(version->body.starts_with(R"({"contract":"1.6.0","app":"0.22.0","platform":"linux",)")) << version->body;
  // A task command that needs the states registered before the build.
  auto capabilities = shell.call("platform_capabilities", "{}");
  ASSERT_TRUE(capabilities.has_value());
  EXPECT_EQ(capabilities->status, 200) << capabilities->body;
  EXPECT_TRUE(capabilities->body.starts_with(R"({"kind":"desktop",)")) << capabilities->body;
}

TEST(Startup, PermissionListEqualsTheCommandTable) {
  HeadlessShell shell;
  app::run(shell, {"stowra"}, tiny_context());
  std::set<std::string> granted(shell.config().granted_commands.begin(), shell.config().granted_commands.end());
  std::set<std::string> expected(app::kCommandNames.begin(), app::kCommandNames.end());
  for (auto name : app::bench_command_names()) expected.emplace(name);
  expected.insert("plugin:event|listen");
  expected.insert("plugin:event|unlisten");
  EXPECT_EQ(granted, expected);
  EXPECT_EQ(granted.size(), shell.config().granted_commands.size());
}

TEST(ConfigurationThread, ACorruptedContextExitsWith101AndSaysSo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static constexpr std::uint32_t kWrongSlots[] = {context::kEmptySlot};
  app::ContextBuilder corrupted = [] { return context::build_context(tiny_table(kWrongSlots), app::kCommandNames); };
  EXPECT_EXIT(app::build_context_on_configuration_thread(corrupted), testing::ExitedWithCode(101),
              "generated context failed during creation");
}

TEST(ConfigurationThread, BuildsOnAThreadWithAnEightMiBStack) {
  // A builder that needs more than the default 8 MiB minus a margin would
  // crash elsewhere; here it only checks it runs off the calling thread.
  auto caller = std::this_thread::get_id();
  std::thread::id builder_thread;
  app::ContextBuilder probe = [&] {
    builder_thread = std::this_thread::get_id();
    volatile char deep[6 * 1024 * 1024];
    deep[0] = 1;
    deep[sizeof deep - 1] = deep[0];
    return context::build_context(tiny_table(kSlots), app::kCommandNames);
  };
  auto ctx = app::build_context_on_configuration_thread(probe);
  EXPECT_NE(builder_thread, caller);
  EXPECT_EQ(ctx.window.label, "main");
}

TEST(Setup, RouteContractMustMatchByteForByte) {
  struct Case {
    const char* contract;
    bool accepted;
  };
  const Case cases[] = {{"1.6.0", true}, {"1.6.1", false}, {"1.6", false}, {"1.6.0 ", false},
                        {" 1.6.0", false}, {"", false},     {"2.0.0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contract);
    EXPECT_EQ(app::route_contract_matches(c.contract), c.accepted);
  }
}

TEST(Setup, ResolvesVaultAndRecoveryInsideTheDataDirectory) {
  platform::headless::FixedPathService known(std::filesystem::path("/data/com.stowra.cargo.desktop"));
  auto dirs = app::resolve_app_dirs(known);
  EXPECT_EQ(dirs.vault, std::filesystem::path("/data/com.stowra.cargo.desktop/vault"));
  EXPECT_EQ(dirs.recovery, std::filesystem::path("/data/com.stowra.cargo.desktop/recovery"));
  EXPECT_EQ(dirs.workspace_folder, std::filesystem::path("/data/com.stowra.cargo.desktop/workspace-folder"));
  EXPECT_EQ(dirs.pending_writes, std::filesystem::path("/data/com.stowra.cargo.desktop/pending-writes"));
  platform::headless::FixedPathService unknown(std::nullopt);
  auto none = app::resolve_app_dirs(unknown);
  EXPECT_FALSE(none.vault.has_value());
  EXPECT_FALSE(none.recovery.has_value());
  EXPECT_FALSE(none.workspace_folder.has_value());
  EXPECT_FALSE(none.pending_writes.has_value());
}

TEST(Setup, WithoutADataDirectoryTheProgramStillStarts) {
  HeadlessShell shell(std::nullopt);
  EXPECT_EQ(app::run(shell, {"stowra", "/tmp/a.stowra", "--flag"}, tiny_context()), 0);
  EXPECT_EQ(shell.trace.back(), "setup");
}

TEST(Setup, RegistersTheAIBrokerBehindItsCommands) {
  HeadlessShell shell;
  app::run(shell, {"stowra"}, tiny_context());
  auto aborted = shell.call("ai_abort", R"({"input":{"requestId":"x"}})");
  ASSERT_TRUE(aborted.has_value());
  EXPECT_EQ(aborted->body, R"({"ok":true,"value":null})");
  // Refused by the broker's own checks, before anything is sent.
  auto models = shell.call("ai_models", R"({"input":{"provider":"other","requestId":"x"}})");
  ASSERT_TRUE(models.has_value());
  EXPECT_EQ(models->body, R"({"ok":false,"error":{"code":"invalid_request"}})");
}

TEST(Setup, RegistersTheCloudBrokerBehindItsCommands) {
  HeadlessShell shell;
  app::run(shell, {"stowra"}, tiny_context());
  auto session = shell.call("cloud_session", "{}");
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->body,
            R"({"epoch":1,"state":"signedOut","userId":null,"expectedUserId":null,"remembered":false,"storage":"none","jarExpiresAt":null,"busy":false})");
  auto aborted = shell.call("cloud_abort", R"({"input":{"requestId":"x"}})");
  ASSERT_TRUE(aborted.has_value());
  EXPECT_EQ(aborted->body, R"({"ok":true,"value":null})");
  // Refused by the broker's own checks, before the keychain or the network.
  auto request = shell.call(
      "cloud_request",
      R"({"input":{"requestId":"x","epoch":1,"method":"GET","path":"/config","protocol":"1"}})");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->body, R"({"ok":false,"error":{"code":"invalid_request"}})");
}

namespace {

// The events named `event` sent so far, waiting up to five seconds for `count`.
std::vector<std::string> wait_for_events(HeadlessShell& shell, std::string_view event, std::size_t count) {
  std::vector<std::string> payloads;
  for (int i = 0; i < 500; ++i) {
    payloads.clear();
    for (const auto& sent : shell.recorded_events().emitted())
      if (sent.event == event) payloads.push_back(sent.payload);
    if (payloads.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return payloads;
}

struct WorkspaceFiles {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stowra-outside-" + std::to_string(::getpid()));
  WorkspaceFiles() {
    std::filesystem::create_directories(dir);
    for (const char* name : {"launch.stowra", "second.stowra"}) std::ofstream(dir / name) << "{}";
  }
  ~WorkspaceFiles() { std::filesystem::remove_all(dir); }
};

}  // namespace

TEST(OutsideFiles, ALaunchFileWaitsForThePageThenASecondLaunchGoesStraightThrough) {
  WorkspaceFiles files;
  HeadlessShell shell;
  app::run(shell, {"stowra", "--automation", (files.dir / "launch.stowra").string(), "notes.txt"}, tiny_context());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(wait_for_events(shell, "desktop:file-opened", 0).empty()) << "opened before the page attached";

  ASSERT_TRUE(shell.call("platform_capabilities", "{}").has_value());
  auto opened = wait_for_events(shell, "desktop:file-opened", 1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find(R"("displayName":"launch.stowra")"), std::string::npos) << opened[0];
  EXPECT_NE(opened[0].find(R"("source":"association")"), std::string::npos) << opened[0];

  shell.second_launch({{"stowra", "second.stowra", "missing.stowra"}, files.dir});
  auto batch = wait_for_events(shell, "desktop:second-instance", 1);
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_NE(batch[0].find(R"("displayName":"second.stowra")"), std::string::npos) << batch[0];
  // The missing file is announced too, as refused, so the user learns it was not opened.
  auto announced = wait_for_events(shell, "desktop:file-opened", 3);
  ASSERT_EQ(announced.size(), 3u);
  EXPECT_NE(announced[2].find(R"("refused":{"name":"missing.stowra","code":"not_found"})"), std::string::npos) << announced[2];
  EXPECT_NE(std::find(shell.trace.begin(), shell.trace.end(), "focus:main"), shell.trace.end());
}
