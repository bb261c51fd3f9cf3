// menu_table.h: the page's commands in the native menu and the menu bar they
// sit in.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/menu.h"

namespace stowra::menu {

struct MenuCommand {
  std::string_view id;
  std::string_view default_label;
  bool enabled_at_start;
  // The page's shortcut for the command on this platform, written as the page
  // writes it ("Ctrl+Shift+S"), or empty. The menu only shows it: the page
  // handles its keys itself, and a page test holds this column to the page's
  // own command table.
  std::string_view shortcut;
};

inline constexpr std::array<MenuCommand, 12> kMenuTable{{
    {"new", "New", true, "Ctrl+N"},
    {"open", "Open\u2026", true, "Ctrl+O"},
    {"save", "Save", false, "Ctrl+S"},
    {"saveAs", "Save As\u2026", false, "Ctrl+Shift+S"},
    {"exportPdf", "Export PDF\u2026", false, "Ctrl+Shift+E"},
    {"undo", "Undo", false, "Ctrl+Z"},
    {"redo", "Redo", false, "Ctrl+Y"},
    {"settings", "Settings\u2026", true, "Ctrl+,"},
    {"help", "Help", true, "F1"},
    {"about", "About Stowra", true, ""},
    {"signIn", "Sign in\u2026", true, ""},
    {"signOut", "Sign out", false, ""},
}};

bool is_menu_command(std::string_view id);

// The application menu, File, Edit and Help, left to right, with the default
// labels and enabled states. The platform's Hide Others and Show All do not
// exist here and are left out.
std::vector<platform::MenuSpec> menu_bar(std::string_view application_title);

}  // namespace stowra::menu
