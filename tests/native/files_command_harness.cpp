// files_command_harness.cpp: the calls go through the command dispatcher.
#include "files_command_harness.h"

#include <future>

#include "app/command_table.h"
#include "app/dispatcher.h"
#include "common/command.h"
#include "common/reply.h"
#include "common/runtime.h"
#include "common/state_registry.h"
#include "support/bridge_doubles.h"

namespace stowra::files::testing {
namespace {

using bridge_doubles::NoEvents;
using bridge_doubles::PromiseResponder;

}  // namespace

struct CommandHarness::Parts {
  explicit Parts(platform::Dialogs& dialogs) : service(states.emplace<FileService>(dialogs)) {}
  StateRegistry states;
  NoEvents events;
  Runtime runtime{RuntimeOptions{2, 32}};
  FileService& service;
  // The release table: the file commands are reached under their real names.
  app::Dispatcher dispatcher{CommandServices{states, events, [this]() -> Runtime& { return runtime; }}};
};

std::string encode_frame(std::string_view header, std::string_view payload) {
  std::string frame(4, '\0');
  auto n = static_cast<std::uint32_t>(header.size());
  for (int i = 0; i < 4; ++i) frame[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  frame += header;
  frame += payload;
  return frame;
}

CommandHarness::CommandHarness() : parts_(std::make_unique<Parts>(dialogs)) {}
CommandHarness::~CommandHarness() = default;

FileService& CommandHarness::service() { return parts_->service; }

CallReply CommandHarness::call_json(const std::string& name, const std::string& body) {
  return call(name, kJsonContentType, body);
}
CallReply CommandHarness::call_frame(const std::string& name, const std::string& header, std::string_view payload) {
  return call(name, kFrameContentType, encode_frame(header, payload));
}
CallReply CommandHarness::call_raw(const std::string& name, std::string body) {
  return call(name, kFrameContentType, std::move(body));
}

CallReply CommandHarness::call(const std::string& name, const std::string& content_type, std::string body) {
  std::promise<BridgeReply> promise;
  auto future = promise.get_future();
  BridgeCall bridge_call{name, content_type, std::move(body), "main"};
  if (!parts_->dispatcher.invoke(std::move(bridge_call), std::make_unique<PromiseResponder>(promise)))
    throw std::logic_error("unknown command " + name);
  BridgeReply wire = future.get();

  CallReply reply;
  reply.status = wire.status;
  if (wire.content_type == kFrameContentType) {
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(wire.body[static_cast<std::size_t>(i)])) << (8 * i);
    std::string header = wire.body.substr(4, n);
    reply.frame_header = Json::parse(header);
    reply.frame_payload = wire.body.substr(4 + n);
    reply.text = header;
  } else {
    reply.text = wire.body;
    if (wire.status == 200) reply.json = Json::parse(wire.body);
  }
  return reply;
}

}  // namespace stowra::files::testing
