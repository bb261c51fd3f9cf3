// command_names.h: the 35 commands the page may call, in command-table order,
// and the two event-service names the web-view shell serves itself. The
// permission list grants exactly these 37 names; the dispatcher's table must
// name the same 35.
#pragma once

#include <array>
#include <string_view>

namespace stowra::context {

inline constexpr std::array<std::string_view, 35> kAppCommands = {
    "bridge_version",
    "platform_capabilities",
    "host_respond_close",
    "host_menu_labels",
    "host_menu_state",
    "host_open_external",
    "update_status",
    "update_check",
    "update_cancel",
    "update_install",
    "file_open",
    "file_read",
    "file_save",
    "file_export",
    "recovery_read",
    "recovery_commit",
    "recovery_clear",
    "recovery_export_original",
    "secret_stage",
    "secret_commit",
    "secret_abort",
    "secret_encode",
    "secret_decode",
    "credential_status",
    "credential_set",
    "credential_remove",
    "credential_check",
    "vault_status",
    "cloud_request",
    "cloud_session",
    "cloud_forget",
    "cloud_abort",
    "ai_models",
    "ai_chat",
    "ai_abort",
};

inline constexpr std::string_view kEventListen = "plugin:event|listen";
inline constexpr std::string_view kEventUnlisten = "plugin:event|unlisten";

}  // namespace stowra::context
