// input_order.cpp: the input-order gate on GTK 3 and WebKitGTK.
#include "platform/gtk/input_order.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stowra::platform::gtk {
namespace {

using Clock = InputOrderGate<int>::Clock;

// How long the page may answer while taking nothing it owes, and how long it may take nothing at all:
// a page busy on a loaded core answers nothing for seconds, and its input waits for it all that time.
// On a starved core the web view held a press behind the motion before it for more than fifteen seconds
// while the page went on answering its questions (its drawing stalled for forty); given up that early, the
// keys after the press overtook it. Every button press over the page reaches it as a pointer or mouse event
// and every key as a key event, so the wait is long only where the page is slow; a minute is the bound on a
// hung page.
constexpr auto kBound = std::chrono::seconds(60);
constexpr auto kHungBound = std::chrono::seconds(60);
// The pause between two questions to a page that answers while something is held.
constexpr guint kAskPauseMs = 200;

// Input that must keep its place behind a held event; every other event (drawing, focus, configure) goes at once.
std::optional<InputKind> input_kind(const GdkEvent* event) {
  switch (event->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      return InputKind::key;
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_END:
      return InputKind::button;
    // A double or triple press follows its own button press, which is where the gate decides.
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_MOTION_NOTIFY:
    case GDK_SCROLL:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_CANCEL:
    case GDK_TOUCHPAD_SWIPE:
    case GDK_TOUCHPAD_PINCH:
      return InputKind::other;
    default:
      return std::nullopt;
  }
}

// GTK's own handler, given back when the gate goes.
void gtk_dispatch(GdkEvent* event, gpointer) { gtk_main_do_event(event); }

}  // namespace

InputOrder::InputOrder(GtkWidget* window, WebKitWebView* view, WebKitUserContentManager* content)
    : window_(window),
      view_(view),
      content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))),
      gate_(kBound, kHungBound, [this](HeldEvent& event) { deliver(event.get()); }) {
  // Before the class handler, which hands the key to the page.
  g_signal_connect(view_, "key-press-event", G_CALLBACK(on_view_key), this);
  g_signal_connect(view_, "key-release-event", G_CALLBACK(on_view_key), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_view_button), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_view_button), this);
  const std::string signal = std::string("script-message-received::") + kInputTakenHandler;
  g_signal_connect(content_, signal.c_str(), G_CALLBACK(on_taken), this);
  webkit_user_content_manager_register_script_message_handler(content_, kInputTakenHandler);
  // GTK's own handler stays the one that dispatches: this one only decides when.
  gdk_event_handler_set(on_event, this, nullptr);
}

InputOrder::~InputOrder() {
  detach();
  gdk_event_handler_set(gtk_dispatch, nullptr, nullptr);
  g_signal_handlers_disconnect_by_data(content_, this);
  webkit_user_content_manager_unregister_script_message_handler(content_, kInputTakenHandler);
  g_object_unref(content_);
}

void InputOrder::forget_sent() {
  gate_.forget_sent(Clock::now());
  schedule();
}

void InputOrder::detach() {
  if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, this);
  if (ask_timer_ != 0) g_source_remove(ask_timer_);
  ask_timer_ = 0;
  window_ = nullptr;
  view_ = nullptr;
  forget_sent();
}

void InputOrder::on_event(GdkEvent* event, gpointer self_ptr) {
  auto* self = static_cast<InputOrder*>(self_ptr);
  const std::optional<InputKind> kind = input_kind(event);
  if (!kind || !self->for_page(event, *kind) || self->gate_.passes(*kind)) {
    self->deliver(event);
    return;
  }
  self->gate_.offer(*kind, HeldEvent(gdk_event_copy(event)), Clock::now());
  self->schedule();
}

// Counts only the keys the gate delivers: WebKit hands a key the page left unhandled back to GTK
// (for the window's own bindings), and that second pass is not a key for the page.
gboolean InputOrder::on_view_key(GtkWidget*, GdkEventKey*, gpointer self_ptr) {
  auto* self = static_cast<InputOrder*>(self_ptr);
  if (self->delivering_ > 0) self->gate_.sent(InputKind::key);
  return FALSE;
}

// A double press comes after its own press, which the page sees as the press it acknowledges. The page
// sees the three mouse buttons; other buttons (back, forward) may never reach it as a press.
gboolean InputOrder::on_view_button(GtkWidget*, GdkEventButton* event, gpointer self_ptr) {
  auto* self = static_cast<InputOrder*>(self_ptr);
  const bool single = event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE;
  if (self->delivering_ > 0 && single && event->button >= 1 && event->button <= 3) self->gate_.sent(InputKind::button);
  return FALSE;
}

// A message says "key" or "button": one such event taken. Anything else is ignored; the page can ask
// nothing of the shell through this handler.
void InputOrder::on_taken(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self_ptr) {
  auto* self = static_cast<InputOrder*>(self_ptr);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  const std::string_view word(text);
  std::optional<InputKind> kind;
  if (word == "key") kind = InputKind::key;
  if (word == "button") kind = InputKind::button;
  g_free(text);
  if (!kind) return;
  self->gate_.taken(*kind, Clock::now());
  self->schedule();
}

// Whether the page's main thread runs: a script that does nothing, answered once the page is free.
void InputOrder::ask_page() {
  if (view_ == nullptr || asking_ || ask_timer_ != 0 || !gate_.holding()) return;
  asking_ = true;
  asked_at_ = Clock::now();
  webkit_web_view_evaluate_javascript(view_, "0", -1, nullptr, nullptr, nullptr, on_answer, this);
}

// A failed evaluation is an answer too: the page's process took the question.
void InputOrder::on_answer(GObject* view, GAsyncResult* result, gpointer self_ptr) {
  auto* self = static_cast<InputOrder*>(self_ptr);
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
    g_object_unref(value);
  self->asking_ = false;
  self->gate_.page_answered(self->asked_at_, Clock::now());
  if (self->gate_.holding()) self->ask_timer_ = g_timeout_add(kAskPauseMs, on_ask_pause, self);
  self->schedule();
}

gboolean InputOrder::on_ask_pause(gpointer self_ptr) {
  auto* self = static_cast<InputOrder*>(self_ptr);
  self->ask_timer_ = 0;
  self->ask_page();
  return G_SOURCE_REMOVE;
}

gboolean InputOrder::on_bound(gpointer self_ptr) {
  auto* self = static_cast<InputOrder*>(self_ptr);
  self->bound_timer_ = 0;
  self->armed_for_.reset();
  self->gate_.expire(Clock::now());
  self->schedule();
  return G_SOURCE_REMOVE;
}

// Keys go to the window, which hands them to its focus (the web view, unless the menu bar has it). The
// pointer's events count only over the web view: the menu bar stays usable whatever the page owes.
bool InputOrder::for_page(GdkEvent* event, InputKind kind) const {
  if (window_ == nullptr) return false;
  GtkWidget* widget = gtk_get_event_widget(event);
  if (widget == nullptr) return false;
  if (kind == InputKind::key) return gtk_widget_get_toplevel(widget) == window_;
  return widget == GTK_WIDGET(view_) || gtk_widget_is_ancestor(widget, GTK_WIDGET(view_));
}

void InputOrder::deliver(GdkEvent* event) {
  ++delivering_;
  gtk_main_do_event(event);
  --delivering_;
}

// One timer, armed for the gate's deadline while an event is held, and the page asked whether it answers.
void InputOrder::schedule() {
  ask_page();
  const auto deadline = gate_.deadline();
  if (deadline == armed_for_) return;
  if (bound_timer_ != 0) g_source_remove(bound_timer_);
  bound_timer_ = 0;
  armed_for_ = deadline;
  if (!deadline) return;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  bound_timer_ = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(wait.count(), 0)), on_bound, this);
}

}  // namespace stowra::platform::gtk
