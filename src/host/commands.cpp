// commands.cpp: bridge_version and platform_capabilities.
#include "host/commands.h"

#include "host/close_gate.h"
#include "host/external_links.h"
#include "opening/open_queue.h"
#include "vault/vault_core.h"
#include "vault/vault_state.h"

namespace stowra::host {

Json bridge_version_record(const BridgeVersion& version) {
  Json record = Json::object();
  record["contract"] = version.contract;
  record["app"] = version.app;
  record["platform"] = version.platform;
  record["arch"] = version.arch;
  record["webview"] = version.webview ? Json(*version.webview) : Json(nullptr);
  return record;
}

Json capabilities_record(std::string_view vault_word) {
  Json record = Json::object();
  record["kind"] = "desktop";
  record["nativeFiles"] = true;
  record["nativeRecovery"] = true;
  record["cloudBroker"] = true;
  record["aiBroker"] = true;
  record["vault"] = std::string(vault_word);
  record["hostClose"] = true;
  record["fileAssociation"] = true;
  record["singleInstance"] = true;
  record["pwa"] = false;
  record["updater"] = "off";
  record["externalLinks"] = "system-browser";
  return record;
}

std::string vault_word_on_blocking_pool(Context& ctx, const std::function<std::string()>& read) {
  auto word = ctx.blocking([&] { return read(); });
  return word ? std::move(*word) : std::string("none");
}

Reply bridge_version(Context&, const Json&) {
  return Reply::bare(bridge_version_record(this_bridge_version()));
}

// Attaching is the page's signal that it listens: closing now asks it, and
// files handed over from outside may be announced. Both flags only ever go
// from false to true, so a reloaded page calling again changes nothing.
Reply platform_capabilities(Context& ctx, const Json&) {
  auto& gate = ctx.state<CloseGate>();
  auto& vault = ctx.state<vault::VaultState>();
  auto& queue = ctx.state<opening::OpenQueue>();
  gate.mark_page_attached();
  queue.make_ready();
  auto read_word = [&vault] { return vault::vault_capability_word(vault.core()); };
  return Reply::bare(capabilities_record(vault_word_on_blocking_pool(ctx, read_word)));
}

namespace {
const CommandEntry kHostCommands[] = {
    {"bridge_version", bridge_version},
    {"platform_capabilities", platform_capabilities},
    {"host_open_external", host_open_external},
};
}  // namespace

std::span<const CommandEntry> host_commands() { return kHostCommands; }

}  // namespace stowra::host
