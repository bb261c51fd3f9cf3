// menu_labels.h: the page's labels for the menu, their check, and how they
// are applied.
#pragma once

#include <map>
#include <string>

#include "platform/menu.h"

namespace stowra::menu {

// Item ids, "file" and "edit" (all required), the platform items' ids ("cut",
// "quit"…: all or none) and "helpMenu" (optional).
using LabelMap = std::map<std::string, std::string>;

inline constexpr std::size_t kMaxLabelLength = 60;

// Every required key present, the platform items' keys all or none, no other
// key than "helpMenu", and each label with something besides white space, at
// most 60 characters and no control character.
bool validate_menu_labels(const LabelMap& labels);

// Relabels the items, File, Edit and the platform items, then Help
// ("helpMenu" when given, else "help"). A change the platform refuses is
// skipped.
void apply_menu_labels(platform::NativeMenu& menu, const LabelMap& labels);

}  // namespace stowra::menu
