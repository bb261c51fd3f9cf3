// command.h: the shape every command handler has, and what it is given.
//
// Usage, in a module's commands.cpp:
//   Reply recovery_clear(Context& ctx, const Json& args) {
//     auto req = decode_input<RecoveryClearRequest>(ctx, args);  // strict; refusal on failure
//     if (!req) return req.error();
//     auto& store = ctx.state<RecoveryStore>();                  // refusal if never registered
//     auto done = ctx.blocking([&] { return store.clear(req->expected_revision); });
//     if (!done) return Reply::error({ErrorCode::internal});     // the closure threw
//     if (!*done) return Reply::error(to_command_error(done->error()));
//     ctx.emit("*", "desktop:vault-status", status_json);        // any thread
//     return Reply::unit();
//   }
//   const CommandEntry kRecoveryCommands[] = {{"recovery_clear", recovery_clear}, ...};
//   std::span<const CommandEntry> recovery_commands() { return kRecoveryCommands; }
// A framed command reads ctx.raw_body() through ipc_frame's read_frame; `args`
// is then null. A command without a request record ignores `args`.
#pragma once

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <type_traits>

#include "common/json.h"
#include "common/record.h"
#include "common/reply.h"
#include "common/result.h"
#include "common/runtime.h"
#include "common/state_registry.h"
#include "common/bridge.h"

namespace stowra {

// What every call shares: the managed states, the event emitter and the runtime
// (created on first use).
struct CommandServices {
  StateRegistry& states;
  EventEmitter& events;
  std::function<Runtime&()> runtime = [] { return std::ref(shared_runtime()); };
};

// Thrown by Context::state for a state that was never registered; the
// dispatcher answers the call with a refusal.
class StateNotRegistered : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Context {
 public:
  enum class BodyKind { json, frame };

  Context(std::string command, BodyKind kind, std::string raw_body,
          std::optional<JsonReadError> body_error, CommandServices& services)
      : command_(std::move(command)),
        kind_(kind),
        raw_body_(std::move(raw_body)),
        body_error_(std::move(body_error)),
        services_(services) {}

  const std::string& command() const { return command_; }
  bool body_is_frame() const { return kind_ == BodyKind::frame; }
  // The request body as it came (frame bytes for framed commands).
  const std::string& raw_body() const { return raw_body_; }
  std::string take_raw_body() { return std::move(raw_body_); }
  // Why a JSON body could not be read, when it could not.
  const std::optional<JsonReadError>& body_error() const { return body_error_; }

  template <class T>
  T& state() {
    if (T* s = services_.states.find<T>()) return *s;
    throw StateNotRegistered("state not managed");
  }
  template <class T>
  T* find_state() {
    return services_.states.find<T>();
  }

  // Emits an event with a compact JSON payload; target is a web view label
  // or "*" for every one. A payload that cannot be written is not sent.
  void emit(std::string_view target, std::string_view event, const Json& payload);
  EventEmitter& events() { return services_.events; }

  Runtime& runtime() { return services_.runtime(); }

  // Runs fn on the blocking pool and waits for it. JoinError: fn threw.
  template <class F>
  auto blocking(F&& fn) -> Result<std::invoke_result_t<F&>, JoinError> {
    auto& rt = runtime();
    return rt.spawn_blocking(std::forward<F>(fn)).join();
  }

 private:
  std::string command_;
  BodyKind kind_;
  std::string raw_body_;
  std::optional<JsonReadError> body_error_;
  CommandServices& services_;
};

// args: the parsed JSON body (an object holding `input`), or null.
using Handler = Reply (*)(Context& ctx, const Json& args);

struct CommandEntry {
  std::string_view name;
  Handler handler;
};

namespace command_detail {
Reply invalid_args(const Context& ctx, std::string_view message);
Reply missing_input(const Context& ctx);
}  // namespace command_detail

// Takes `input` from the body and decodes it strictly into T. Failures are
// bridge-level refusals naming the command and members, never quoting values.
template <class T>
Result<T, Reply> decode_input(const Context& ctx, const Json& args) {
  if (ctx.body_is_frame()) return fail(command_detail::invalid_args(ctx, "expected a JSON body"));
  if (ctx.body_error()) return fail(command_detail::invalid_args(ctx, ctx.body_error()->message));
  if (!args.is_object()) return fail(command_detail::missing_input(ctx));
  auto input = args.find("input");
  if (input == args.end()) return fail(command_detail::missing_input(ctx));
  auto decoded = decode_json<T>(*input);
  if (!decoded) return fail(command_detail::invalid_args(ctx, decoded.error().message));
  return std::move(*decoded);
}

}  // namespace stowra
