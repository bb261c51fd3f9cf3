// The menu's label check, labels and states on the installed menu, labels
// that arrive before the menu exists, and which choices reach the page.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "common/command.h"
#include "menu/commands.h"
#include "menu/menu_table.h"
#include "platform/headless/headless_shell.h"

namespace stowra::menu {
namespace {

using platform::headless::HeadlessShell;

// The twelve table ids plus "file" and "edit" make the 14 required keys. Each text is the prefix
// followed by its own key, so a later check shows both which map was applied and which key it came
// from.
LabelMap full_labels(const std::string& prefix = "L-") {
  LabelMap labels;
  for (const auto& command : kMenuTable) labels[std::string(command.id)] = prefix + std::string(command.id);
  labels["file"] = prefix + "file";
  labels["edit"] = prefix + "edit";
  return labels;
}

// The 14 keys and the six platform items, as the page sends them.
LabelMap page_labels(const std::string& prefix = "P-") {
  LabelMap labels = full_labels(prefix);
  for (auto id : context::kStandardItemIds) labels[std::string(id)] = prefix + std::string(id);
  return labels;
}

// Handlers receive the whole body and find their record under "input", so the labels are wrapped
// once here.
Json labels_body(const LabelMap& labels) {
  Json input = Json::object();
  for (const auto& [key, value] : labels) input[key] = value;
  return Json{{"input", input}};
}

// Members are built in the order they are declared. The services are made from the registry and
// the shell's events, so both must stand before them.
struct Menu {
  HeadlessShell shell;
  StateRegistry registry;
  CommandServices services{registry, shell.events()};

  // The place for waiting labels exists from the start, because a labels call may come before
  // install().
  Menu() { registry.emplace<PendingLabels>(); }
  // A failed assertion returns from this function only. The calling test goes on without a menu.
  void install() { ASSERT_TRUE(install_menu(registry, shell, "Stowra")); }
  // Calls the handler directly, with no dispatcher in between. The body goes in twice, as text for
  // the context and as the parsed value for the handler, and the text stays alive until the reply
  // is made.
  BridgeReply call(Handler handler, const char* name, const Json& body) {
    auto text = body.dump();
    Context ctx(name, Context::BodyKind::json, text, std::nullopt, services);
    return handler(ctx, body).to_bridge();
  }
  // For use after install() and with ids that are on the bar: the lookup result is read without a
  // check, here and in title().
  std::string label(std::string_view id) { return shell.menu()->item(id)->label; }
  std::string title(std::string_view id) { return shell.menu()->menu(id)->title; }
};

constexpr const char* kOk = R"({"ok":true,"value":null})";
// The reply when the labels decode but break a rule of the label check. Input that does not decode
// at all is recognised below by a status other than 200.
constexpr const char* kInvalid = R"({"ok":false,"error":{"code":"invalid_request"}})";

// Each case starts from a valid map and changes one aspect of it, so the verdict can be traced to
// that change.
TEST(MenuLabels, CheckTable) {
  struct Case {
    const char* what;
    std::function<void(LabelMap&)> change;
    bool valid;
  };
  // The rules the cases pin down: the 14 keys are required, helpMenu is optional, and the six
  // platform items come all together or not at all. Other keys are refused. A text needs a visible
  // character, has at most 60 characters and holds no control characters, while spaces around it
  // are allowed.
  const std::vector<Case> cases = {
      {"exactly the 14 keys", [](LabelMap&) {}, true},
      {"with helpMenu", [](LabelMap& m) { m["helpMenu"] = "Справка"; }, true},
      {"13 of 14 keys", [](LabelMap& m) { m.erase("signOut"); }, false},
      {"without file", [](LabelMap& m) { m.erase("file"); }, false},
      {"an extra key quit", [](LabelMap& m) { m["quit"] = "Quit"; }, false},
      {"with all six platform items",
       [](LabelMap& m) {
         for (auto id : context::kStandardItemIds) m[std::string(id)] = "X";
       },
       true},
      {"five of the six platform items",
       [](LabelMap& m) {
         for (auto id : context::kStandardItemIds) m[std::string(id)] = "X";
         // Five platform items remain, and a partial set is refused even though each text in it is
         // valid.
         m.erase("selectAll");
       },
       false},
      {"a blank platform item",
       [](LabelMap& m) {
         for (auto id : context::kStandardItemIds) m[std::string(id)] = "X";
         // The set is complete, so only the blank text can cause the refusal. Platform items
         // follow the same text rules as the required keys.
         m["cut"] = " ";
       },
       false},
      {"60 characters", [](LabelMap& m) { m["new"] = std::string(60, 'x'); }, true},
      {"61 characters", [](LabelMap& m) { m["new"] = std::string(61, 'x'); }, false},
      {"60 Cyrillic characters (120 bytes)",
       [](LabelMap& m) {
         std::string s;
         // The letter takes two bytes in UTF-8, so 60 of them make 120 bytes. Acceptance shows
         // that the limit counts characters, not bytes.
         for (int i = 0; i < 60; ++i) s += "ж";
         m["new"] = s;
       },
       true},
      {"empty", [](LabelMap& m) { m["open"] = ""; }, false},
      {"only spaces", [](LabelMap& m) { m["open"] = "   "; }, false},
      {"only no-break and ideographic spaces", [](LabelMap& m) { m["open"] = "\u00a0\u3000"; }, false},
      {"a tab", [](LabelMap& m) { m["open"] = "Open\tfile"; }, false},
      {"a line break", [](LabelMap& m) { m["edit"] = "Ed\nit"; }, false},
      {"a C1 control", [](LabelMap& m) { m["edit"] = "Ed\u0085it"; }, false},
      {"DEL", [](LabelMap& m) { m["edit"] = "Ed\x7fit"; }, false},
      {"spaces around text", [](LabelMap& m) { m["edit"] = "  Правка  "; }, true},
      {"a blank helpMenu", [](LabelMap& m) { m["helpMenu"] = " "; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new map for each case keeps one change from leaking into the next.
    LabelMap labels = full_labels();
    c.change(labels);
    EXPECT_EQ(validate_menu_labels(labels), c.valid);
  }
}

TEST(MenuLabels, RelabelItemsAndMenusAndRefuseABadMapWhole) {
  Menu m;
  m.install();
  // Before any labels arrive, an item shows the default from the menu table. The ellipsis is one
  // character, not three dots.
  EXPECT_EQ(m.label("open"), "Open\u2026");
  EXPECT_EQ(m.call(host_menu_labels, "host_menu_labels", labels_body(full_labels())).body, kOk);
  EXPECT_EQ(m.label("open"), "L-open");
  EXPECT_EQ(m.title("file"), "L-file");
  EXPECT_EQ(m.title("help"), "L-help");  // the Help menu takes the help item's text

  // A new prefix makes each changed label visible against the L- texts set before.
  auto with_menu = full_labels("M-");
  with_menu["helpMenu"] = "Справка";
  EXPECT_EQ(m.call(host_menu_labels, "host_menu_labels", labels_body(with_menu)).body, kOk);
  EXPECT_EQ(m.title("help"), "Справка");
  // helpMenu changes only the title of the menu. The item inside keeps the text of the "help" key.
  EXPECT_EQ(m.label("help"), "M-help");

  auto bad = full_labels("B-");
  // One character over the limit in a single label; the other 13 texts are valid.
  bad["open"] = std::string(61, 'x');
  EXPECT_EQ(m.call(host_menu_labels, "host_menu_labels", labels_body(bad)).body, kInvalid);
  // "B-new" was a valid text, yet the item still shows the label of the earlier map. A refused map
  // must leave no partial change behind.
  EXPECT_EQ(m.label("new"), "M-new");

  // Not an object of texts: refused by the decoder at the bridge level.
  auto not_texts = m.call(host_menu_labels, "host_menu_labels", Json{{"input", {{"new", 1}}}});
  EXPECT_NE(not_texts.status, 200);
}

TEST(MenuLabels, ThePlatformItemsTakeThePageLabelsAndKeepThemWhenAMapLeavesThemOut) {
  Menu m;
  m.install();
  const auto* cut = m.shell.menu()->standard(platform::StandardMenuItem::cut);
  // The pointer is read on the next line, so a missing item has to end the test here.
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->label, "");  // the platform's own title
  EXPECT_EQ(m.call(host_menu_labels, "host_menu_labels", labels_body(page_labels("De-"))).body, kOk);
  const std::pair<platform::StandardMenuItem, const char*> shown[] = {
      {platform::StandardMenuItem::hide, "De-hide"},   {platform::StandardMenuItem::quit, "De-quit"},
      {platform::StandardMenuItem::cut, "De-cut"},     {platform::StandardMenuItem::copy, "De-copy"},
      {platform::StandardMenuItem::paste, "De-paste"}, {platform::StandardMenuItem::select_all, "De-selectAll"},
  };
  for (const auto& [item, label] : shown) EXPECT_EQ(m.shell.menu()->standard(item)->label, label);
  EXPECT_EQ(m.label("new"), "De-new");
  // This map has the 14 required keys and no platform items. A left-out item means no change, not
  // a return to the platform's own title, so quit stays "De-quit" while "new" becomes "En-new".
  EXPECT_EQ(m.call(host_menu_labels, "host_menu_labels", labels_body(full_labels("En-"))).body, kOk);
  EXPECT_EQ(m.shell.menu()->standard(platform::StandardMenuItem::quit)->label, "De-quit");
  EXPECT_EQ(m.label("new"), "En-new");
}

TEST(MenuLabels, LabelsBeforeTheMenuWaitAndTheLastMapWins) {
  Menu m;
  // The call succeeds although there is no menu yet. The map is stored and shown only after
  // install().
  EXPECT_EQ(m.call(host_menu_labels, "host_menu_labels", labels_body(full_labels("first-"))).body, kOk);
  EXPECT_EQ(m.call(host_menu_labels, "host_menu_labels", labels_body(full_labels("second-"))).body, kOk);
  // States before the menu are dropped.
  Json all_off = Json::object();
  // A state map needs one entry for each table command, so it is built from the table itself.
  for (const auto& command : kMenuTable) all_off[std::string(command.id)] = false;
  // The reply is a success here too, but unlike labels the states are not kept for later.
  EXPECT_EQ(m.call(host_menu_state, "host_menu_state", Json{{"input", all_off}}).body, kOk);
  m.install();
  EXPECT_EQ(m.label("save"), "second-save");
  EXPECT_EQ(m.title("edit"), "second-edit");
  // The item has its starting state from the table. If the earlier map of false values had been
  // kept, it would be disabled.
  EXPECT_TRUE(m.shell.menu()->item("new")->enabled);
  // The entry stays in the registry after install(), but its map has been used up and the optional
  // is empty.
  EXPECT_FALSE(m.registry.find<PendingLabels>()->labels.has_value());
}

TEST(MenuState, EnablesAndDisablesThePageItemsOnly) {
  Menu m;
  m.install();
  // Before any state call, each item must match the starting state given in the table.
  for (const auto& command : kMenuTable) {
    SCOPED_TRACE(std::string(command.id));
    EXPECT_EQ(m.shell.menu()->item(command.id)->enabled, command.enabled_at_start);
  }
  Json all_off = Json::object();
  for (const auto& command : kMenuTable) all_off[std::string(command.id)] = false;
  EXPECT_EQ(m.call(host_menu_state, "host_menu_state", Json{{"input", all_off}}).body, kOk);
  for (const auto& command : kMenuTable) EXPECT_FALSE(m.shell.menu()->item(command.id)->enabled) << command.id;

  // Both maps differ from the accepted one by a single key, so each refusal is due to that key.
  // The ids must match the table exactly.
  Json missing = all_off;
  missing.erase("signOut");
  EXPECT_NE(m.call(host_menu_state, "host_menu_state", Json{{"input", missing}}).status, 200);
  Json extra = all_off;
  // Quit is a platform item and not a table command, so the page cannot set its state.
  extra["quit"] = true;
  EXPECT_NE(m.call(host_menu_state, "host_menu_state", Json{{"input", extra}}).status, 200);
}

TEST(MenuEvents, PageItemsReachThePageQuitRaisesAnExitRequest) {
  Menu m;
  m.install();
  int exit_requests = 0;
  // build_and_run returns before the choices below are made, and the callback is called later,
  // during those choices. It counts through a reference, so exit_requests has to stay alive until
  // the last of them.
  m.shell.build_and_run({}, [&](platform::Shell&, const platform::RunEvent& e) {
    if (e.kind == platform::RunEvent::Kind::exit_requested) ++exit_requests;
    return platform::CloseVerdict::prevent;
  });
  m.shell.choose_menu_item("settings");
  m.shell.choose_quit();
  // Copy is a platform item, not a table command, so this call must send nothing to the page.
  on_menu_event(m.shell.events(), "copy");
  auto sent = m.shell.recorded_events().emitted();
  // Three choices give one event: settings is sent, quit becomes an exit request and copy is
  // dropped. The size is asserted first because sent[0] is read next.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "main");
  EXPECT_EQ(sent[0].event, "desktop:menu");
  EXPECT_EQ(sent[0].payload, R"({"action":"settings"})");
  EXPECT_EQ(exit_requests, 1);
}

TEST(MenuBar, FourMenusWithTheTwelveItemsOnce) {
  auto bar = menu_bar("Stowra");
  // The lines below index up to bar[3], so a shorter bar has to stop the test here.
  ASSERT_EQ(bar.size(), 4u);
  EXPECT_EQ(bar[0].title, "Stowra");
  EXPECT_EQ(bar[1].id, "file");
  EXPECT_EQ(bar[2].id, "edit");
  EXPECT_EQ(bar[3].id, "help");
  // The counts by id catch two different mistakes. A missing item makes the map smaller than the
  // table, while an item listed twice keeps the size and shows up as a count of 2.
  std::map<std::string, int> seen;
  for (const auto& menu : bar)
    for (const auto& entry : menu.entries)
      if (entry.kind == platform::MenuEntry::Kind::command) ++seen[entry.id];
  EXPECT_EQ(seen.size(), kMenuTable.size());
  for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << id;
}

// A shortcut written as the page's Linux shortcut texts write it ("Ctrl+Shift+S", "F1").
std::string shown_as_page_writes(const platform::MenuShortcut& shortcut) {
  // An empty key means no shortcut, whatever the two flags say. "about" is such an item.
  if (shortcut.key.empty()) return "";
  // bare removes only the "Ctrl+" part and shift is added independently. The key "s" with shift
  // gives "Ctrl+Shift+S", and "f1" with bare gives "F1".
  std::string text = shortcut.bare ? "" : "Ctrl+";
  if (shortcut.shift) text += "Shift+";
  // toupper is undefined for negative values, so the character is made unsigned first. A comma has
  // no upper case and stays as it is.
  for (char c : shortcut.key) text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(MenuBar, PageItemsShowThePageShortcutsOfThisPlatform) {
  const std::map<std::string, std::string> expected = {
      {"new", "Ctrl+N"}, {"open", "Ctrl+O"},   {"save", "Ctrl+S"},      {"saveAs", "Ctrl+Shift+S"},
      {"exportPdf", "Ctrl+Shift+E"}, {"undo", "Ctrl+Z"}, {"redo", "Ctrl+Y"}, {"settings", "Ctrl+,"},
      {"help", "F1"},   {"about", ""},       {"signIn", ""},          {"signOut", ""},
  };
  // Filled from the bar and not from the table, so the comparison covers what the menus really
  // contain. An item without a shortcut must still be present, with an empty text.
  std::map<std::string, std::string> shown;
  for (const auto& menu : menu_bar("Stowra"))
    for (const auto& entry : menu.entries)
      if (entry.kind == platform::MenuEntry::Kind::command) shown[entry.id] = shown_as_page_writes(entry.shortcut);
  EXPECT_EQ(shown, expected);
}

// The shell's table is configured from context/menu.json, which the page's table is generated from too.
TEST(MenuBar, TheCompiledTableIsTheMenuTableOfTheContext) {
  std::ifstream file(STOWRA_MENU_JSON);
  ASSERT_TRUE(file) << STOWRA_MENU_JSON;
  const Json menu = Json::parse(file);
  const auto& commands = menu.at("commands");
  // Rows are compared by position, so the counts must agree before indexing. The order of the
  // commands has to match as well.
  ASSERT_EQ(commands.size(), kMenuTable.size());
  for (std::size_t i = 0; i < kMenuTable.size(); ++i) {
    const auto& row = commands[i];
    SCOPED_TRACE(row.at("id").get<std::string>());
    EXPECT_EQ(kMenuTable[i].id, row.at("id").get<std::string>());
    EXPECT_EQ(kMenuTable[i].default_label, row.at("defaultLabel").get<std::string>());
    EXPECT_EQ(kMenuTable[i].enabled_at_start, row.at("enabledAtStart").get<bool>());
    // Stands in for the shortcut of a row that has none, so the three reads below fall back to an
    // empty key and two false flags. It is a named object because shortcut is a reference to it.
    const Json none = Json::object();
    const Json& shortcut = row.contains("shortcut") ? row.at("shortcut") : none;
    EXPECT_EQ(kMenuTable[i].shortcut.key, shortcut.value("key", std::string()));
    EXPECT_EQ(kMenuTable[i].shortcut.shift, shortcut.value("shift", false));
    EXPECT_EQ(kMenuTable[i].shortcut.bare, shortcut.value("bare", false));
  }
  // Both lists are compared in order, so moving an entry in one place only fails the test.
  std::vector<std::string> titles, items;
  for (const auto& title : menu.at("menus")) titles.push_back(title.at("id"));
  for (const auto& item : menu.at("standardItems")) items.push_back(item.at("id"));
  EXPECT_EQ(titles, std::vector<std::string>(context::kMenuTitleIds.begin(), context::kMenuTitleIds.end()));
  EXPECT_EQ(items, std::vector<std::string>(context::kStandardItemIds.begin(), context::kStandardItemIds.end()));
  // Each id must also translate to a platform item, or a label for it would have nowhere to go.
  for (auto id : context::kStandardItemIds) EXPECT_TRUE(standard_item(id).has_value()) << id;
}

TEST(MenuBar, AMenuThatCannotBeInstalledFailsSetup) {
  Menu m;
  // Makes the headless shell reject the menu. install_menu must hand this text back unchanged as
  // its error.
  m.shell.refuse_menu = "no menu bar";
  auto installed = install_menu(m.registry, m.shell, "Stowra");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), "no menu bar");
}

}  // namespace
}  // namespace stowra::menu
