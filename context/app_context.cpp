// app_context.cpp: the application context and its build-time constants.
#include "context/app_context.h"

#include <algorithm>

#include "context/command_names.h"
#include "context/identity.h"

namespace stowra::context {
namespace {

struct Directive {
  std::string_view name;
  std::string_view sources;
};

// The order is part of the policy text the page is served with.
constexpr Directive kDirectives[] = {
    {"default-src", "'self'"},
    {"base-uri", "'none'"},
    {"object-src", "'none'"},
    {"frame-ancestors", "'none'"},
    {"script-src", "'self'"},
    {"style-src", "'self' 'unsafe-inline'"},
    {"img-src", "'self' data: blob:"},
    {"font-src", "'self' data:"},
    {"connect-src", "'self' ipc: http://ipc.localhost"},
    {"worker-src", "'self' blob:"},
    {"frame-src", "'self' blob:"},
    {"form-action", "'none'"},
};

constexpr std::string_view kEventListenPermission = "core:event:allow-listen";
constexpr std::string_view kEventUnlistenPermission = "core:event:allow-unlisten";

std::string hyphenated(std::string_view command) {
  std::string out(command);
  std::replace(out.begin(), out.end(), '_', '-');
  return out;
}

}  // namespace

std::string content_security_policy(std::span<const std::string_view> script_hashes) {
  std::string policy;
  for (const auto& d : kDirectives) {
    if (!policy.empty()) policy += "; ";
    policy += d.name;
    policy += ' ';
    policy += d.sources;
    if (d.name == "script-src")
      for (auto hash : script_hashes) {
        policy += ' ';
        policy += hash;
      }
  }
  return policy;
}

std::vector<Permission> app_acl_manifest(CommandNames commands) {
  std::vector<Permission> manifest;
  for (auto command : commands) {
    manifest.push_back({"allow-" + hyphenated(command), std::string(command), true});
    manifest.push_back({"deny-" + hyphenated(command), std::string(command), false});
  }
  return manifest;
}

Capability main_window_capability(CommandNames commands) {
  Capability c{"main-window", {"main"}, true, {}};
  for (auto command : commands) c.permissions.push_back("allow-" + hyphenated(command));
  c.permissions.emplace_back(kEventListenPermission);
  c.permissions.emplace_back(kEventUnlistenPermission);
  return c;
}

Result<std::vector<std::string>, std::string> resolve_granted_commands(const Capability& capability,
                                                                       CommandNames commands) {
  const auto manifest = app_acl_manifest(commands);
  std::vector<std::string> granted;
  for (const auto& id : capability.permissions) {
    if (id == kEventListenPermission) {
      granted.emplace_back(kEventListen);
      continue;
    }
    if (id == kEventUnlistenPermission) {
      granted.emplace_back(kEventUnlisten);
      continue;
    }
    auto it = std::find_if(manifest.begin(), manifest.end(), [&](const Permission& p) { return p.identifier == id; });
    if (it == manifest.end()) return fail("unknown permission " + id);
    if (!it->allow) return fail("a deny permission in the capability: " + id);
    granted.push_back(it->command);
  }
  auto sorted = granted;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return fail(std::string("a command granted twice"));
  return granted;
}

WindowConfig main_window_config() { return {"main", "index.html", std::string(kProductName), 1280, 820, 960, 600}; }

BundleInfo bundle_info() {
  return {std::string(kProductName), std::string(kVersion), std::string(kBundleId), std::string(kPackageName),
          std::string(kPackageDescription)};
}

Result<ApplicationContext, std::string> build_context(const GeneratedAssets& assets, CommandNames commands) {
  if (auto fault = check_asset_table(assets)) return fail("asset table: " + *fault);
  ApplicationContext ctx;
  ctx.bundle = bundle_info();
  ctx.window = main_window_config();
  if (find_asset(assets, "/" + ctx.window.entry_page) == nullptr) return fail(std::string("the window's entry page is not embedded"));
  ctx.content_security_policy = content_security_policy(assets.script_hashes);
  ctx.capability = main_window_capability(commands);
  auto granted = resolve_granted_commands(ctx.capability, commands);
  if (!granted) return fail("permissions: " + granted.error());
  ctx.granted_commands = std::move(*granted);
  ctx.assets = &assets;
  return ctx;
}

std::string user_agent() {
  return "Stowra-Desktop/" + std::string(kVersion) + " (" + std::string(kPlatformWord) + "; " +
         std::string(kArchWord) + ")";
}

}  // namespace stowra::context
