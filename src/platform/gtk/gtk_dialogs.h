// gtk_dialogs.h: the GTK file chooser behind the Dialogs interface.
#pragma once

#include <functional>
#include <memory>

#include <gtk/gtk.h>

#include "platform/dialogs.h"

namespace stowra::platform::gtk {

// The window a dialog is modal to, asked on the main thread each time one is
// shown; nullptr when there is none.
using DialogParent = std::function<GtkWindow*()>;

// Dialogs shown with GtkFileChooserNative (the desktop portal where present)
// on the main thread, modal to `parent`; filters match extensions
// case-insensitively and the save dialog confirms overwriting an existing file.
std::unique_ptr<Dialogs> make_gtk_dialogs(DialogParent parent);

}  // namespace stowra::platform::gtk
