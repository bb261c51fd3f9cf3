// dispatcher.cpp: matching, execution modes and the one answer of each call.
#include "app/dispatcher.h"

#include <memory>

#include "common/reply.h"
#include "common/secret_wipe.h"

namespace stowra::app {
namespace {

bool is_frame_body(const BridgeCall& call) {
  return call.content_type.rfind(kFrameContentType, 0) == 0;
}

// Request bodies can carry passwords and keys; the copies the dispatcher made
// are wiped when the call is over.
void wipe_strings(Json& value) {
  if (value.is_string()) {
    wipe(value.get_ref<std::string&>());
  } else if (value.is_structured()) {
    for (auto& item : value) wipe_strings(item);
  }
}

}  // namespace

OnceResponder::~OnceResponder() {
  if (responder_) send(BridgeReply{kInternalStatus, kTextContentType, "internal"});
}

void OnceResponder::send(BridgeReply reply) {
  if (!responder_) return;
  auto responder = std::move(responder_);
  responder->respond(std::move(reply));
}

void run_call(const Route& route, BridgeCall call, OnceResponder& once, CommandServices& services) {
  Json args;
  std::optional<JsonReadError> body_error;
  auto kind = Context::BodyKind::frame;
  if (!is_frame_body(call)) {
    kind = Context::BodyKind::json;
    // A framed command given JSON reads nothing: its frame reader answers.
    if (route.spec->body == BodyForm::json) {
      auto doc = read_strict_json(call.body);
      if (doc) args = std::move(*doc);
      else body_error = doc.error();
      wipe(call.body);
    }
  }
  Context ctx(std::move(call.name), kind, std::move(call.body), std::move(body_error), services);
  BridgeReply wire;
  try {
    wire = route.handler(ctx, args).to_bridge();
  } catch (const StateNotRegistered&) {
    wire = Reply::refusal("state not managed for command `" + ctx.command() + "`").to_bridge();
  } catch (...) {
    wire = Reply::internal_refusal().to_bridge();
  }
  wipe_strings(args);
  if (route.spec->body == BodyForm::text) {
    std::string body = ctx.take_raw_body();
    wipe(body);
  }
  once.send(std::move(wire));
}

Dispatcher::Dispatcher(CommandServices services, const CommandTable& table)
    : services_(std::move(services)), table_(table) {}

bool Dispatcher::invoke(BridgeCall call, ResponderPtr responder) {
  auto route = table_.find(call.name);
  if (!route) return false;
  if (route->spec->mode != ExecMode::task) {
    OnceResponder once(std::move(responder));
    run_call(*route, std::move(call), once, services_);
    return true;
  }
  // std::function needs a copyable closure; the call's state travels in a
  // shared block that only the task touches.
  struct Pending {
    Route route;
    BridgeCall call;
    OnceResponder once;
    CommandServices services;
  };
  auto pending = std::make_shared<Pending>(
      Pending{*route, std::move(call), OnceResponder(std::move(responder)), services_});
  services_.runtime().spawn([pending] {
    run_call(pending->route, std::move(pending->call), pending->once, pending->services);
  });
  return true;
}

}  // namespace stowra::app
