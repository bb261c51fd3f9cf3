// context_menu_filter.h: what the web view's context menu keeps.
#pragma once

#include <webkit2/webkit2.h>

namespace stowra::platform::gtk {

// Editing a text field (cut, copy, paste, select all, spelling, input
// methods) and copying a selection; never navigation (reload, back, forward,
// stop), links, media or the inspector.
bool context_menu_keeps(WebKitContextMenuAction action);

// Removes every item context_menu_keeps refuses, and the separators left
// leading, trailing or doubled. Sub-menus (spelling, input methods) stay whole.
void filter_context_menu(WebKitContextMenu* menu);

}  // namespace stowra::platform::gtk
