// headless_shell.h: the test double of the shell. It runs the same transport,
// permission check and listener registry as the GTK shell, without a display:
// tests call commands as the page would and read back the exact replies, the
// emitted events and the order in which start-up assembled the shell.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/bridge_transport.h"
#include "platform/event_listeners.h"
#include "platform/headless/scripted_dialogs.h"
#include "platform/shell.h"

namespace stowra::platform::headless {

class RecordingEventEmitter final : public EventEmitter {
 public:
  struct Emitted {
    std::string target, event, payload;
  };
  explicit RecordingEventEmitter(std::shared_ptr<EventListeners> listeners) : listeners_(std::move(listeners)) {}
  void emit(std::string_view target, std::string_view event, std::string payload_json) override;
  std::vector<Emitted> emitted() const;
  // The scripts the GTK shell would have evaluated, in order.
  std::vector<EventDelivery> delivered() const;

 private:
  std::shared_ptr<EventListeners> listeners_;
  mutable std::mutex lock_;
  std::vector<Emitted> emitted_;
  std::vector<EventDelivery> delivered_;
};

class FixedPathService final : public PathService {
 public:
  explicit FixedPathService(std::optional<std::filesystem::path> dir) : dir_(std::move(dir)) {}
  std::optional<std::filesystem::path> app_data_dir() const override { return dir_; }

 private:
  std::optional<std::filesystem::path> dir_;
};

class RecordingUrlOpener final : public UrlOpener {
 public:
  Result<Unit, std::string> open_url(const std::string& url) override;
  std::vector<std::string> opened;
  std::optional<std::string> failure;  // when set, every open fails with it
};

// A responder whose answer the test waits for.
class CapturingResponder final : public Responder {
 public:
  struct Slot {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<BridgeReply> replies;
  };
  explicit CapturingResponder(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
  ~CapturingResponder() override;
  void respond(BridgeReply reply) override;

 private:
  std::shared_ptr<Slot> slot_;
  std::atomic<bool> answered_{false};
};

struct CallOptions {
  std::string origin = "stowra://localhost";
  std::string web_view = "main";
  std::string content_type = "application/json";
  std::string method = "POST";
};

// The menu bar as installed: what each item and menu shows now.
class RecordingMenu final : public NativeMenu {
 public:
  explicit RecordingMenu(std::vector<MenuSpec> menus) : menus(std::move(menus)) {}
  bool set_item_label(std::string_view id, std::string_view label) override;
  bool set_item_enabled(std::string_view id, bool enabled) override;
  bool set_menu_title(std::string_view menu_id, std::string_view title) override;
  bool set_standard_label(StandardMenuItem item, std::string_view label) override;
  const MenuEntry* item(std::string_view id) const;
  const MenuEntry* standard(StandardMenuItem item) const;
  const MenuSpec* menu(std::string_view id) const;

  std::vector<MenuSpec> menus;
};

class HeadlessShell final : public ShellBuilder, public Shell {
 public:
  explicit HeadlessShell(std::optional<std::filesystem::path> data_dir = std::nullopt);

  // ShellBuilder: each step is recorded in `trace`.
  void add_single_instance(SecondLaunchCallback on_second_launch) override;
  Dialogs& add_dialogs() override;
  void add_url_opener() override;
  void set_setup(SetupRoutine setup) override;
  void set_window_event_callback(WindowEventCallback callback) override;
  void set_command_sink(std::shared_ptr<CommandSink> sink) override;
  void set_page_restart_callback(PageRestartCallback callback) override { on_page_restart_ = std::move(callback); }
  // As the web view's process ending would: the restart callback for "main".
  void restart_page() {
    if (on_page_restart_) on_page_restart_(*this, kMainWindow);
  }
  // Records "build", creates the window ("window:main"), runs setup
  // ("setup" or "setup failed: <text>") and returns at once: 0, or 101 when
  // setup failed, as the GTK shell's fatal stop would.
  int build_and_run(ShellConfig config, RunEventCallback on_run_event) override;

  // Shell
  EventEmitter& events() override { return *events_; }
  const PathService& paths() const override { return paths_; }
  UrlOpener& url_opener() override { return url_opener_; }
  void close_window(std::string_view label) override;
  void focus_window(std::string_view label) override;
  void request_exit() override;
  void exit(int status) override;
  void post_to_main(std::function<void()> task) override;
  Result<NativeMenu*, std::string> install_menu(std::vector<MenuSpec> menus, MenuCommandCallback on_command) override;

  // The page's side: one call through the real transport; waits for the reply.
  // nullopt when no reply came within `wait`.
  std::optional<BridgeReply> call(const std::string& name, std::string body, const CallOptions& options = {},
                                  std::chrono::milliseconds wait = std::chrono::seconds(10));
  // Runs the tasks posted to the main thread so far, on the calling thread.
  void run_posted_tasks();
  // A second launch as the single-instance service would deliver it.
  void second_launch(SecondLaunch launch);
  void open_files(std::vector<std::string> urls);
  // The user chose a menu item: a command item reports its id, Quit raises
  // an exit request, the other standard items do nothing here.
  void choose_menu_item(std::string_view id);
  void choose_quit();
  RecordingMenu* menu() { return menu_.get(); }
  std::optional<std::string> refuse_menu;  // when set, install_menu fails with it

  std::vector<std::string> trace;
  bool window_open = false;
  std::optional<int> exit_status;
  const ShellConfig& config() const { return config_; }
  std::shared_ptr<EventListeners> listeners() const { return listeners_; }
  RecordingEventEmitter& recorded_events() { return *events_; }
  RecordingUrlOpener& recorded_urls() { return url_opener_; }
  ScriptedDialogs& scripted_dialogs() { return dialogs_; }

 private:
  void ask_exit(std::optional<int> code);

  ShellConfig config_;
  std::shared_ptr<EventListeners> listeners_;
  std::unique_ptr<RecordingEventEmitter> events_;
  FixedPathService paths_;
  RecordingUrlOpener url_opener_;
  ScriptedDialogs dialogs_;
  SecondLaunchCallback on_second_launch_;
  SetupRoutine setup_;
  WindowEventCallback on_window_event_;
  RunEventCallback on_run_event_;
  std::shared_ptr<CommandSink> sink_;
  PageRestartCallback on_page_restart_;
  std::unique_ptr<BridgeTransport> transport_;
  std::unique_ptr<RecordingMenu> menu_;
  MenuCommandCallback on_menu_command_;
  std::mutex tasks_lock_;
  std::vector<std::function<void()>> tasks_;
};

}  // namespace stowra::platform::headless
