// headless_shell.cpp: the display-free shell used by native tests.
#include "platform/headless/headless_shell.h"

#include <condition_variable>

namespace stowra::platform::headless {

void RecordingEventEmitter::emit(std::string_view target, std::string_view event, std::string payload_json) {
  auto deliveries = listeners_->deliveries(target, event, payload_json);
  std::lock_guard guard(lock_);
  emitted_.push_back({std::string(target), std::string(event), std::move(payload_json)});
  delivered_.insert(delivered_.end(), deliveries.begin(), deliveries.end());
}

std::vector<RecordingEventEmitter::Emitted> RecordingEventEmitter::emitted() const {
  std::lock_guard guard(lock_);
  return emitted_;
}

std::vector<EventDelivery> RecordingEventEmitter::delivered() const {
  std::lock_guard guard(lock_);
  return delivered_;
}

Result<Unit, std::string> RecordingUrlOpener::open_url(const std::string& url) {
  if (failure) return fail(*failure);
  opened.push_back(url);
  return Unit{};
}

CapturingResponder::~CapturingResponder() {
  // Same rule as the GTK responder: an unanswered call answers "internal".
  if (!answered_) respond({500, "text/plain", "internal"});
}

void CapturingResponder::respond(BridgeReply reply) {
  if (answered_.exchange(true)) return;
  std::lock_guard guard(slot_->lock);
  slot_->replies.push_back(std::move(reply));
  slot_->changed.notify_all();
}

HeadlessShell::HeadlessShell(std::optional<std::filesystem::path> data_dir)
    : listeners_(std::make_shared<EventListeners>()),
      events_(std::make_unique<RecordingEventEmitter>(listeners_)),
      paths_(std::move(data_dir)) {}

void HeadlessShell::add_single_instance(SecondLaunchCallback on_second_launch) {
  trace.emplace_back("service:single-instance");
  on_second_launch_ = std::move(on_second_launch);
}
Dialogs& HeadlessShell::add_dialogs() {
  trace.emplace_back("service:dialogs");
  return dialogs_;
}
void HeadlessShell::add_url_opener() { trace.emplace_back("service:url-opener"); }
void HeadlessShell::set_setup(SetupRoutine setup) {
  trace.emplace_back("callback:setup");
  setup_ = std::move(setup);
}
void HeadlessShell::set_window_event_callback(WindowEventCallback callback) {
  trace.emplace_back("callback:window-event");
  on_window_event_ = std::move(callback);
}
void HeadlessShell::set_command_sink(std::shared_ptr<CommandSink> sink) {
  trace.emplace_back("callback:dispatcher");
  sink_ = std::move(sink);
}

int HeadlessShell::build_and_run(ShellConfig config, RunEventCallback on_run_event) {
  trace.emplace_back("build");
  config_ = std::move(config);
  on_run_event_ = std::move(on_run_event);
  transport_ = std::make_unique<BridgeTransport>(config_.granted_commands, config_.page_origin, listeners_, sink_);
  window_open = true;
  trace.push_back("window:" + config_.window.label);
  if (setup_) {
    auto done = setup_(*this);
    if (!done) {
      trace.push_back("setup failed: " + done.error());
      return 101;
    }
  }
  trace.emplace_back("setup");
  return 0;
}

void HeadlessShell::close_window(std::string_view label) {
  if (!window_open || label != "main") return;
  if (on_window_event_ && on_window_event_(*this, label) == CloseVerdict::prevent) return;
  window_open = false;
  ask_exit(std::nullopt);
}

void HeadlessShell::focus_window(std::string_view label) { trace.push_back("focus:" + std::string(label)); }

void HeadlessShell::request_exit() { ask_exit(0); }

void HeadlessShell::exit(int status) { exit_status = status; }

void HeadlessShell::ask_exit(std::optional<int> code) {
  RunEvent event{RunEvent::Kind::exit_requested, code, {}};
  if (!on_run_event_ || on_run_event_(*this, event) == CloseVerdict::proceed) exit(code.value_or(0));
}

void HeadlessShell::post_to_main(std::function<void()> task) {
  std::lock_guard guard(tasks_lock_);
  tasks_.push_back(std::move(task));
}

void HeadlessShell::run_posted_tasks() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard guard(tasks_lock_);
    tasks.swap(tasks_);
  }
  for (auto& t : tasks) t();
}

std::optional<BridgeReply> HeadlessShell::call(const std::string& name, std::string body, const CallOptions& options,
                                               std::chrono::milliseconds wait) {
  if (!transport_) return std::nullopt;
  IpcRequest request{options.method, "localhost", "/" + name, options.origin, options.web_view,
                     options.content_type, std::move(body)};
  auto slot = std::make_shared<CapturingResponder::Slot>();
  transport_->handle(std::move(request), std::make_unique<CapturingResponder>(slot));
  std::unique_lock guard(slot->lock);
  if (!slot->changed.wait_for(guard, wait, [&] { return !slot->replies.empty(); })) return std::nullopt;
  return slot->replies.front();
}

void HeadlessShell::second_launch(SecondLaunch launch) {
  if (on_second_launch_) on_second_launch_(*this, std::move(launch));
}

void HeadlessShell::open_files(std::vector<std::string> urls) {
  RunEvent event{RunEvent::Kind::files_opened, std::nullopt, std::move(urls)};
  if (on_run_event_) on_run_event_(*this, event);
}

void HeadlessShell::choose_menu_item(std::string_view id) {
  if (menu_ == nullptr) return;
  const MenuEntry* entry = menu_->item(id);
  if (entry != nullptr && entry->enabled && on_menu_command_) on_menu_command_(id);
}

void HeadlessShell::choose_quit() { request_exit(); }

Result<NativeMenu*, std::string> HeadlessShell::install_menu(std::vector<MenuSpec> menus,
                                                            MenuCommandCallback on_command) {
  if (refuse_menu) return fail(*refuse_menu);
  trace.push_back("menu");
  menu_ = std::make_unique<RecordingMenu>(std::move(menus));
  on_menu_command_ = std::move(on_command);
  return menu_.get();
}

const MenuEntry* RecordingMenu::item(std::string_view id) const {
  for (const auto& menu : menus)
    for (const auto& entry : menu.entries)
      if (entry.kind == MenuEntry::Kind::command && entry.id == id) return &entry;
  return nullptr;
}

const MenuEntry* RecordingMenu::standard(StandardMenuItem item) const {
  for (const auto& menu : menus)
    for (const auto& entry : menu.entries)
      if (entry.kind == MenuEntry::Kind::standard && entry.standard == item) return &entry;
  return nullptr;
}

const MenuSpec* RecordingMenu::menu(std::string_view id) const {
  for (const auto& m : menus)
    if (!m.id.empty() && m.id == id) return &m;
  return nullptr;
}

bool RecordingMenu::set_item_label(std::string_view id, std::string_view label) {
  auto* entry = const_cast<MenuEntry*>(item(id));
  if (entry == nullptr) return false;
  entry->label = std::string(label);
  return true;
}

bool RecordingMenu::set_item_enabled(std::string_view id, bool enabled) {
  auto* entry = const_cast<MenuEntry*>(item(id));
  if (entry == nullptr) return false;
  entry->enabled = enabled;
  return true;
}

bool RecordingMenu::set_standard_label(StandardMenuItem item, std::string_view label) {
  auto* entry = const_cast<MenuEntry*>(standard(item));
  if (entry == nullptr) return false;
  entry->label = std::string(label);
  return true;
}

bool RecordingMenu::set_menu_title(std::string_view menu_id, std::string_view title) {
  auto* m = const_cast<MenuSpec*>(menu(menu_id));
  if (m == nullptr) return false;
  m->title = std::string(title);
  return true;
}

}  // namespace stowra::platform::headless
