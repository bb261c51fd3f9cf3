// command_table.h: the 35 commands the page may call, how each one runs, and
// which module handler answers it.
//
// A module that lands adds its table to kModuleTables in command_table.cpp
// and takes its names out of kUnsupportedCommands; the test of this table
// checks that every name has exactly one of the two.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/command.h"

namespace stowra::app {

enum class ExecMode : std::uint8_t {
  inline_call,  // finished inside the dispatcher, main thread
  sync_call,    // its handler runs inside the dispatcher call, main thread
  task,         // a detached task of the async runtime
};

// text: a JSON body the handler reads itself from the raw text (ctx.raw_body()),
// for records too large to hold as a document; `args` is then null.
enum class BodyForm : std::uint8_t { json, frame, text };
enum class ReplyForm : std::uint8_t { outcome, bare, frame };

struct CommandSpec {
  std::string_view name;
  ExecMode mode;
  BodyForm body;
  ReplyForm reply;
};

using enum ExecMode;

// In the order of their owners. The names are the permission list's too.
inline constexpr std::array<CommandSpec, 35> kCommandSpecs{{
    {"bridge_version", inline_call, BodyForm::json, ReplyForm::bare},
    {"platform_capabilities", task, BodyForm::json, ReplyForm::bare},
    {"host_respond_close", inline_call, BodyForm::json, ReplyForm::outcome},
    {"host_menu_labels", inline_call, BodyForm::json, ReplyForm::outcome},
    {"host_menu_state", sync_call, BodyForm::json, ReplyForm::outcome},
    {"host_open_external", sync_call, BodyForm::json, ReplyForm::outcome},
    {"update_status", sync_call, BodyForm::json, ReplyForm::bare},
    {"update_check", inline_call, BodyForm::json, ReplyForm::outcome},
    {"update_cancel", sync_call, BodyForm::json, ReplyForm::outcome},
    {"update_install", sync_call, BodyForm::json, ReplyForm::outcome},
    {"file_open", task, BodyForm::json, ReplyForm::outcome},
    {"file_read", task, BodyForm::json, ReplyForm::frame},
    {"file_save", task, BodyForm::frame, ReplyForm::outcome},
    {"file_export", task, BodyForm::frame, ReplyForm::outcome},
    {"recovery_read", task, BodyForm::json, ReplyForm::frame},
    {"recovery_commit", task, BodyForm::frame, ReplyForm::outcome},
    {"recovery_clear", task, BodyForm::json, ReplyForm::outcome},
    {"recovery_export_original", task, BodyForm::json, ReplyForm::outcome},
    {"secret_stage", task, BodyForm::text, ReplyForm::outcome},
    {"secret_commit", task, BodyForm::json, ReplyForm::outcome},
    {"secret_abort", task, BodyForm::json, ReplyForm::outcome},
    {"secret_encode", task, BodyForm::text, ReplyForm::outcome},
    {"secret_decode", task, BodyForm::text, ReplyForm::outcome},
    {"credential_status", task, BodyForm::json, ReplyForm::bare},
    {"credential_set", task, BodyForm::json, ReplyForm::outcome},
    {"credential_remove", task, BodyForm::json, ReplyForm::outcome},
    {"credential_check", task, BodyForm::json, ReplyForm::outcome},
    {"vault_status", task, BodyForm::json, ReplyForm::bare},
    {"cloud_request", task, BodyForm::json, ReplyForm::outcome},
    {"cloud_session", task, BodyForm::json, ReplyForm::bare},
    {"cloud_forget", task, BodyForm::json, ReplyForm::bare},
    {"cloud_abort", task, BodyForm::json, ReplyForm::outcome},
    {"ai_models", task, BodyForm::json, ReplyForm::outcome},
    {"ai_chat", task, BodyForm::json, ReplyForm::outcome},
    {"ai_abort", task, BodyForm::json, ReplyForm::outcome},
}};

inline constexpr std::array<std::string_view, kCommandSpecs.size()> command_names() {
  std::array<std::string_view, kCommandSpecs.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kCommandSpecs[i].name;
  return names;
}
// The 35 names, for the permission list and its test.
inline constexpr auto kCommandNames = command_names();

// The spec of `name`, matched byte for byte (case-sensitive, no trimming), or nullptr.
const CommandSpec* find_command(std::string_view name);

// One routed command: how it runs and what answers it.
struct Route {
  const CommandSpec* spec;
  Handler handler;
};

// Resolves names to routes. The release table binds the 35 names to the
// module tables; tests and benchmarks may build one with extra commands.
class CommandTable {
 public:
  // The release table.
  static const CommandTable& release();

  // `extra` routes are looked up after the 35 (test builds only).
  explicit CommandTable(std::span<const std::span<const CommandEntry>> modules,
                        std::span<const Route> extra = {});

  std::optional<Route> find(std::string_view name) const;

 private:
  std::array<Handler, kCommandSpecs.size()> handlers_{};
  std::span<const Route> extra_;
};

// The tables of the modules that have landed.
std::span<const std::span<const CommandEntry>> module_tables();

// The names whose module has not landed yet; they answer "unsupported".
std::span<const std::string_view> unsupported_commands();
// The handler of every name in that list.
Reply unsupported_command(Context& ctx, const Json& args);

}  // namespace stowra::app
