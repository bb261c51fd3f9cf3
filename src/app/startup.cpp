// startup.cpp: run, the configuration thread and setup_app.
#include "app/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "app/bench_commands.h"
#include "app/command_table.h"
#include "app/dispatcher.h"
#include "app/close_requests.h"
#include "app/outside_files.h"
#include "cloud/ai.h"
#include "cloud/cloud_broker.h"
#include "cloud/routes.h"
#include "common/state_registry.h"
#include "context/identity.h"
#include "files/service.h"
#include "files/write_journal.h"
#include "host/close_gate.h"
#include "host/external_links.h"
#include "menu/commands.h"
#include "platform/bridge_transport.h"
#include "opening/open_queue.h"
#include "recovery/store.h"
#include "security/secret_staging.h"
#include "update/updates.h"
#include "vault/vault_state.h"

#ifdef STOWRA_AUTOMATION
#include <fstream>
#include <sstream>

#include "app/service_overrides.h"
#include "cloud/http_client_settings.h"
#endif

namespace stowra::app {
namespace {

[[noreturn]] void fatal_stop(const std::string& message) {
  std::fprintf(stderr, "stowra: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

struct ConfigurationJob {
  const ContextBuilder* build;
  std::optional<Result<context::ApplicationContext, std::string>> result;
};

void* configuration_thread(void* job_ptr) {
  auto* job = static_cast<ConfigurationJob*>(job_ptr);
  try {
    job->result.emplace((*job->build)());
  } catch (const std::exception& e) {
    job->result.emplace(fail(std::string(e.what())));
  }
  return nullptr;
}


// Where the two brokers go and the client they share.
struct ServiceEndpoints {
  std::string cloud_origin{context::kWebOrigin};
  std::string ai_origin{context::kAiOrigin};
  cloud::BrokerHttpClient http_client;
};

Result<ServiceEndpoints, std::string> service_endpoints([[maybe_unused]] const std::vector<std::string>& arguments) {
  ServiceEndpoints endpoints;
#ifdef STOWRA_AUTOMATION
  auto overrides = parse_service_overrides(arguments);
  if (!overrides) return fail(overrides.error());
  if (!overrides.value().empty()) {
    const ServiceOverrides& chosen = overrides.value();
    if (chosen.cloud_origin) endpoints.cloud_origin = *chosen.cloud_origin;
    if (chosen.ai_origin) endpoints.ai_origin = *chosen.ai_origin;
    cloud::detail::HttpClientSettings settings;
    settings.user_agent = context::user_agent();
    // Loopback fakes are never reached through the runner's proxy.
    settings.use_environment_proxies = false;
    if (chosen.ca_file) {
      std::ifstream file(*chosen.ca_file, std::ios::binary);
      std::ostringstream pem;
      pem << file.rdbuf();
      if (!file || pem.str().empty()) return fail("refused --test-ca-file: cannot read " + chosen.ca_file->string());
      settings.trusted_ca_pem = pem.str();
    }
    endpoints.http_client = cloud::detail::build_http_client_with(settings);
    return endpoints;
  }
#endif
  endpoints.http_client = cloud::build_broker_http_client(context::user_agent());
  return endpoints;
}

}  // namespace

context::ApplicationContext build_context_on_configuration_thread(const ContextBuilder& build_context) {
  ConfigurationJob job{&build_context, std::nullopt};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kConfigurationThreadStack) != 0 ||
      pthread_create(&thread, &attr, configuration_thread, &job) != 0)
    fatal_stop("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    std::string why = job.result ? job.result->error() : "no result";
    std::fprintf(stderr, "stowra: the generated context failed during creation: %s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*job.result).value();
}

bool route_contract_matches(std::string_view contract) { return contract == context::kHostContract; }

AppDirs resolve_app_dirs(const platform::PathService& paths) {
  AppDirs dirs;
  if (auto data = paths.app_data_dir()) {
    dirs.vault = *data / "vault";
    dirs.recovery = *data / "recovery";
    dirs.workspace_folder = *data / "workspace-folder";
    dirs.pending_writes = *data / "pending-writes";
  }
  return dirs;
}

platform::ShellConfig shell_config(const context::ApplicationContext& ctx, std::vector<std::string> arguments) {
  platform::ShellConfig config;
  config.application_id = ctx.bundle.identifier;
  config.application_name = ctx.bundle.product_name;
  config.version = ctx.bundle.version;
  config.page_origin = std::string(context::kPageOrigin);
  config.window = {ctx.window.label,
                   config.page_origin + "/" + ctx.window.entry_page,
                   ctx.window.title,
                   ctx.window.width,
                   ctx.window.height,
                   ctx.window.min_width,
                   ctx.window.min_height};
  config.content_security_policy = ctx.content_security_policy;
  const context::GeneratedAssets* assets = ctx.assets;
  config.assets = [assets](std::string_view path) -> std::optional<platform::ServedAsset> {
    const context::AssetEntry* entry = context::find_asset(*assets, path);
    if (entry == nullptr) return std::nullopt;
    auto bytes = context::decompress_asset(*assets, *entry);
    if (!bytes) return std::nullopt;
    return platform::ServedAsset{std::move(*bytes), std::string(entry->content_type)};
  };
  config.granted_commands = ctx.granted_commands;
  // Only the first argument may be the switch: a workspace path never starts
  // with "-", and WebDriver passes exactly this one.
  for (std::size_t i = 1; i < arguments.size(); ++i)
    if (arguments[i] == "--automation") config.automation_requested = true;
  config.arguments = std::move(arguments);
  return config;
}

Result<Unit, std::string> setup_app(platform::Shell& shell, StateRegistry& states,
                                    const std::vector<std::string>& arguments) {
  // The compiled cloud route table must speak this host's contract.
  if (!route_contract_matches(cloud::route_table_contract()))
    return fail(std::string("Desktop Cloud routes do not match the host contract"));
  // Vault folder, vault state, user agent, the shared HTTP client and the
  // two brokers. A data directory that cannot be resolved is not fatal.
  AppDirs dirs = resolve_app_dirs(shell.paths());
  // A save killed while its temporary file had a name left that file in the
  // user's folder; the records say where. They are listed before this run
  // writes anything, so only the files of earlier runs are removed.
  if (dirs.pending_writes) {
    files::attach_write_journal(*dirs.pending_writes, dirs.recovery.value_or(std::filesystem::path()));
    files::remove_recorded_leftovers_in_background();
  }
  vault::VaultConfig vault_config;
  vault_config.service = std::string(context::kBundleId);
  vault_config.state_dir = dirs.vault;
  auto vault_state = std::make_shared<vault::VaultState>(std::make_shared<vault::VaultCore>(std::move(vault_config)));
  states.adopt(vault_state);
  // Keys taken out of protected files wait here for the page to commit them.
  states.emplace<security::SecretStaging>();
  // The one HTTP client of both brokers; nothing touches the network yet.
  auto endpoints = service_endpoints(arguments);
  if (!endpoints) return fail(endpoints.error());
  auto http_client = endpoints.value().http_client;
  // The cloud broker: its session hears of the jar item's cleared revocation
  // from the vault, and every session change reaches the page as an event.
  cloud::CloudBrokerConfig cloud_config;
  cloud_config.origin = endpoints.value().cloud_origin;
  cloud_config.prefix = std::string(context::kCloudApiPrefix);
  cloud_config.user_agent = context::user_agent();
  auto cloud_broker = std::make_shared<cloud::CloudBroker>(std::move(cloud_config), http_client, vault_state->core_handle());
  vault_state->core().add_item_listener(cloud::cloud_jar_listener(cloud_broker));
  EventEmitter* events = &shell.events();
  cloud_broker->add_session_listener(
      [events](const cloud::CloudSessionState& session) { cloud::emit_cloud_session(*events, session); });
  states.adopt(cloud_broker);
  states.emplace<cloud::AIBroker>(cloud::AIConfig{.base_url = endpoints.value().ai_origin}, http_client,
                                  cloud::vault_key_loader(vault_state));
  // Links to the outside go through the system URL opener, to the build's hosts only.
  states.emplace<host::ExternalLinks>(
      shell.url_opener(),
      std::vector<std::string>(context::kExternalLinkHosts.begin(), context::kExternalLinkHosts.end()));
  // The recovery store touches the disk only on first use.
  states.emplace<recovery::RecoveryStore>(dirs.recovery);
  // The workspace save dialog starts where the last workspace file was.
  if (auto* files = states.find<files::FileService>(); files != nullptr && dirs.workspace_folder)
    files->last_folder().attach(*dirs.workspace_folder);
  // Approved closes are carried out on this shell.
  register_close_actions(states, shell);
  // The menu: built, installed, the labels that waited applied, its items registered.
  if (auto menu = menu::install_menu(states, shell, context::kProductName); !menu) return fail(menu.error());
  // Workspace files named on the command line wait for the page, relative ones
  // resolved against the working directory when it can be read.
  std::error_code error;
  auto cwd = std::filesystem::current_path(error);
  start_open_queue(states, shell, arguments, error ? std::filesystem::path() : cwd);
  return Unit{};
}

void register_launch_states(StateRegistry& states, platform::Dialogs& dialogs) {
  states.adopt(std::make_shared<files::FileService>(dialogs));  // shared: file tasks hold it
  states.emplace<host::CloseGate>();
  states.emplace<opening::OpenQueue>();
  states.emplace<update::Updates>();
  states.emplace<menu::PendingLabels>();
}

int run(platform::ShellBuilder& shell, std::vector<std::string> arguments, const ContextBuilder& build_context) {
  // Managed states and the command table live until the process ends:
  // detached command tasks may still hold them while the event loop winds down.
  auto* states = new StateRegistry();
  static const CommandTable kTable(module_tables(), bench_routes());

  // Shell services first: single instance, native dialogs, the URL opener.
  shell.add_single_instance([states](platform::Shell& s, platform::SecondLaunch launch) {
    handle_second_instance(*states, s, launch);
  });
  platform::Dialogs& dialogs = shell.add_dialogs();
  shell.add_url_opener();
  // Managed states, in this order.
  register_launch_states(*states, dialogs);
  // Setup, the window-event callback and the dispatcher.
  shell.set_setup([arguments, states](platform::Shell& s) { return setup_app(s, *states, arguments); });
  shell.set_window_event_callback([states](platform::Shell& s, std::string_view label) {
    return on_window_close_requested(*states, s, label);
  });
  // A reloaded or crashed page leaves the close gate attached: the page that loads in its place
  // attaches again, and a request still pending is sent to it with the same id on the next close.
  shell.set_command_sink(std::make_shared<Dispatcher>(CommandServices{*states, shell.events()}, kTable));
  // The generated context, on its own thread.
  context::ApplicationContext ctx = build_context_on_configuration_thread(build_context);
  // Then the application and its event loop.
  platform::ShellConfig config = shell_config(ctx, std::move(arguments));
  for (auto name : bench_command_names()) config.granted_commands.emplace_back(name);
  return shell.build_and_run(std::move(config), [states](platform::Shell& s, const platform::RunEvent& event) {
    if (event.kind == platform::RunEvent::Kind::files_opened) {
      queue_opened_urls(*states, event.urls);
      return platform::CloseVerdict::proceed;
    }
    return on_exit_requested(*states, s, event);
  });
}

}  // namespace stowra::app
