// The GTK shell's context-menu filter on real WebKit menus: navigation is
// gone, editing stays, and no separator is left at an edge or doubled. The
// menu bar's model: what the bar lists, retitling, and which choices act.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gtk/context_menu_filter.h"
#include "platform/gtk/gtk_menu.h"

namespace stowra::platform::gtk {
namespace {

using Actions = std::vector<WebKitContextMenuAction>;
// Stands in for a separator both in the lists offered and in the lists read back, so a whole menu
// can be written and compared as one flat vector of actions. No case may use this value for a real
// item, because the helper below would build a separator from it.
constexpr auto kSeparator = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

// The menu WebKit would offer: stock items, kSeparator for a separator.
Actions filtered(const Actions& offered) {
  // The new menu belongs to this function until the unref at the end. The items appended to it are
  // held by the menu and need no release of their own.
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (auto action : offered)
    webkit_context_menu_append(menu, action == kSeparator ? webkit_context_menu_item_new_separator()
                                                          : webkit_context_menu_item_new_from_stock_action(action));
  // The filter edits the menu in place, so the result is read from the same object afterwards.
  filter_context_menu(menu);
  Actions left;
  // The list is the menu's own: it is not freed here, and it must be walked before the menu is
  // released.
  for (GList* l = webkit_context_menu_get_items(menu); l != nullptr; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    // Separators are recognised by kind and turned back into the marker, so the result has the
    // same form as the expected lists.
    left.push_back(webkit_context_menu_item_is_separator(item) ? kSeparator
                                                               : webkit_context_menu_item_get_stock_action(item));
  }
  g_object_unref(menu);
  return left;
}

TEST(ContextMenuFilter, DropsNavigationAndKeepsEditing) {
  struct Case {
    const char* name;
    Actions offered;
    Actions left;
  };
  // In the third case, taking out Back and Reload leaves separator, separator, Copy, separator,
  // separator, Select All, separator. The edge ones go and the middle pair becomes one, which
  // gives Copy, separator, Select All. In the first case nothing but a separator would remain, so
  // the menu ends up empty. In the text field, only the separator before the removed Inspect
  // Element goes with it.
  const Case cases[] = {
      {"page background", {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
                           WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD, kSeparator,
                           WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
       {}},
      {"text field",
       {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, WEBKIT_CONTEXT_MENU_ACTION_UNICODE, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT},
       {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY, WEBKIT_CONTEXT_MENU_ACTION_PASTE,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, WEBKIT_CONTEXT_MENU_ACTION_UNICODE}},
      {"selected text with navigation around it",
       {kSeparator, WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_COPY, kSeparator,
        WEBKIT_CONTEXT_MENU_ACTION_RELOAD, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, kSeparator},
       {WEBKIT_CONTEXT_MENU_ACTION_COPY, kSeparator, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}},
      {"link and image", {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
                          WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
                          WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
                          WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filtered(c.offered), c.left);
  }
}

// The bar as text, one line per menu: "Title: label[accel] (action) | next section ...".
std::vector<std::string> described(GMenuModel* bar) {
  // Gives an empty string when the item lacks the attribute, which is how the caller tells that an
  // item has no accelerator.
  auto text = [](GMenuModel* model, int i, const char* attribute) {
    gchar* value = nullptr;
    std::string out;
    // With the "s" format the lookup hands over an allocated copy of the string, so it is freed
    // after copying. If the lookup fails the pointer stays null, and g_free accepts that.
    if (g_menu_model_get_item_attribute(model, i, attribute, "s", &value)) out = value;
    g_free(value);
    return out;
  };
  std::vector<std::string> lines;
  // Walks three levels: bar, submenu, section. Each link lookup returns a new reference, released
  // at the end of its loop. The walk relies on every bar item having a submenu and every submenu
  // item being a section; an item placed directly in a submenu would give a null section here.
  for (int m = 0; m < g_menu_model_get_n_items(bar); ++m) {
    std::string line = text(bar, m, G_MENU_ATTRIBUTE_LABEL) + ":";
    GMenuModel* menu = g_menu_model_get_item_link(bar, m, G_MENU_LINK_SUBMENU);
    for (int s = 0; s < g_menu_model_get_n_items(menu); ++s) {
      if (s > 0) line += " |";
      GMenuModel* section = g_menu_model_get_item_link(menu, s, G_MENU_LINK_SECTION);
      for (int i = 0; i < g_menu_model_get_n_items(section); ++i) {
        line += " " + text(section, i, G_MENU_ATTRIBUTE_LABEL);
        if (auto accel = text(section, i, "accel"); !accel.empty()) line += "[" + accel + "]";
        line += " (" + text(section, i, G_MENU_ATTRIBUTE_ACTION) + ")";
      }
      g_object_unref(section);
    }
    g_object_unref(menu);
    lines.push_back(line);
  }
  return lines;
}

// Each rule starts a new section: the two in the first menu make three sections, while Edit has
// none and stays one section. "save" starts disabled and has Shift in its shortcut, which the
// tests below depend on.
std::vector<MenuSpec> small_bar() {
  return {
      {"", "Cargo_App",
       {MenuEntry::command("about", "About_it", true), MenuEntry::rule(),
        MenuEntry::platform_item(StandardMenuItem::hide), MenuEntry::rule(),
        MenuEntry::platform_item(StandardMenuItem::quit)}},
      {"file",
       "File",
       {MenuEntry::command("new", "New", true, {"n"}), MenuEntry::rule(),
        MenuEntry::command("save", "Save", false, {"s", true})}},
      {"edit", "Edit",
       {MenuEntry::platform_item(StandardMenuItem::cut), MenuEntry::platform_item(StandardMenuItem::copy),
        MenuEntry::platform_item(StandardMenuItem::paste), MenuEntry::platform_item(StandardMenuItem::select_all)}},
  };
}

// A menu model on a real action group, with every callback writing to a record the tests can read.
// The callbacks capture this object's address, so it has to stay where it was built.
struct Bar {
  GSimpleActionGroup* actions = g_simple_action_group_new();
  std::vector<std::string> chosen;
  std::vector<std::string> edits;
  int quits = 0;
  std::unique_ptr<MenuBarModel> menu;

  Bar() {
    StandardActions standard;
    standard.quit = [this] { ++quits; };
    standard.edit = [this](const char* command) { edits.emplace_back(command); };
    // Built in the constructor body, once the callbacks are filled in and the records they write
    // to exist.
    menu = std::make_unique<MenuBarModel>(
        G_ACTION_MAP(actions), small_bar(), [this](std::string_view id) { chosen.emplace_back(id); }, standard);
  }
  // The model takes its actions out of the group when it goes, so it must be destroyed while the
  // group is still alive. Left to the normal member destruction, it would go only after the unref
  // below.
  ~Bar() {
    menu.reset();
    g_object_unref(actions);
  }
  // Takes the bare action name. The "app." seen in the menu text is the prefix under which the
  // menu looks up the group, not part of the name inside it.
  void choose(const char* action) { g_action_group_activate_action(G_ACTION_GROUP(actions), action, nullptr); }
};

TEST(MenuBarModel, ListsTheMenusWithLiteralLabelsAndShowsTheShortcuts) {
  Bar bar;
  // Page items get the action name "page-" plus their id, which keeps them apart from standard
  // ones such as "quit". Standard labels carry a single underscore as a real mnemonic. The hide
  // and quit items list no accelerator, so they have no brackets.
  const std::vector<std::string> expected = {
      // An underscore in a page label is doubled: shown as written, not a mnemonic.
      "Cargo__App: About__it (app.page-about) | _Minimize (app.hide) | _Quit (app.quit)",
      "File: New[<Primary>n] (app.page-new) | Save[<Primary><Shift>s] (app.page-save)",
      "Edit: Cu_t[<Primary>x] (app.cut) _Copy[<Primary>c] (app.copy) _Paste[<Primary>v] (app.paste) "
      "Select _All[<Primary>a] (app.select-all)",
  };
  EXPECT_EQ(described(bar.menu->model()), expected);
}

TEST(MenuBarModel, RetitlesItemsAndNamedMenusOnly) {
  Bar bar;
  EXPECT_TRUE(bar.menu->set_item_label("new", "Neues Projekt"));
  EXPECT_TRUE(bar.menu->set_menu_title("file", "Datei"));
  EXPECT_FALSE(bar.menu->set_item_label("quit", "Beenden"));  // a standard item keeps its title
  EXPECT_FALSE(bar.menu->set_menu_title("", "Other"));         // the application menu has no id
  // An id that no menu has is refused in the same way, rather than adding a menu.
  EXPECT_FALSE(bar.menu->set_menu_title("help", "Hilfe"));
  auto lines = described(bar.menu->model());
  // Must stop the test on failure, since the lines are indexed next.
  ASSERT_EQ(lines.size(), 3u);
  // Cut at the first colon to leave only the title, which shows that the refused call with the
  // empty id changed nothing.
  EXPECT_EQ(lines[0].substr(0, lines[0].find(':')), "Cargo__App");
  // A new label keeps the item's shortcut.
  EXPECT_EQ(lines[1], "Datei: Neues Projekt[<Primary>n] (app.page-new) | Save[<Primary><Shift>s] (app.page-save)");
}

TEST(MenuBarModel, ShowsThePageShortcutsAsGtkAccelerators) {
  struct Case {
    const char* name;
    platform::MenuShortcut shortcut;
    const char* accel;
  };
  // The second field adds Shift and the third drops the primary modifier. So {"F1", true, true}
  // gives "<Shift>F1", while {"s", true} gives "<Primary><Shift>s". Letters are lowered, and
  // punctuation is written by its GTK key name, as with "comma". An empty shortcut gives an empty
  // string.
  const Case cases[] = {
      {"Ctrl+N", {"n"}, "<Primary>n"},
      {"a capital key is the same key", {"N"}, "<Primary>n"},
      {"Ctrl+Shift+S", {"s", true}, "<Primary><Shift>s"},
      {"Ctrl+,", {","}, "<Primary>comma"},
      {"bare F1", {"F1", false, true}, "F1"},
      {"no shortcut", {}, ""},
      {"Shift alone on a bare key", {"F1", true, true}, "<Shift>F1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown_accel(c.shortcut), c.accel);
  }
}

TEST(MenuBarModel, OnlyEnabledItemsActAndStandardItemsStayWithTheShell) {
  Bar bar;
  // GAction ignores activation of a disabled action, so the callback is not reached.
  bar.choose("page-save");  // disabled at start
  EXPECT_TRUE(bar.chosen.empty());
  EXPECT_TRUE(bar.menu->set_item_enabled("save", true));
  bar.choose("page-save");
  EXPECT_TRUE(bar.menu->set_item_enabled("new", false));
  bar.choose("page-new");
  // Page calls cannot switch a standard item: the call reports false, and the copy chosen next
  // still arrives in the edit record.
  EXPECT_FALSE(bar.menu->set_item_enabled("copy", false));
  bar.choose("copy");
  bar.choose("select-all");
  bar.choose("quit");
  // The callback gets the page's own id, "save", without the "page-" prefix. "new" is missing
  // because it was disabled before it was chosen.
  EXPECT_EQ(bar.chosen, std::vector<std::string>{"save"});
  EXPECT_EQ(bar.edits, (std::vector<std::string>{WEBKIT_EDITING_COMMAND_COPY, WEBKIT_EDITING_COMMAND_SELECT_ALL}));
  EXPECT_EQ(bar.quits, 1);
}

TEST(MenuBarModel, UsesAnActionAlreadyThereAndRemovesOnlyItsOwn) {
  GSimpleActionGroup* actions = g_simple_action_group_new();
  GSimpleAction* quit = g_simple_action_new("quit", nullptr);
  int quits = 0;
  // The plus turns the lambda into a plain function pointer, which G_CALLBACK needs for its cast.
  auto count = +[](GSimpleAction*, GVariant*, gpointer n) { ++*static_cast<int*>(n); };
  g_signal_connect(quit, "activate", G_CALLBACK(count), &quits);
  g_action_map_add_action(G_ACTION_MAP(actions), G_ACTION(quit));
  // The group holds its own reference by now, so the local one can go.
  g_object_unref(quit);
  {
    // The standard actions are left empty here. If the model replaced the existing "quit" with its
    // own, the counter would stay at zero.
    MenuBarModel menu(G_ACTION_MAP(actions), small_bar(), nullptr, {});
    g_action_group_activate_action(G_ACTION_GROUP(actions), "quit", nullptr);
    EXPECT_TRUE(g_action_group_has_action(G_ACTION_GROUP(actions), "page-new"));
  }
  EXPECT_EQ(quits, 1);
  // Read after the model's scope has ended: "page-new", present inside it, must be gone, while the
  // "quit" that was there first remains. The returned array is a copy and is freed below.
  gchar** left = g_action_group_list_actions(G_ACTION_GROUP(actions));
  EXPECT_EQ(g_strv_length(left), 1u);
  EXPECT_STREQ(left[0], "quit");
  g_strfreev(left);
  g_object_unref(actions);
}

}  // namespace
}  // namespace stowra::platform::gtk
