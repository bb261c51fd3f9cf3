// reply.cpp: the wire form of a command's reply.
#include "common/reply.h"

namespace stowra {
namespace {

BridgeReply text_refusal(int status, std::string message) {
  return BridgeReply{status, kTextContentType, std::move(message)};
}

BridgeReply json_reply(Result<std::string, SerializeError> text) {
  if (!text) return text_refusal(kInternalStatus, "reply could not be serialised");
  return BridgeReply{200, kJsonContentType, std::move(*text)};
}

}  // namespace

Reply Reply::from(Result<Json, CommandError> result) {
  if (result) return ok(std::move(*result));
  if (result.error().code == ErrorCode::aborted) return cancelled();
  return error(result.error());
}

BridgeReply Reply::to_bridge() && {
  switch (form_) {
    case Form::outcome: return json_reply(write_command_outcome(outcome_));
    case Form::outcome_text: {
      // In place: a value written with room to spare is not copied again.
      bytes_.insert(0, kOkTextHead);
      bytes_ += '}';
      return BridgeReply{200, kJsonContentType, std::move(bytes_)};
    }
    case Form::outcome_written: return BridgeReply{200, kJsonContentType, std::move(bytes_)};
    case Form::bare: return json_reply(write_compact(record_));
    case Form::frame: return BridgeReply{200, kFrameContentType, std::move(bytes_)};
    case Form::refusal: break;
  }
  return text_refusal(status_, std::move(bytes_));
}

}  // namespace stowra
