// gtk_menu.h: the menu bar. Its items are actions of the application, listed
// in a GMenu model; a GtkMenuBar built from that model sits at the top of the
// window, and the model is exported on the session bus beside the actions, so
// the menu can be read and driven from outside as well.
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

// The bar's model and its actions in `actions`, without a widget. An action
// that is already there (the shell's own Quit) is used as it is. The actions
// this model added are removed again when it goes.
class MenuBarModel final : public NativeMenu {
 public:
  MenuBarModel(GActionMap* actions, std::vector<MenuSpec> menus, MenuCommandCallback on_command,
               StandardActions standard);
  ~MenuBarModel() override;
  MenuBarModel(const MenuBarModel&) = delete;
  MenuBarModel& operator=(const MenuBarModel&) = delete;

  bool set_item_label(std::string_view id, std::string_view label) override;
  bool set_item_enabled(std::string_view id, bool enabled) override;
  bool set_menu_title(std::string_view menu_id, std::string_view title) override;
  bool set_standard_label(StandardMenuItem item, std::string_view label) override;

  // The bar: one submenu per menu, left to right; the items of a menu in
  // sections split where its rules are.
  GMenuModel* model() const { return G_MENU_MODEL(bar_); }
  // Exports the model at `object_path` until the model goes; false when the
  // connection refused it.
  bool export_on(GDBusConnection* connection, const std::string& object_path);

 private:
  struct Activation;
  // Where an item sits: GMenu items cannot be retitled, so a new label
  // replaces the item at its place in its section.
  struct Placement {
    MenuEntry* entry;
    GMenu* section;
    int position;
  };
  static void on_activate(GSimpleAction*, GVariant*, gpointer data);
  void activate(const MenuEntry& entry);
  void add_action(const MenuEntry& entry);
  void build();
  void relabel(Placement& placement, std::string_view label);

  GActionMap* actions_;  // a reference of our own: the actions are removed from it at the end
  std::vector<MenuSpec> menus_;
  MenuCommandCallback on_command_;
  StandardActions standard_;
  GMenu* bar_;
  std::vector<GMenu*> submenus_;  // one per menu, in bar order
  std::vector<Placement> placements_;
  std::vector<std::string> added_actions_;
  GDBusConnection* export_connection_ = nullptr;
  guint export_id_ = 0;
};

// The GTK accelerator text of a page shortcut: Ctrl+Shift+S is
// "<Primary><Shift>s", Ctrl+, "<Primary>comma", a bare F1 "F1"; empty for none.
std::string shown_accel(const MenuShortcut& shortcut);

// Builds the bar from `menus` on the application's actions, puts it at the
// top of `box` (above the web view) and shows it.
std::unique_ptr<NativeMenu> install_gtk_menu(GtkApplication* app, GtkBox* box, std::vector<MenuSpec> menus,
                                             MenuCommandCallback on_command, StandardActions standard);

}  // namespace stowra::platform::gtk
