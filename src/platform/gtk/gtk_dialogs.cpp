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
  std::optional<std::filesystem::path> replace_without_asking;
  // GTK's own chooser inside the native one, and the overwrite handler on it.
  GObject* inner = nullptr;
  gulong confirm_handler = 0;
};

// The overwrite question, except for the one file the request may replace as it is.
GtkFileChooserConfirmation on_confirm_overwrite(GtkFileChooser* chooser, gpointer data) {
  const auto* pending = static_cast<const PendingAnswer*>(data);
  if (!pending->replace_without_asking) return GTK_FILE_CHOOSER_CONFIRMATION_CONFIRM;
  gchar* name = gtk_file_chooser_get_filename(chooser);
  const bool own = name != nullptr && std::filesystem::path(name) == *pending->replace_without_asking;
  g_free(name);
  return own ? GTK_FILE_CHOOSER_CONFIRMATION_ACCEPT_FILENAME : GTK_FILE_CHOOSER_CONFIRMATION_CONFIRM;
}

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
  if (pending->inner != nullptr && pending->confirm_handler != 0)
    g_signal_handler_disconnect(pending->inner, pending->confirm_handler);
  pending->promise.set_value(std::move(answer));
  g_object_unref(pending->dialog);
  delete pending;
}

struct DialogSpec {
  bool save;
  FileFilter filter;
  std::string suggested_name;
  std::optional<std::filesystem::path> folder;
  std::optional<std::filesystem::path> replace_without_asking;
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
    // Without a folder of the user's work the chooser would start in the program's working folder.
    gtk_file_chooser_set_current_folder(chooser, spec.folder ? spec.folder->c_str() : g_get_home_dir());
    gtk_file_chooser_set_current_name(chooser, spec.suggested_name.c_str());
    pending->replace_without_asking = spec.replace_without_asking;
    // The native chooser passes none of its chooser's signals on; where no portal runs it shows GTK's own
    // chooser, kept as its delegate, which asks the overwrite question and emits the signal itself. Under a
    // portal the portal asks, and the question is simply asked.
    gpointer inner = g_object_get_qdata(G_OBJECT(dialog), g_quark_from_static_string("gtk-file-chooser-delegate"));
    if (spec.replace_without_asking && inner != nullptr && GTK_IS_FILE_CHOOSER(inner)) {
      pending->inner = G_OBJECT(inner);
      pending->confirm_handler = g_signal_connect(inner, "confirm-overwrite", G_CALLBACK(on_confirm_overwrite), pending);
    }
  }

  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(DialogParent parent) : parent_(std::move(parent)) {}

  Answer ask_open_path(const OpenRequest& request) override {
    return ask({false, request.filter, "", std::nullopt, std::nullopt});
  }
  Answer ask_save_path(const SaveRequest& request) override {
    return ask({true, request.filter, request.suggested_name, request.folder, request.replace_without_asking});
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
