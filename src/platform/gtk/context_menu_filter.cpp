// context_menu_filter.cpp: the web view's context menu without navigation.
#include "platform/gtk/context_menu_filter.h"

#include <vector>

namespace stowra::platform::gtk {

bool context_menu_keeps(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return true;
    default:
      return false;
  }
}

void filter_context_menu(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> dropped;
  bool after_item = false;  // an item was kept since the last separator kept
  WebKitContextMenuItem* pending_separator = nullptr;
  for (GList* l = webkit_context_menu_get_items(menu); l != nullptr; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    if (webkit_context_menu_item_is_separator(item)) {
      if (!after_item || pending_separator != nullptr) {
        dropped.push_back(item);
      } else {
        pending_separator = item;
      }
      after_item = false;
      continue;
    }
    if (!context_menu_keeps(webkit_context_menu_item_get_stock_action(item))) {
      dropped.push_back(item);
      continue;
    }
    after_item = true;
    pending_separator = nullptr;
  }
  if (pending_separator != nullptr) dropped.push_back(pending_separator);  // trailing
  for (auto* item : dropped) webkit_context_menu_remove(menu, item);
}

}  // namespace stowra::platform::gtk
