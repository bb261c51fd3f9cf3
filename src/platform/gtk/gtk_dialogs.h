// gtk_dialogs.h: the GTK file chooser behind the Dialogs interface.
#pragma once

#include <memory>

#include "platform/dialogs.h"

namespace stowra::platform::gtk {

// Dialogs shown with GtkFileChooserDialog on the main thread, modal to the
// window "main"; filters match extensions case-insensitively and the save
// dialog confirms overwriting an existing file.
std::unique_ptr<Dialogs> make_gtk_dialogs();

}  // namespace stowra::platform::gtk
