// gtk_shell.cpp: the GtkApplication, the window "main" with its web view, the
// two schemes, the navigation policy and the end-to-end automation hook.
#include "platform/gtk/gtk_shell.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/asset_server.h"
#include "platform/bridge_transport.h"
#include "platform/gtk/context_menu_filter.h"
#include "platform/gtk/gtk_bridge.h"
#include "platform/gtk/gtk_dialogs.h"
#include "platform/gtk/gtk_internal.h"
#include "platform/gtk/gtk_menu.h"
#include "platform/gtk/input_order.h"
#include "platform/navigation_policy.h"
#include "platform/page_runtime.h"
#include "platform/permission_policy.h"

namespace stowra::platform::gtk {
namespace {

class GtkPathService final : public PathService {
 public:
  explicit GtkPathService(std::string app_id) : app_id_(std::move(app_id)) {}
  std::optional<std::filesystem::path> app_data_dir() const override {
    const char* base = g_get_user_data_dir();
    if (base == nullptr || *base == '\0') return std::nullopt;
    return std::filesystem::path(base) / app_id_;
  }

 private:
  std::string app_id_;
};

class GtkUrlOpener final : public UrlOpener {
 public:
  Result<Unit, std::string> open_url(const std::string& url) override {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return Unit{};
    std::string text = error != nullptr ? error->message : "the URL could not be opened";
    g_clear_error(&error);
    return fail(std::move(text));
  }
};

[[noreturn]] void fatal_stop(const std::string& message) {
  std::fprintf(stderr, "stowra: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

// Mesa keeps compiled shaders on disk through a memory-mapped index file; on a full disk a write into
// that mapping ends the web view's process, and every reload of the page ends it again. The page's
// shaders are few and compile quickly, so the web processes compile them anew instead. A value the user
// set for Mesa is kept.
void keep_shader_cache_off_disk() { g_setenv("MESA_SHADER_CACHE_DISABLE", "true", FALSE); }

// Each 3D view the page opens and closes makes and frees a software WebGL context, tens of megabytes in
// large blocks. With the C library's own thresholds, which rise with the largest block it has freed, much
// of that stays in the web process after the views are gone; fixed thresholds give large freed blocks
// back to the system. Values the user set are kept.
void give_freed_memory_back() {
  g_setenv("MALLOC_MMAP_THRESHOLD_", "131072", FALSE);
  g_setenv("MALLOC_TRIM_THRESHOLD_", "131072", FALSE);
}

// The page's storage (local storage, IndexedDB, Web Locks, caches) lives in
// the program's data directory, so it survives a restart and stays with the
// rest of the program's data. Without a data directory it lives in memory.
WebKitWebContext* make_web_context(const std::optional<std::filesystem::path>& data_dir) {
  WebKitWebsiteDataManager* manager = nullptr;
  if (data_dir) {
    const auto base = *data_dir / std::string(kWebViewDataDir);
    const std::string data = (base / "data").string();
    const std::string cache = (base / "cache").string();
    manager = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                                       data.c_str(), "base-cache-directory", cache.c_str(),
                                                       nullptr));
  } else {
    manager = webkit_website_data_manager_new_ephemeral();
  }
  // What closed 3D views leave in the web process's heaps is free but kept until the web process is under
  // memory pressure, which WebKit's own limit (the machine's memory, at most 3 GB) rarely brings. Past a
  // third of 1 GB the web process gives back its spare memory (caches, the C library's freed heap) on its
  // next check; the strict policy, which frees more at a higher cost to the page, waits until 0.9 GB; the
  // process is never killed for its size.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, 1024);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, 0.33);
  webkit_memory_pressure_settings_set_strict_threshold(pressure, 0.9);
  webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                  "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(manager);
  return context;  // lives as long as the process
}

class GtkShell final : public ShellBuilder, public Shell {
 public:
  GtkShell() : listeners_(std::make_shared<EventListeners>()) {
    events_ = std::make_unique<GtkEventEmitter>(listeners_, [this](const std::string& label) {
      return label == kMainWindow ? web_view_ : nullptr;
    });
  }

  // ShellBuilder
  void add_single_instance(SecondLaunchCallback on_second_launch) override {
    single_instance_ = true;
    on_second_launch_ = std::move(on_second_launch);
  }
  Dialogs& add_dialogs() override {
    if (!dialogs_) dialogs_ = make_gtk_dialogs([this] { return window_ != nullptr ? GTK_WINDOW(window_) : nullptr; });
    return *dialogs_;
  }
  void add_url_opener() override { url_opener_ = std::make_unique<GtkUrlOpener>(); }
  void set_setup(SetupRoutine setup) override { setup_ = std::move(setup); }
  void set_window_event_callback(WindowEventCallback callback) override { on_window_event_ = std::move(callback); }
  void set_command_sink(std::shared_ptr<CommandSink> sink) override { sink_ = std::move(sink); }
  void set_page_restart_callback(PageRestartCallback callback) override { on_page_restart_ = std::move(callback); }

  int build_and_run(ShellConfig config, RunEventCallback on_run_event) override {
    config_ = std::move(config);
    on_run_event_ = std::move(on_run_event);
    // Before any thread or web process starts, so every web process inherits it.
    keep_shader_cache_off_disk();
    give_freed_memory_back();
    paths_ = std::make_unique<GtkPathService>(config_.application_id);
    transport_ = std::make_unique<BridgeTransport>(config_.granted_commands, config_.page_origin, listeners_, sink_);
    auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_HANDLES_OPEN |
                                                (single_instance_ ? 0 : G_APPLICATION_NON_UNIQUE));
    app_ = gtk_application_new(config_.application_id.c_str(), flags);
    if (app_ == nullptr) fatal_stop("error while building Stowra: the application id was refused");
    g_signal_connect(app_, "command-line", G_CALLBACK(on_command_line), this);
    g_signal_connect(app_, "open", G_CALLBACK(on_open), this);
    g_signal_connect(app_, "window-removed", G_CALLBACK(on_window_removed), this);

    std::vector<char*> argv;
    for (auto& a : config_.arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = g_application_run(G_APPLICATION(app_), static_cast<int>(argv.size()) - 1, argv.data());
    g_object_unref(app_);
    return exit_status_.value_or(status);
  }

  // Shell
  EventEmitter& events() override { return *events_; }
  const PathService& paths() const override { return *paths_; }
  UrlOpener& url_opener() override { return *url_opener_; }
  void close_window(std::string_view label) override {
    if (label == kMainWindow && window_ != nullptr) gtk_window_close(GTK_WINDOW(window_));
  }
  // Out of the minimised state, shown, then focused; each step may be refused
  // by the window manager, which is not an error.
  void focus_window(std::string_view label) override {
    if (label != kMainWindow || window_ == nullptr) return;
    gtk_window_deiconify(GTK_WINDOW(window_));
    gtk_widget_show(window_);
    gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME);
  }
  void request_exit() override { ask_exit(0); }
  void exit(int status) override {
    exit_status_ = status;
    g_application_quit(G_APPLICATION(app_));
  }
  void post_to_main(std::function<void()> task) override { run_on_main(std::move(task)); }
  Result<NativeMenu*, std::string> install_menu(std::vector<MenuSpec> menus, MenuCommandCallback on_command) override {
    if (app_ == nullptr || content_box_ == nullptr || menu_)
      return fail(std::string("the menu bar cannot be installed"));
    StandardActions standard;
    standard.hide = [this] {
      if (window_ != nullptr) gtk_window_iconify(GTK_WINDOW(window_));
    };
    standard.quit = [this] { request_exit(); };
    standard.edit = [this](const char* command) {
      if (web_view_ != nullptr) webkit_web_view_execute_editing_command(web_view_, command);
    };
    menu_ =
        install_gtk_menu(app_, GTK_BOX(content_box_), std::move(menus), std::move(on_command), std::move(standard));
    return menu_.get();
  }

 private:
  static gint on_command_line(GApplication*, GApplicationCommandLine* line, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    if (g_application_command_line_get_is_remote(line)) {
      SecondLaunch launch;
      gint argc = 0;
      gchar** argv = g_application_command_line_get_arguments(line, &argc);
      for (gint i = 0; i < argc; ++i) launch.arguments.emplace_back(argv[i]);
      g_strfreev(argv);
      if (const gchar* cwd = g_application_command_line_get_cwd(line)) launch.working_directory = cwd;
      if (self->on_second_launch_) self->on_second_launch_(*self, std::move(launch));
      return 0;
    }
    if (!self->started_) self->start();
    return 0;
  }

  static void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    RunEvent event{RunEvent::Kind::files_opened, std::nullopt, {}};
    for (gint i = 0; i < count; ++i) {
      gchar* uri = g_file_get_uri(files[i]);
      event.urls.emplace_back(uri);
      g_free(uri);
    }
    if (!self->started_) self->start();
    if (self->on_run_event_) self->on_run_event_(*self, event);
  }

  static void on_window_removed(GtkApplication* app, GtkWindow*, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    // The last window is gone: that is an exit request like any other.
    if (gtk_application_get_windows(app) == nullptr) self->ask_exit(std::nullopt);
  }

  void ask_exit(std::optional<int> code) {
    RunEvent event{RunEvent::Kind::exit_requested, code, {}};
    CloseVerdict verdict = on_run_event_ ? on_run_event_(*this, event) : CloseVerdict::proceed;
    if (verdict == CloseVerdict::proceed) exit(code.value_or(0));
  }

  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    if (!self->on_window_event_) return FALSE;
    return self->on_window_event_(*self, kMainWindow) == CloseVerdict::prevent ? TRUE : FALSE;
  }

  static void on_destroy(GtkWidget*, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    if (self->input_order_) self->input_order_->detach();
    self->window_ = nullptr;
    self->web_view_ = nullptr;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (uri != nullptr && navigation_allowed(uri, self->config_.page_origin))
          webkit_policy_decision_use(decision);
        else
          webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        webkit_policy_decision_ignore(decision);
        return TRUE;
      default:
        return FALSE;
    }
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  // The first-person view locks the pointer and the unit scanner reads labels with the camera;
  // permission_granted decides, and every request is answered here rather than left to a prompt.
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    const gchar* uri = webkit_web_view_get_uri(view);
    PermissionAsk ask;
    ask.from_main_view = view == self->web_view_;
    ask.document_url = uri != nullptr ? uri : "";
    if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) {
      ask.kind = PermissionAsk::Kind::pointer_lock;
    } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
      auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
      ask.kind = PermissionAsk::Kind::user_media;
      ask.audio = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
      ask.video = webkit_user_media_permission_is_for_video_device(media) != FALSE;
      ask.display = webkit_user_media_permission_is_for_display_device(media) != FALSE;
    }
    if (permission_granted(ask, self->config_.page_origin)) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    return TRUE;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
    // A new document has its own page runtime; listeners of the old one are
    // gone, and so is the page that would answer a close request.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* self = static_cast<GtkShell*>(self_ptr);
    self->listeners_->forget_web_view(kMainWindow);
    if (self->input_order_) self->input_order_->forget_sent();
    if (self->on_page_restart_) self->on_page_restart_(*self, kMainWindow);
  }

  // GTK has no quit of its own to prevent: Ctrl+Q raises the same exit
  // request as any other quit, and the close gate decides.
  static void on_quit_action(GSimpleAction*, GVariant*, gpointer self_ptr) {
    static_cast<GtkShell*>(self_ptr)->request_exit();
  }

  // Only the editing items (and copying a selection) stay; a reload or a step
  // back would throw away the page's unsaved state.
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                  gpointer) {
    filter_context_menu(menu);
    return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
  }

  // The page's process is gone with its document: its listeners and its
  // attachment to the close gate go with it, and a fresh page starts, told
  // that it is a restart so it can say so.
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                        gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    std::fprintf(stderr, "stowra: the web view's process ended (%s); reloading the page\n",
                 reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory");
    self->listeners_->forget_web_view(kMainWindow);
    if (self->input_order_) self->input_order_->forget_sent();
    if (self->on_page_restart_) self->on_page_restart_(*self, kMainWindow);
    webkit_web_view_load_uri(view, restarted_page_url(self->config_.window.url).c_str());
  }

  static void on_page_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    std::string host, path;
    if (GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr)) {
      host = g_uri_get_host(uri) != nullptr ? g_uri_get_host(uri) : "";
      path = g_uri_get_path(uri);
      g_uri_unref(uri);
    }
    PageResponse response = serve_page_request(self->config_, host, path);
    HeaderList headers;
    if (!response.content_security_policy.empty())
      headers.emplace_back("Content-Security-Policy", response.content_security_policy);
    finish_scheme_request(request, response.status, response.content_type, std::move(response.body), headers);
  }

  static void on_ipc_request(WebKitURISchemeRequest* request, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    std::string label = (view != nullptr && view == self->web_view_) ? kMainWindow : "";
#ifdef STOWRA_BENCH_COMMANDS
    // The transport's floor for bench/bridge: the body read as every call's is and handed straight back
    // through the same responder, with no permission check, dispatcher, thread or command in between.
    if (std::string_view(webkit_uri_scheme_request_get_path(request)) == "/bench_bare_echo") {
      IpcRequest bare = read_ipc_request(request, std::move(label));
      const int status = bare.method == "POST" ? 200 : 204;
      make_responder(request, self->config_.page_origin)->respond({status, "application/octet-stream", std::move(bare.body)});
      return;
    }
#endif
    self->transport_->handle(read_ipc_request(request, std::move(label)),
                             make_responder(request, self->config_.page_origin));
  }

#ifdef STOWRA_AUTOMATION
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self_ptr) {
    auto* self = static_cast<GtkShell*>(self_ptr);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->config_.application_name.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(self->config_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
  }
  static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self_ptr) {
    return static_cast<GtkShell*>(self_ptr)->web_view_;
  }
#endif

  void start() {
    started_ = true;
    g_application_hold(G_APPLICATION(app_));  // the exit request decides when to end
    WebKitWebContext* context = make_web_context(paths_->app_data_dir());
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_web_context_register_uri_scheme(context, "stowra", on_page_request, this, nullptr);
    webkit_web_context_register_uri_scheme(context, "ipc", on_ipc_request, this, nullptr);
    // Secure: crypto.subtle, randomUUID and Web Locks need a secure context.
    webkit_security_manager_register_uri_scheme_as_secure(security, "stowra");
    // Module scripts and fetch use CORS mode, which WebKit allows only on
    // schemes registered for it, even for same-origin requests. The scheme is
    // not registered as local: WebKitGTK then fails every fetch from the page,
    // module scripts included.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "stowra");
    webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");

    bool automation = false;
#ifdef STOWRA_AUTOMATION
    if (config_.automation_requested) {
      automation = true;
      webkit_web_context_set_automation_allowed(context, TRUE);
      g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
    }
#endif

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string runtime(page_runtime_script());
    WebKitUserScript* script =
        webkit_user_script_new(runtime.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                             content, "is-controlled-by-automation", automation ? TRUE : FALSE,
                                             nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(web_view_);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // The 3D plan draws with WebGL and its stage may go full screen.
    webkit_settings_set_enable_webgl(settings, TRUE);
    webkit_settings_set_enable_fullscreen(settings, TRUE);
    // The unit scanner reads labels from the camera (getUserMedia); the permission
    // handler grants the camera alone.
    webkit_settings_set_enable_media_stream(settings, TRUE);
#ifdef STOWRA_AUTOMATION
    // End-to-end runs have no camera: WebKit's own test devices stand in.
    if (automation) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
#endif
    g_signal_connect(web_view_, "permission-request", G_CALLBACK(on_permission_request), this);
    g_signal_connect(web_view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(web_view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(web_view_, "context-menu", G_CALLBACK(on_context_menu), this);
    g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

    const WindowSpec& spec = config_.window;
    window_ = gtk_application_window_new(app_);
    gtk_window_set_title(GTK_WINDOW(window_), spec.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), spec.width, spec.height);
    GdkGeometry hints{};
    hints.min_width = spec.min_width;
    hints.min_height = spec.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    // The menu bar goes above the web view in this box.
    content_box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(content_box_), GTK_WIDGET(web_view_), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), content_box_);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_event), this);
    GSimpleAction* quit = g_simple_action_new("quit", nullptr);
    g_signal_connect(quit, "activate", G_CALLBACK(on_quit_action), this);
    g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(quit));
    g_object_unref(quit);
    const gchar* quit_accels[] = {"<Primary>q", nullptr};
    gtk_application_set_accels_for_action(app_, "app.quit", quit_accels);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    // Before the first document, whose runtime acknowledges the keys and clicks it takes.
    input_order_ = std::make_unique<InputOrder>(window_, web_view_, webkit_web_view_get_user_content_manager(web_view_));
    gtk_widget_show_all(window_);
    webkit_web_view_load_uri(web_view_, spec.url.c_str());

    // Setup runs before the loop turns again, so no command is dispatched before it returns.
    if (setup_) {
      auto done = setup_(*this);
      if (!done) fatal_stop("setup failed: " + done.error());
    }
  }

  ShellConfig config_;
  bool single_instance_ = false;
  bool started_ = false;
  SecondLaunchCallback on_second_launch_;
  SetupRoutine setup_;
  WindowEventCallback on_window_event_;
  RunEventCallback on_run_event_;
  PageRestartCallback on_page_restart_;
  std::shared_ptr<CommandSink> sink_;
  std::shared_ptr<EventListeners> listeners_;
  std::unique_ptr<GtkEventEmitter> events_;
  std::unique_ptr<PathService> paths_;
  std::unique_ptr<UrlOpener> url_opener_;
  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<BridgeTransport> transport_;
  std::unique_ptr<NativeMenu> menu_;
  std::unique_ptr<InputOrder> input_order_;
  std::optional<int> exit_status_;
  GtkApplication* app_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* content_box_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
};

}  // namespace

std::unique_ptr<ShellBuilder> make_shell_builder() { return std::make_unique<GtkShell>(); }

}  // namespace stowra::platform::gtk
