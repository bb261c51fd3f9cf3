// app_context.h: the generated application context: bundle metadata, the one
// window, the content security policy, the command permissions and the
// embedded asset table. Fixed at build time; built once at start-up.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "context/asset_table.h"

namespace stowra::context {

struct BundleInfo {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  std::string description;
};

struct WindowConfig {
  std::string label;
  std::string entry_page;  // served from the embedded assets
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

// One capability: which windows it applies to and which permissions it uses.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  bool local_content_only = true;
  std::vector<std::string> permissions;
};

// A permission of a manifest and the command it allows or denies.
struct Permission {
  std::string identifier;  // "allow-file-read"
  std::string command;     // "file_read"
  bool allow = true;
};

struct ApplicationContext {
  BundleInfo bundle;
  WindowConfig window;
  std::string content_security_policy;  // with the build's script hashes
  Capability capability;
  std::vector<std::string> granted_commands;  // resolved from the capability
  const GeneratedAssets* assets = nullptr;
};

// The policy text, directive by directive, with `script_hashes` added to
// script-src after 'self'.
std::string content_security_policy(std::span<const std::string_view> script_hashes);

// The app commands, in command-table order: what the manifest and the
// capability are generated from.
using CommandNames = std::span<const std::string_view>;

// The "__app-acl__" manifest: an allow and a deny permission per app command.
std::vector<Permission> app_acl_manifest(CommandNames commands);
// The "main-window" capability: every allow permission and event listening.
Capability main_window_capability(CommandNames commands);
// Command names the capability grants, through the manifest and the event
// service's own permissions; a permission that resolves to nothing is an error.
Result<std::vector<std::string>, std::string> resolve_granted_commands(const Capability& capability,
                                                                       CommandNames commands);

WindowConfig main_window_config();
BundleInfo bundle_info();

// Builds and checks the whole context over a generated asset table and the
// command table's names. The error text says what part is unsound.
Result<ApplicationContext, std::string> build_context(const GeneratedAssets& assets, CommandNames commands);

}  // namespace stowra::context
