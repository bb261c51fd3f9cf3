// input_order.h: the main window's keys and clicks reach the page in the order the user made them.
#pragma once

#include "platform/gtk/gtk_internal.h"
#include "platform/input_order_gate.h"

#include <memory>
#include <optional>

namespace stowra::platform::gtk {

// The name of the page runtime's message handler that acknowledges each key and button event the page
// has taken.
inline constexpr const char* kInputTakenHandler = "stowraInputTaken";

// Sees every event of the display before GTK does (the GDK event handler) and passes the window's input
// through an InputOrderGate: a button event waits while keys the web view took are not yet acknowledged
// by the page, and a key while button events are not. Registers the acknowledging message handler on
// `content`, and while something waits asks the page now and then whether it answers (is free).
class InputOrder {
 public:
  InputOrder(GtkWidget* window, WebKitWebView* view, WebKitUserContentManager* content);
  ~InputOrder();
  InputOrder(const InputOrder&) = delete;
  InputOrder& operator=(const InputOrder&) = delete;

  // The page's document or process was replaced: what was sent to the old one is not waited for.
  void forget_sent();
  // The window is gone: what is held goes on, and nothing is held any more.
  void detach();

 private:
  struct EventFree {
    void operator()(GdkEvent* event) const { gdk_event_free(event); }
  };
  using HeldEvent = std::unique_ptr<GdkEvent, EventFree>;

  static void on_event(GdkEvent* event, gpointer self_ptr);
  static gboolean on_view_key(GtkWidget*, GdkEventKey*, gpointer self_ptr);
  static gboolean on_view_button(GtkWidget*, GdkEventButton* event, gpointer self_ptr);
  static void on_taken(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self_ptr);
  static void on_answer(GObject* view, GAsyncResult* result, gpointer self_ptr);
  static gboolean on_ask_pause(gpointer self_ptr);
  static gboolean on_bound(gpointer self_ptr);
  bool for_page(GdkEvent* event, InputKind kind) const;
  void deliver(GdkEvent* event);
  void ask_page();
  void schedule();

  GtkWidget* window_;
  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  InputOrderGate<HeldEvent> gate_;
  int delivering_ = 0;
  guint bound_timer_ = 0;
  std::optional<InputOrderGate<HeldEvent>::Clock::time_point> armed_for_;
  bool asking_ = false;
  InputOrderGate<HeldEvent>::Clock::time_point asked_at_{};
  guint ask_timer_ = 0;
};

}  // namespace stowra::platform::gtk
