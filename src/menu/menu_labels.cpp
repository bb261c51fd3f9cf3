// menu_labels.cpp: see menu_labels.h.
#include "menu/menu_labels.h"

#include <optional>
#include <string_view>

#include "menu/menu_table.h"

namespace stowra::menu {
namespace {

using context::kMenuTitleIds;
using context::kStandardItemIds;
constexpr std::string_view kHelpMenuKey = "helpMenu";

bool is_required_key(std::string_view key) {
  for (auto id : kMenuTitleIds)
    if (id == key) return true;
  return is_menu_command(key);
}

bool is_standard_key(std::string_view key) {
  for (auto id : kStandardItemIds)
    if (id == key) return true;
  return false;
}

// The next scalar value of valid UTF-8 (the JSON reader passes nothing else).
std::optional<char32_t> next_scalar(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return value;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool valid_label(std::string_view label) {
  std::size_t at = 0, count = 0;
  bool visible = false;
  while (at < label.size()) {
    auto c = next_scalar(label, at);
    if (!c || is_control(*c) || ++count > kMaxLabelLength) return false;
    if (!is_white_space(*c)) visible = true;
  }
  return visible;
}

}  // namespace

bool validate_menu_labels(const LabelMap& labels) {
  for (const auto& command : kMenuTable)
    if (!labels.contains(std::string(command.id))) return false;
  for (auto key : kMenuTitleIds)
    if (!labels.contains(std::string(key))) return false;
  // The platform items come as a whole or not at all: a lone "quit" is no label of this menu.
  std::size_t standard = 0;
  for (auto key : kStandardItemIds) standard += labels.contains(std::string(key)) ? 1 : 0;
  if (standard != 0 && standard != kStandardItemIds.size()) return false;
  for (const auto& [key, label] : labels) {
    if (!is_required_key(key) && !is_standard_key(key) && key != kHelpMenuKey) return false;
    if (!valid_label(label)) return false;
  }
  return true;
}

void apply_menu_labels(platform::NativeMenu& menu, const LabelMap& labels) {
  for (const auto& command : kMenuTable)
    if (auto it = labels.find(std::string(command.id)); it != labels.end())
      (void)menu.set_item_label(command.id, it->second);
  for (auto key : kMenuTitleIds)
    if (auto it = labels.find(std::string(key)); it != labels.end()) (void)menu.set_menu_title(key, it->second);
  for (auto key : kStandardItemIds)
    if (auto it = labels.find(std::string(key)); it != labels.end())
      if (auto item = standard_item(key)) (void)menu.set_standard_label(*item, it->second);
  auto help = labels.find(std::string(kHelpMenuKey));
  if (help == labels.end()) help = labels.find("help");
  if (help != labels.end()) (void)menu.set_menu_title("help", help->second);
}

}  // namespace stowra::menu
