// gtk_menu.cpp: see gtk_menu.h.
#include "platform/gtk/gtk_menu.h"

namespace stowra::platform::gtk {
namespace {

// The page's items are actions "app.page-<id>".
std::string command_action(std::string_view id) { return "page-" + std::string(id); }

struct StandardItemInfo {
  const char* action;  // without "app."
  const char* title;   // GTK's own text (its catalogue's language), until the page sends its label
  // The shortcut shown beside the item, or nullptr. It is only shown: WebKit
  // handles these keys in the web view itself, after the page has seen them.
  // Bound on the window they would be taken before the page gets them.
  const char* shown_accel;
};

StandardItemInfo standard_info(StandardMenuItem item) {
  switch (item) {
    case StandardMenuItem::hide: return {"hide", "_Minimize", nullptr};
    // The shell binds Ctrl+Q to its Quit action; the bar shows that binding by itself.
    case StandardMenuItem::quit: return {"quit", "_Quit", nullptr};
    case StandardMenuItem::cut: return {"cut", "Cu_t", "<Primary>x"};
    case StandardMenuItem::copy: return {"copy", "_Copy", "<Primary>c"};
    case StandardMenuItem::paste: return {"paste", "_Paste", "<Primary>v"};
    case StandardMenuItem::select_all: return {"select-all", "Select _All", "<Primary>a"};
  }
  return {"quit", "_Quit", nullptr};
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

}  // namespace

std::string shown_accel(const MenuShortcut& shortcut) {
  if (shortcut.key.empty()) return {};
  std::string accel = shortcut.bare ? "" : "<Primary>";
  if (shortcut.shift) accel += "<Shift>";
  if (shortcut.key == ",") return accel + "comma";
  if (shortcut.key.size() == 1) return accel + static_cast<char>(g_ascii_tolower(shortcut.key[0]));
  return accel + shortcut.key;
}

namespace {

// One item of the bar's model for `entry` (not a rule). A page item's shortcut
// is shown like the clipboard items' ones, and for the same reason not bound.
GMenuItem* make_item(const MenuEntry& entry) {
  if (entry.kind == MenuEntry::Kind::command) {
    GMenuItem* item = g_menu_item_new(literal_label(entry.label).c_str(), ("app." + command_action(entry.id)).c_str());
    if (auto accel = shown_accel(entry.shortcut); !accel.empty())
      g_menu_item_set_attribute(item, "accel", "s", accel.c_str());
    return item;
  }
  auto info = standard_info(entry.standard);
  const std::string title = entry.label.empty() ? std::string(g_dgettext("gtk30", info.title)) : literal_label(entry.label);
  GMenuItem* item = g_menu_item_new(title.c_str(), (std::string("app.") + info.action).c_str());
  if (info.shown_accel != nullptr) g_menu_item_set_attribute(item, "accel", "s", info.shown_accel);
  return item;
}

}  // namespace

struct MenuBarModel::Activation {
  MenuBarModel* menu;
  MenuEntry entry;
};

MenuBarModel::MenuBarModel(GActionMap* actions, std::vector<MenuSpec> menus, MenuCommandCallback on_command,
                           StandardActions standard)
    : actions_(G_ACTION_MAP(g_object_ref(actions))),
      menus_(std::move(menus)),
      on_command_(std::move(on_command)),
      standard_(std::move(standard)),
      bar_(g_menu_new()) {
  for (const auto& menu : menus_)
    for (const auto& entry : menu.entries) add_action(entry);
  build();
}

MenuBarModel::~MenuBarModel() {
  if (export_id_ != 0) g_dbus_connection_unexport_menu_model(export_connection_, export_id_);
  if (export_connection_ != nullptr) g_object_unref(export_connection_);
  for (const auto& name : added_actions_) g_action_map_remove_action(actions_, name.c_str());
  for (GMenu* submenu : submenus_) g_object_unref(submenu);
  for (const auto& placement : placements_) g_object_unref(placement.section);
  g_object_unref(bar_);
  g_object_unref(actions_);
}

void MenuBarModel::relabel(Placement& placement, std::string_view label) {
  if (placement.entry->label == label) return;
  placement.entry->label = std::string(label);
  GMenuItem* item = make_item(*placement.entry);
  g_menu_remove(placement.section, placement.position);
  g_menu_insert_item(placement.section, placement.position, item);
  g_object_unref(item);
}

bool MenuBarModel::set_item_label(std::string_view id, std::string_view label) {
  for (auto& placement : placements_) {
    if (placement.entry->kind != MenuEntry::Kind::command || placement.entry->id != id) continue;
    relabel(placement, label);
    return true;
  }
  return false;
}

bool MenuBarModel::set_standard_label(StandardMenuItem standard, std::string_view label) {
  for (auto& placement : placements_) {
    if (placement.entry->kind != MenuEntry::Kind::standard || placement.entry->standard != standard) continue;
    relabel(placement, label);
    return true;
  }
  return false;
}

bool MenuBarModel::set_item_enabled(std::string_view id, bool enabled) {
  GAction* action = g_action_map_lookup_action(actions_, command_action(id).c_str());
  if (action == nullptr || !G_IS_SIMPLE_ACTION(action)) return false;
  g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
  return true;
}

bool MenuBarModel::set_menu_title(std::string_view menu_id, std::string_view title) {
  for (std::size_t i = 0; i < menus_.size(); ++i) {
    auto& menu = menus_[i];
    if (menu.id.empty() || menu.id != menu_id) continue;
    if (menu.title == title) return true;
    menu.title = std::string(title);
    const int position = static_cast<int>(i);
    g_menu_remove(bar_, position);
    g_menu_insert_submenu(bar_, position, literal_label(menu.title).c_str(), G_MENU_MODEL(submenus_[i]));
    return true;
  }
  return false;
}

bool MenuBarModel::export_on(GDBusConnection* connection, const std::string& object_path) {
  if (connection == nullptr || export_id_ != 0) return false;
  GError* error = nullptr;
  export_id_ = g_dbus_connection_export_menu_model(connection, object_path.c_str(), model(), &error);
  g_clear_error(&error);
  if (export_id_ == 0) return false;
  export_connection_ = G_DBUS_CONNECTION(g_object_ref(connection));
  return true;
}

void MenuBarModel::on_activate(GSimpleAction*, GVariant*, gpointer data) {
  auto* activation = static_cast<Activation*>(data);
  activation->menu->activate(activation->entry);
}

void MenuBarModel::activate(const MenuEntry& entry) {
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

void MenuBarModel::add_action(const MenuEntry& entry) {
  if (entry.kind == MenuEntry::Kind::separator) return;
  std::string name =
      entry.kind == MenuEntry::Kind::command ? command_action(entry.id) : standard_info(entry.standard).action;
  if (g_action_map_lookup_action(actions_, name.c_str()) != nullptr) return;
  GSimpleAction* action = g_simple_action_new(name.c_str(), nullptr);
  g_simple_action_set_enabled(action, entry.enabled);
  auto* activation = new Activation{this, entry};
  g_signal_connect_data(action, "activate", G_CALLBACK(on_activate), activation,
                        [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); },
                        static_cast<GConnectFlags>(0));
  g_action_map_add_action(actions_, G_ACTION(action));
  g_object_unref(action);
  added_actions_.push_back(std::move(name));
}

// A menu's rules split it into sections, which GTK draws with a line between.
void MenuBarModel::build() {
  for (auto& menu : menus_) {
    GMenu* submenu = g_menu_new();
    GMenu* section = nullptr;
    int position = 0;
    auto open_section = [&] {
      section = g_menu_new();
      g_menu_append_section(submenu, nullptr, G_MENU_MODEL(section));
      position = 0;
    };
    open_section();
    for (auto& entry : menu.entries) {
      if (entry.kind == MenuEntry::Kind::separator) {
        g_object_unref(section);
        open_section();
        continue;
      }
      GMenuItem* item = make_item(entry);
      g_menu_append_item(section, item);
      g_object_unref(item);
      placements_.push_back({&entry, G_MENU(g_object_ref(section)), position});
      ++position;
    }
    g_object_unref(section);
    g_menu_append_submenu(bar_, literal_label(menu.title).c_str(), G_MENU_MODEL(submenu));
    submenus_.push_back(submenu);
  }
}

// The model is not handed to gtk_application_set_menubar: a GTK 3 window
// shows the application's bar only when it is realized after the bar was set,
// and the application binds every "accel" of such a bar as a window shortcut,
// which would take Ctrl+C and the like from the page.
std::unique_ptr<NativeMenu> install_gtk_menu(GtkApplication* app, GtkBox* box, std::vector<MenuSpec> menus,
                                             MenuCommandCallback on_command, StandardActions standard) {
  auto menu = std::make_unique<MenuBarModel>(G_ACTION_MAP(app), std::move(menus), std::move(on_command),
                                             std::move(standard));
  GtkWidget* bar = gtk_menu_bar_new_from_model(menu->model());
  gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
  // Where GtkApplication itself would have put it.
  if (const gchar* path = g_application_get_dbus_object_path(G_APPLICATION(app)))
    (void)menu->export_on(g_application_get_dbus_connection(G_APPLICATION(app)), std::string(path) + "/menus/menubar");
  return menu;
}

}  // namespace stowra::platform::gtk
