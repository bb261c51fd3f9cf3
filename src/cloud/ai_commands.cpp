// ai_commands.cpp: the entry points of the AI broker's commands. Network
// waits run inside block_in_place, so a long chat never starves an abort.
#include "cloud/ai_commands.h"

#include "cloud/ai.h"
#include "vault/ai_key.h"
#include "vault/credential_status.h"

namespace stowra::cloud {
namespace {

const CommandEntry kAICommands[] = {
    {"ai_models", ai_models},
    {"ai_chat", ai_chat},
    {"ai_abort", ai_abort},
    {"credential_check", credential_check},
};

}  // namespace

Reply ai_models(Context& ctx, const Json& args) {
  auto& broker = ctx.state<AIBroker>();
  auto request = decode_input<AIModelsRequest>(ctx, args);
  if (!request) return request.error();
  return Reply::from(ctx.runtime().block_in_place([&] { return broker.models(*request); }));
}

Reply ai_chat(Context& ctx, const Json& args) {
  auto& broker = ctx.state<AIBroker>();
  auto request = decode_input<AIChatRequest>(ctx, args);
  if (!request) return request.error();
  const BlockingRunner runner = runtime_pool_runner(ctx.runtime());
  return Reply::from(ctx.runtime().block_in_place([&] { return broker.chat(*request, runner); }));
}

Reply ai_abort(Context& ctx, const Json& args) {
  auto& broker = ctx.state<AIBroker>();
  auto request = decode_input<AIAbortRequest>(ctx, args);
  if (!request) return request.error();
  broker.abort(*request);
  return Reply::unit();
}

Reply credential_check(Context& ctx, const Json& args) {
  auto& vault = ctx.state<vault::VaultState>();
  auto& broker = ctx.state<AIBroker>();
  auto request = decode_input<CredentialCheckRequest>(ctx, args);
  if (!request) return request.error();
  const BlockingRunner runner = runtime_pool_runner(ctx.runtime());
  auto checked = ctx.runtime().block_in_place([&] { return broker.check_key(*request, runner); });
  // Unlike the AI commands, an abort here is an error, not the cancelled shape.
  if (!checked) return Reply::error(checked.error());
  auto status = ctx.blocking([&] { return vault::read_credential_status(vault, vault::kOpenRouterProvider); });
  if (!status) return Reply::error({ErrorCode::internal});
  vault::emit_credential_events(ctx.events(), *status);
  return Reply::ok(vault::write_credential_status(*status));
}

std::span<const CommandEntry> ai_commands() { return kAICommands; }

}  // namespace stowra::cloud
