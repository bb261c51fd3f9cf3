// commands.cpp: see commands.h.
#include "menu/commands.h"

#include "menu/menu_table.h"

namespace stowra::menu {
namespace {

constexpr std::string_view kMainView = "main";

void apply_state(platform::NativeMenu& menu, const MenuState& state) {
  std::apply([&](const auto&... field) { ((void)menu.set_item_enabled(field.name, state.*(field.member)), ...); },
             MenuState::fields());
}

}  // namespace

Reply host_menu_labels(Context& ctx, const Json& args) {
  auto labels = decode_input<LabelMap>(ctx, args);
  if (!labels) return labels.error();
  if (!validate_menu_labels(*labels)) return Reply::error({ErrorCode::invalid_request});
  if (auto* items = ctx.find_state<MenuItems>()) {
    std::lock_guard guard(items->lock);
    apply_menu_labels(items->menu, *labels);
  } else {
    auto& pending = ctx.state<PendingLabels>();
    std::lock_guard guard(pending.lock);
    pending.labels = std::move(*labels);
  }
  return Reply::unit();
}

Reply host_menu_state(Context& ctx, const Json& args) {
  auto state = decode_input<MenuState>(ctx, args);
  if (!state) return state.error();
  if (auto* items = ctx.find_state<MenuItems>()) {
    std::lock_guard guard(items->lock);
    apply_state(items->menu, *state);
  }
  return Reply::unit();
}

namespace {
const CommandEntry kMenuCommands[] = {
    {"host_menu_labels", host_menu_labels},
    {"host_menu_state", host_menu_state},
};
}  // namespace

std::span<const CommandEntry> menu_commands() { return kMenuCommands; }

void on_menu_event(EventEmitter& events, std::string_view id) {
  if (!is_menu_command(id)) return;
  Json payload = Json::object();
  payload["action"] = std::string(id);
  if (auto text = write_compact(payload)) events.emit(kMainView, "desktop:menu", std::move(*text));
}

Result<Unit, std::string> install_menu(StateRegistry& states, platform::Shell& shell,
                                       std::string_view application_title) {
  EventEmitter* events = &shell.events();
  auto menu = shell.install_menu(menu_bar(application_title), [events](std::string_view id) {
    on_menu_event(*events, id);
  });
  if (!menu) return fail(std::move(menu.error()));
  if (auto* pending = states.find<PendingLabels>()) {
    std::lock_guard guard(pending->lock);
    if (pending->labels) apply_menu_labels(**menu, *pending->labels);
    pending->labels.reset();
  }
  states.emplace<MenuItems>(**menu);
  return Unit{};
}

}  // namespace stowra::menu
