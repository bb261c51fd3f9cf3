// gtk_menu.h: the menu bar as a GMenu model on the GtkApplication, shown by
// the application window above the web view. Every item is an application
// action, so the menu can be driven and read over the session bus as well.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gtk_internal.h"
#include "platform/menu.h"

namespace stowra::platform::gtk {

struct StandardActions {
  std::function<void()> hide;
  std::function<void()> quit;
  std::function<void(const char* editing_command)> edit;  // a WebKit editing command
};

std::unique_ptr<NativeMenu> install_gtk_menu(GtkApplication* app, std::vector<MenuSpec> menus,
                                             MenuCommandCallback on_command, StandardActions standard);

}  // namespace stowra::platform::gtk
