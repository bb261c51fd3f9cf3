// The GTK shell's context-menu filter on real WebKit menus: navigation is
// gone, editing stays, and no separator is left at an edge or doubled.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gtk/context_menu_filter.h"

namespace stowra::platform::gtk {
namespace {

using Actions = std::vector<WebKitContextMenuAction>;
constexpr auto kSeparator = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;

// The menu WebKit would offer: stock items, kSeparator for a separator.
Actions filtered(const Actions& offered) {
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (auto action : offered)
    webkit_context_menu_append(menu, action == kSeparator ? webkit_context_menu_item_new_separator()
                                                          : webkit_context_menu_item_new_from_stock_action(action));
  filter_context_menu(menu);
  Actions left;
  for (GList* l = webkit_context_menu_get_items(menu); l != nullptr; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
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

}  // namespace
}  // namespace stowra::platform::gtk
