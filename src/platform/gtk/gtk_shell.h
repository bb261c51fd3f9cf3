// gtk_shell.h: the GTK 3 + WebKitGTK implementation of the shell.
#pragma once

#include <memory>

#include "platform/shell.h"

namespace stowra::platform::gtk {

// One per process; the returned builder runs the GtkApplication.
std::unique_ptr<ShellBuilder> make_shell_builder();

}  // namespace stowra::platform::gtk
