// menu_table.h: the page's commands in the native menu and the menu bar they
// sit in.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "context/menu_commands.h"
#include "platform/menu.h"

namespace stowra::menu {

using context::MenuCommand;
// The page's commands, from the table the page is built from too (context/menu.json).
inline constexpr const auto& kMenuTable = context::kMenuCommands;

bool is_menu_command(std::string_view id);

// The platform item the page labels under `id` ("cut", "quit"), if it is one.
std::optional<platform::StandardMenuItem> standard_item(std::string_view id);

// The application menu, File, Edit and Help, left to right, with the default
// labels and enabled states. The platform's Hide Others and Show All do not
// exist here and are left out.
std::vector<platform::MenuSpec> menu_bar(std::string_view application_title);

}  // namespace stowra::menu
