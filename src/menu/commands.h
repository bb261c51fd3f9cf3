// commands.h: the native menu's states, its two commands and its setup step.
#pragma once

#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>

#include "common/command.h"
#include "menu/menu_labels.h"
#include "menu/menu_table.h"
#include "platform/shell.h"

namespace stowra::menu {

// The installed menu, registered by setup once it is built.
struct MenuItems {
  explicit MenuItems(platform::NativeMenu& menu) : menu(menu) {}
  std::mutex lock;
  platform::NativeMenu& menu;
};

// Labels that came before the menu existed; the last map wins.
struct PendingLabels {
  std::mutex lock;
  std::optional<LabelMap> labels;
};

// Which of the page's items are enabled: a member per command of the menu
// table, named by its id, in table order (checked below).
struct MenuState {
  bool new_file = false, open = false, save = false, save_as = false, export_pdf = false, undo = false,
       redo = false, settings = false, help = false, about = false, sign_in = false, sign_out = false;
  static constexpr auto fields() {
    return std::tuple{field("new", &MenuState::new_file),      field("open", &MenuState::open),
                      field("save", &MenuState::save),          field("saveAs", &MenuState::save_as),
                      field("exportPdf", &MenuState::export_pdf), field("undo", &MenuState::undo),
                      field("redo", &MenuState::redo),          field("settings", &MenuState::settings),
                      field("help", &MenuState::help),          field("about", &MenuState::about),
                      field("signIn", &MenuState::sign_in),     field("signOut", &MenuState::sign_out)};
  }
};

namespace detail {
constexpr bool names_the_menu_table(const auto& fields) {
  return std::apply(
      [](const auto&... field) {
        std::size_t at = 0;
        bool same = sizeof...(field) == kMenuTable.size();
        ((same = same && at < kMenuTable.size() && field.name == kMenuTable[at].id, ++at), ...);
        return same;
      },
      fields);
}
}  // namespace detail
static_assert(detail::names_the_menu_table(MenuState::fields()),
              "MenuState must name the commands of context/menu.json, in its order");

Reply host_menu_labels(Context& ctx, const Json& args);
Reply host_menu_state(Context& ctx, const Json& args);
std::span<const CommandEntry> menu_commands();

// Setup's step: builds the menu bar, installs it, applies the labels that
// waited, registers MenuItems, and sends the page "desktop:menu" for each of
// its items chosen. An error text when the menu cannot be installed.
Result<Unit, std::string> install_menu(StateRegistry& states, platform::Shell& shell,
                                       std::string_view application_title);

// A chosen item: the page's commands go to the page; any other id is ignored.
void on_menu_event(EventEmitter& events, std::string_view id);

}  // namespace stowra::menu
