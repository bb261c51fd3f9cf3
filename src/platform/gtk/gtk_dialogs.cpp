// gtk_dialogs.cpp: the one file that shows GTK file dialogs. A request comes
// from a blocking-pool thread; the dialog is built and shown on the main
// thread without a nested main loop, and the requester waits for its answer.
#include "platform/gtk/gtk_dialogs.h"

#include <future>
#include <string>

#include "platform/gtk/gtk_internal.h"

namespace stowra::platform::gtk {
namespace {

using Answer = std::optional<std::filesystem::path>;

// GTK 3 matches filter patterns case-sensitively; a bracket per letter makes
// "*.[sS][tT][oO][wW][rR][aA]" match any spelling of the extension.
std::string case_insensitive_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    if (c >= 'a' && c <= 'z') {
      pattern += '[';
      pattern += c;
      pattern += static_cast<char>(c - 'a' + 'A');
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// Owned by the dialog: settled by its response, or by its destruction when it
// goes away without one (for example with its parent window).
struct PendingAnswer {
  std::promise<Answer> promise;
  bool settled = false;

  void settle(Answer answer) {
    if (settled) return;
    settled = true;
    promise.set_value(std::move(answer));
  }
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingAnswer*>(data);
  Answer answer;
  if (response == GTK_RESPONSE_ACCEPT) {
    // Null for a choice that is not a local file (a network location).
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      answer = std::filesystem::path(name);
      g_free(name);
    }
  }
  pending->settle(std::move(answer));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* pending = static_cast<PendingAnswer*>(data);
  pending->settle(std::nullopt);
  delete pending;
}

struct DialogSpec {
  bool save;
  FileFilter filter;
  std::string suggested_name;
};

void show_dialog(const DialogSpec& spec, PendingAnswer* pending) {
  GtkWindow* parent = main_window();
  GtkFileChooserAction action = spec.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(spec.save ? "Save" : "Open", parent, action, "_Cancel",
                                                  GTK_RESPONSE_CANCEL, spec.save ? "_Save" : "_Open",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, spec.filter.label.c_str());
  for (const auto& extension : spec.filter.extensions)
    gtk_file_filter_add_pattern(filter, case_insensitive_pattern(extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  gtk_file_chooser_set_filter(chooser, filter);
  if (spec.save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, spec.suggested_name.c_str());
  }

  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroy), pending);
  gtk_widget_show(dialog);
}

class GtkDialogs final : public Dialogs {
 public:
  Answer ask_open_path(const OpenRequest& request) override { return ask({false, request.filter, ""}); }
  Answer ask_save_path(const SaveRequest& request) override {
    return ask({true, request.filter, request.suggested_name});
  }

 private:
  static Answer ask(DialogSpec spec) {
    auto* pending = new PendingAnswer;
    std::future<Answer> answer = pending->promise.get_future();
    run_on_main([spec = std::move(spec), pending] { show_dialog(spec, pending); });
    return answer.get();
  }
};

}  // namespace

std::unique_ptr<Dialogs> make_gtk_dialogs() { return std::make_unique<GtkDialogs>(); }

}  // namespace stowra::platform::gtk
