// gtk_menu.cpp: see gtk_menu.h.
#include "platform/gtk/gtk_menu.h"

namespace stowra::platform::gtk {
namespace {

// The page's items are actions "app.page-<id>".
std::string command_action(std::string_view id) { return "page-" + std::string(id); }

struct StandardItemInfo {
  const char* action;   // without "app."
  const char* title;    // GTK's own text, translated by GTK's catalogue
};

StandardItemInfo standard_info(StandardMenuItem item) {
  switch (item) {
    case StandardMenuItem::hide: return {"hide", "_Minimize"};
    case StandardMenuItem::quit: return {"quit", "_Quit"};
    case StandardMenuItem::cut: return {"cut", "Cu_t"};
    case StandardMenuItem::copy: return {"copy", "_Copy"};
    case StandardMenuItem::paste: return {"paste", "_Paste"};
    case StandardMenuItem::select_all: return {"select-all", "Select _All"};
  }
  return {"quit", "_Quit"};
}

// A page label is shown as written: an underscore is not a mnemonic.
std::string literal_label(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

class GtkMenu final : public NativeMenu {
 public:
  GtkMenu(GtkApplication* app, std::vector<MenuSpec> menus, MenuCommandCallback on_command, StandardActions standard)
      : app_(app),
        menus_(std::move(menus)),
        on_command_(std::move(on_command)),
        standard_(std::move(standard)),
        bar_(g_menu_new()) {
    for (const auto& menu : menus_)
      for (const auto& entry : menu.entries) add_action(entry);
    rebuild();
    gtk_application_set_menubar(app_, G_MENU_MODEL(bar_));
  }
  ~GtkMenu() override { g_object_unref(bar_); }

  bool set_item_label(std::string_view id, std::string_view label) override {
    MenuEntry* entry = find_entry(id);
    if (entry == nullptr) return false;
    if (entry->label == label) return true;
    entry->label = std::string(label);
    rebuild();
    return true;
  }

  bool set_item_enabled(std::string_view id, bool enabled) override {
    GAction* action = g_action_map_lookup_action(G_ACTION_MAP(app_), command_action(id).c_str());
    if (action == nullptr || !G_IS_SIMPLE_ACTION(action)) return false;
    g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
    return true;
  }

  bool set_menu_title(std::string_view menu_id, std::string_view title) override {
    for (auto& menu : menus_) {
      if (menu.id.empty() || menu.id != menu_id) continue;
      if (menu.title != title) {
        menu.title = std::string(title);
        rebuild();
      }
      return true;
    }
    return false;
  }

 private:
  struct Activation {
    GtkMenu* menu;
    MenuEntry entry;
  };

  static void on_activate(GSimpleAction*, GVariant*, gpointer data) {
    auto* activation = static_cast<Activation*>(data);
    activation->menu->activate(activation->entry);
  }

  void activate(const MenuEntry& entry) {
    if (entry.kind == MenuEntry::Kind::command) {
      if (on_command_) on_command_(entry.id);
      return;
    }
    switch (entry.standard) {
      case StandardMenuItem::hide:
        if (standard_.hide) standard_.hide();
        break;
      case StandardMenuItem::quit:
        if (standard_.quit) standard_.quit();
        break;
      case StandardMenuItem::cut:
        if (standard_.edit) standard_.edit(WEBKIT_EDITING_COMMAND_CUT);
        break;
      case StandardMenuItem::copy:
        if (standard_.edit) standard_.edit(WEBKIT_EDITING_COMMAND_COPY);
        break;
      case StandardMenuItem::paste:
        if (standard_.edit) standard_.edit(WEBKIT_EDITING_COMMAND_PASTE);
        break;
      case StandardMenuItem::select_all:
        if (standard_.edit) standard_.edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
        break;
    }
  }

  void add_action(const MenuEntry& entry) {
    if (entry.kind == MenuEntry::Kind::separator) return;
    std::string name =
        entry.kind == MenuEntry::Kind::command ? command_action(entry.id) : standard_info(entry.standard).action;
    // The shell's own Quit action (Ctrl+Q) already exists; the menu uses it.
    if (g_action_map_lookup_action(G_ACTION_MAP(app_), name.c_str()) != nullptr) return;
    GSimpleAction* action = g_simple_action_new(name.c_str(), nullptr);
    g_simple_action_set_enabled(action, entry.enabled);
    auto* activation = new Activation{this, entry};
    g_signal_connect_data(action, "activate", G_CALLBACK(on_activate), activation,
                          [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); },
                          static_cast<GConnectFlags>(0));
    g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action));
    g_object_unref(action);
  }

  MenuEntry* find_entry(std::string_view id) {
    for (auto& menu : menus_)
      for (auto& entry : menu.entries)
        if (entry.kind == MenuEntry::Kind::command && entry.id == id) return &entry;
    return nullptr;
  }

  // GMenu items cannot be retitled in place; the bar is refilled instead.
  void rebuild() {
    g_menu_remove_all(bar_);
    for (const auto& menu : menus_) {
      GMenu* submenu = g_menu_new();
      GMenu* section = g_menu_new();
      for (const auto& entry : menu.entries) {
        if (entry.kind == MenuEntry::Kind::separator) {
          g_menu_append_section(submenu, nullptr, G_MENU_MODEL(section));
          g_object_unref(section);
          section = g_menu_new();
          continue;
        }
        std::string action;
        std::string label;
        if (entry.kind == MenuEntry::Kind::command) {
          action = "app." + command_action(entry.id);
          label = literal_label(entry.label);
        } else {
          auto info = standard_info(entry.standard);
          action = std::string("app.") + info.action;
          label = g_dgettext("gtk30", info.title);
        }
        GMenuItem* item = g_menu_item_new(label.c_str(), action.c_str());
        g_menu_append_item(section, item);
        g_object_unref(item);
      }
      g_menu_append_section(submenu, nullptr, G_MENU_MODEL(section));
      g_object_unref(section);
      g_menu_append_submenu(bar_, literal_label(menu.title).c_str(), G_MENU_MODEL(submenu));
      g_object_unref(submenu);
    }
  }

  GtkApplication* app_;
  std::vector<MenuSpec> menus_;
  MenuCommandCallback on_command_;
  StandardActions standard_;
  GMenu* bar_;
};

}  // namespace

std::unique_ptr<NativeMenu> install_gtk_menu(GtkApplication* app, std::vector<MenuSpec> menus,
                                             MenuCommandCallback on_command, StandardActions standard) {
  return std::make_unique<GtkMenu>(app, std::move(menus), std::move(on_command), std::move(standard));
}

}  // namespace stowra::platform::gtk
