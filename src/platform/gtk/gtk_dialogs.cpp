// gtk_dialogs.cpp: the one file that shows GTK file dialogs. A request comes
// from a blocking-pool thread; the dialog is built and shown on the main
// thread without a nested main loop, and the requester waits for its answer.
// The native dialog answers once, also when it is closed without a choice.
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

// Owned by the dialog's response handler: settled once with the choice.
struct PendingAnswer {
  std::promise<Answer> promise;
  GtkFileChooserNative* dialog = nullptr;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingAnswer*>(data);
  Answer answer;
  if (response == GTK_RESPONSE_ACCEPT) {
    // Null for a choice that is not a local file (a network location).
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      answer = std::filesystem::path(name);
      g_free(name);
    }
  }
  pending->promise.set_value(std::move(answer));
  g_object_unref(pending->dialog);
  delete pending;
}

struct DialogSpec {
  bool save;
  FileFilter filter;
  std::string suggested_name;
  std::optional<std::filesystem::path> folder;
};

// A native chooser: the desktop portal's dialog where one runs, GTK's own
// otherwise; modal to `parent`.
void show_dialog(const DialogSpec& spec, GtkWindow* parent, PendingAnswer* pending) {
  GtkFileChooserAction action = spec.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(spec.save ? "Save" : "Open", parent, action,
                                                             spec.save ? "_Save" : "_Open", "_Cancel");
  pending->dialog = dialog;
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);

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
    if (spec.folder) gtk_file_chooser_set_current_folder(chooser, spec.folder->c_str());
    gtk_file_chooser_set_current_name(chooser, spec.suggested_name.c_str());
  }

  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(DialogParent parent) : parent_(std::move(parent)) {}

  Answer ask_open_path(const OpenRequest& request) override { return ask({false, request.filter, "", std::nullopt}); }
  Answer ask_save_path(const SaveRequest& request) override {
    return ask({true, request.filter, request.suggested_name, request.folder});
  }

 private:
  Answer ask(DialogSpec spec) {
    auto* pending = new PendingAnswer;
    std::future<Answer> answer = pending->promise.get_future();
    run_on_main([this, spec = std::move(spec), pending] { show_dialog(spec, parent_(), pending); });
    return answer.get();
  }

  DialogParent parent_;
};

}  // namespace

std::unique_ptr<Dialogs> make_gtk_dialogs(DialogParent parent) { return std::make_unique<GtkDialogs>(std::move(parent)); }

}  // namespace stowra::platform::gtk
