// shell.h: the web-view application shell as start-up and the shell's own
// callbacks see it: what it is built from, what it calls back, and what a
// running shell offers. Plain C++ types only; gtk/ and headless/ implement it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/bridge.h"
#include "platform/dialogs.h"
#include "platform/menu.h"
#include "platform/paths.h"
#include "platform/url_opener.h"

namespace stowra::platform {

// One embedded asset as served: decompressed bytes and content type.
struct ServedAsset {
  std::string bytes;
  std::string content_type;
};
// Exact lookup by request path ("/index.html"); nullopt: not found.
using AssetLookup = std::function<std::optional<ServedAsset>(std::string_view path)>;

struct WindowSpec {
  std::string label;  // "main"
  std::string url;    // "stowra://localhost/index.html"
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

// Everything the shell serves and enforces, fixed before the event loop starts.
struct ShellConfig {
  std::string application_id;  // the bundle identifier
  std::string application_name;
  std::string version;
  std::string page_origin;  // "stowra://localhost"
  WindowSpec window;
  std::string content_security_policy;  // served with every asset
  AssetLookup assets;
  std::vector<std::string> granted_commands;  // the permission list
  std::vector<std::string> arguments;         // of this process, program path first
  // Asked for with --automation; honoured only by builds with STOWRA_AUTOMATION.
  bool automation_requested = false;
};

enum class CloseVerdict { proceed, prevent };

struct SecondLaunch {
  std::vector<std::string> arguments;  // program path first
  std::optional<std::filesystem::path> working_directory;
};

struct RunEvent {
  enum class Kind { exit_requested, files_opened };
  Kind kind = Kind::exit_requested;
  std::optional<int> exit_code;   // exit_requested: none when the last window closed
  std::vector<std::string> urls;  // files_opened: file URLs, in the order given
};

// A running shell. Every member is for the main thread unless it says otherwise.
class Shell {
 public:
  virtual ~Shell() = default;
  // Any thread.
  virtual EventEmitter& events() = 0;
  virtual const PathService& paths() const = 0;
  virtual UrlOpener& url_opener() = 0;
  // Asks the window to close; its close request goes through the window-event
  // callback again.
  virtual void close_window(std::string_view label) = 0;
  virtual void focus_window(std::string_view label) = 0;
  // Raises an exit request (as Quit does) through the run-event callback.
  virtual void request_exit() = 0;
  // Ends the event loop with this status; no exit request is raised.
  virtual void exit(int status) = 0;
  // Any thread: runs `task` on the main thread.
  virtual void post_to_main(std::function<void()> task) = 0;
  // Builds the menu bar from `menus`, left to right, and installs it in the
  // window; the shell keeps it. Quit raises an exit request (request_exit).
  virtual Result<NativeMenu*, std::string> install_menu(std::vector<MenuSpec> menus,
                                                       MenuCommandCallback on_command) = 0;
};

using SetupRoutine = std::function<Result<Unit, std::string>(Shell&)>;
// A close request of a window (its label).
using WindowEventCallback = std::function<CloseVerdict(Shell&, std::string_view label)>;
using RunEventCallback = std::function<CloseVerdict(Shell&, const RunEvent&)>;
using SecondLaunchCallback = std::function<void(Shell&, SecondLaunch)>;
// The page of a web view (its label) was replaced: a reload, or a lost process
// and the page loaded again.
using PageRestartCallback = std::function<void(Shell&, std::string_view label)>;

// Assembles the shell in start-up's order, then runs it.
class ShellBuilder {
 public:
  virtual ~ShellBuilder() = default;
  // The shell's event emitter, usable from any thread once the loop runs;
  // available before the build so the dispatcher can be given it.
  virtual EventEmitter& events() = 0;
  // Services, in start-up's order.
  virtual void add_single_instance(SecondLaunchCallback on_second_launch) = 0;
  // The native file dialogs; they live as long as the builder.
  virtual Dialogs& add_dialogs() = 0;
  virtual void add_url_opener() = 0;
  // Callbacks and the dispatcher.
  virtual void set_setup(SetupRoutine setup) = 0;
  virtual void set_window_event_callback(WindowEventCallback callback) = 0;
  virtual void set_command_sink(std::shared_ptr<CommandSink> sink) = 0;
  virtual void set_page_restart_callback(PageRestartCallback callback) = 0;
  // Builds the application and runs its event loop on the calling (main)
  // thread. When the loop is ready the window is created, then setup runs; a
  // setup failure is a fatal stop. Returns the process's exit status.
  virtual int build_and_run(ShellConfig config, RunEventCallback on_run_event) = 0;
};

}  // namespace stowra::platform
