// menu.h: the native menu bar as the shell builds it from a plain description.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stowra::platform {

// Items whose actions and shortcuts are the platform's own; their titles are
// the platform's until the page labels them in its language.
enum class StandardMenuItem { hide, quit, cut, copy, paste, select_all };

// A page command's shortcut: the key the page names ("n", ",", "F1"), with Ctrl
// unless `bare`, and with Shift when `shift`. An empty key is no shortcut.
struct MenuShortcut {
  std::string key;
  bool shift = false;
  bool bare = false;
};

struct MenuEntry {
  enum class Kind { command, standard, separator };
  Kind kind = Kind::separator;
  std::string id;     // command: reported when chosen
  std::string label;  // command; standard: the page's title, or empty for the platform's
  bool enabled = true;
  StandardMenuItem standard = StandardMenuItem::quit;
  // command: the page's shortcut on this platform. Shown beside the item and
  // never bound: the page gets the keys.
  MenuShortcut shortcut;

  static MenuEntry command(std::string id, std::string label, bool enabled, MenuShortcut shortcut = {}) {
    return {Kind::command, std::move(id), std::move(label), enabled, StandardMenuItem::quit, std::move(shortcut)};
  }
  static MenuEntry platform_item(StandardMenuItem item) { return {Kind::standard, {}, {}, true, item, {}}; }
  static MenuEntry rule() { return {}; }
};

// One menu of the bar; `id` names it for retitling ("" when it keeps its title).
struct MenuSpec {
  std::string id;
  std::string title;
  std::vector<MenuEntry> entries;
};

// The installed menu. Main thread only. Each change reports whether the
// platform took it.
class NativeMenu {
 public:
  virtual ~NativeMenu() = default;
  virtual bool set_item_label(std::string_view id, std::string_view label) = 0;
  virtual bool set_item_enabled(std::string_view id, bool enabled) = 0;
  virtual bool set_menu_title(std::string_view menu_id, std::string_view title) = 0;
  virtual bool set_standard_label(StandardMenuItem item, std::string_view label) = 0;
};

// A command item was chosen (its id); main thread. Standard items never come here.
using MenuCommandCallback = std::function<void(std::string_view id)>;

}  // namespace stowra::platform
