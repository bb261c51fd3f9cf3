// menu_table.cpp: see menu_table.h.
#include "menu/menu_table.h"

#include <string>
#include <utility>

namespace stowra::menu {
namespace {

using platform::MenuEntry;
using platform::StandardMenuItem;

MenuEntry item(std::string_view id) {
  for (const auto& command : kMenuTable)
    if (command.id == id)
      return MenuEntry::command(std::string(command.id), std::string(command.default_label), command.enabled_at_start,
                                {std::string(command.shortcut.key), command.shortcut.shift, command.shortcut.bare});
  return MenuEntry::rule();
}

}  // namespace

bool is_menu_command(std::string_view id) {
  for (const auto& command : kMenuTable)
    if (command.id == id) return true;
  return false;
}

std::optional<StandardMenuItem> standard_item(std::string_view id) {
  constexpr std::pair<std::string_view, StandardMenuItem> kItems[] = {
      {"hide", StandardMenuItem::hide},   {"quit", StandardMenuItem::quit},   {"cut", StandardMenuItem::cut},
      {"copy", StandardMenuItem::copy},   {"paste", StandardMenuItem::paste}, {"selectAll", StandardMenuItem::select_all},
  };
  for (const auto& [name, item] : kItems)
    if (name == id) return item;
  return std::nullopt;
}

std::vector<platform::MenuSpec> menu_bar(std::string_view application_title) {
  const MenuEntry rule = MenuEntry::rule();
  return {
      {"",
       std::string(application_title),
       {item("about"), rule, item("settings"), rule, MenuEntry::platform_item(StandardMenuItem::hide), rule,
        MenuEntry::platform_item(StandardMenuItem::quit)}},
      {"file",
       "File",
       {item("new"), item("open"), rule, item("save"), item("saveAs"), rule, item("exportPdf"), rule,
        item("signIn"), item("signOut")}},
      {"edit",
       "Edit",
       {item("undo"), item("redo"), rule, MenuEntry::platform_item(StandardMenuItem::cut),
        MenuEntry::platform_item(StandardMenuItem::copy), MenuEntry::platform_item(StandardMenuItem::paste),
        MenuEntry::platform_item(StandardMenuItem::select_all)}},
      {"help", "Help", {item("help")}},
  };
}

}  // namespace stowra::menu
