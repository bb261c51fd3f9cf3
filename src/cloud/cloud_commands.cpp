// cloud_commands.cpp: the entry points of the cloud broker's commands.
// Network and lock waits run inside block_in_place, so a long request never
// starves the abort that ends it.
#include "cloud/cloud_commands.h"

#include "cloud/cloud_broker.h"

namespace stowra::cloud {
namespace {

struct ForgetRequest {
  std::string reason;  // not interpreted: every reason forgets the same way
  static constexpr auto fields() { return std::tuple{field("reason", &ForgetRequest::reason)}; }
};

struct AbortRequest {
  std::string request_id;
  static constexpr auto fields() { return std::tuple{field("requestId", &AbortRequest::request_id)}; }
};

const CommandEntry kCloudCommands[] = {
    {"cloud_request", cloud_request},
    {"cloud_session", cloud_session},
    {"cloud_forget", cloud_forget},
    {"cloud_abort", cloud_abort},
};

}  // namespace

Reply cloud_request(Context& ctx, const Json& args) {
  auto& broker = ctx.state<CloudBroker>();
  auto request = decode_input<CloudTransportRequest>(ctx, args);
  if (!request) return request.error();
  const BlockingRunner runner = runtime_pool_runner(ctx.runtime());
  return Reply::from(ctx.runtime().block_in_place([&] { return broker.request(*request, runner); }));
}

Reply cloud_session(Context& ctx, const Json&) {
  auto& broker = ctx.state<CloudBroker>();
  return Reply::bare(write_cloud_session_state(broker.refresh_jar_expiry()));
}

Reply cloud_forget(Context& ctx, const Json& args) {
  auto& broker = ctx.state<CloudBroker>();
  auto request = decode_input<ForgetRequest>(ctx, args);
  if (!request) return request.error();
  const BlockingRunner runner = runtime_pool_runner(ctx.runtime());
  return Reply::bare(write_cloud_session_state(ctx.runtime().block_in_place([&] { return broker.forget(runner); })));
}

Reply cloud_abort(Context& ctx, const Json& args) {
  auto& broker = ctx.state<CloudBroker>();
  auto request = decode_input<AbortRequest>(ctx, args);
  if (!request) return request.error();
  broker.abort(request->request_id);
  return Reply::unit();
}

std::span<const CommandEntry> cloud_commands() { return kCloudCommands; }

}  // namespace stowra::cloud
