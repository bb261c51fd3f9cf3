// ipc_frame.h: the binary frame large byte strings travel in: a 4-byte
// little-endian header length N (at most 65,536), N bytes of JSON header,
// then the payload bytes, never converted to text.
//
// Usage in a framed command:
//   auto frame = read_frame<SaveFileHead>(ctx, JsonBodyAnswer::framed_body_expected);
//   if (!frame) return Reply::error(frame.error());   // invalid_request
//   use(frame->head, frame->payload);
// and in a command that answers with a frame:
//   return Reply::frame(write_frame(header_json, bytes));
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/command.h"
#include "common/command_outcome.h"
#include "common/json.h"
#include "common/record.h"
#include "common/result.h"

namespace stowra::ipc_frame {

inline constexpr std::size_t kMaxHeaderBytes = 0x10000;
inline constexpr std::size_t kLengthBytes = 4;

// The two pieces of a frame whose layout is sound; views into the body.
struct FrameParts {
  std::string_view header;
  std::string_view payload;
};

// Layout checks only: at least 4 bytes, N at most 65,536, at least 4 + N bytes.
std::optional<FrameParts> split_frame(std::string_view body);

// The header text decoded as a JSON value (strict: one value, white space
// around it allowed, nothing else), or nullopt.
std::optional<Json> read_header_json(std::string_view header);

template <class Head>
struct Frame {
  Head head;
  std::string payload;
};

// How a framed command answers a JSON body: file_save and file_export say
// "framed body expected", recovery_commit gives no message.
enum class JsonBodyAnswer { framed_body_expected, no_message };

CommandError json_body_refusal(JsonBodyAnswer answer);

// Reads a request frame: the header strictly into Head (object or array form),
// the payload moved into the frame's own buffer. Every failure is
// invalid_request without a message or detail; the decoder's message is not passed on.
template <class Head>
Result<Frame<Head>, CommandError> read_frame(Context& ctx, JsonBodyAnswer answer) {
  if (!ctx.body_is_frame()) return fail(json_body_refusal(answer));
  auto parts = split_frame(ctx.raw_body());
  if (!parts) return fail(CommandError{ErrorCode::invalid_request});
  auto header = read_header_json(parts->header);
  if (!header) return fail(CommandError{ErrorCode::invalid_request});
  auto head = decode_json<Head>(*header);
  if (!head) return fail(CommandError{ErrorCode::invalid_request});
  std::size_t payload_offset = kLengthBytes + parts->header.size();
  std::string payload = ctx.take_raw_body();
  payload.erase(0, payload_offset);  // in place: a 75 MiB payload is not copied twice
  return Frame<Head>{std::move(*head), std::move(payload)};
}

// Builds a reply frame. The header records are the host's own and always
// serialise; a failure is a programming error and throws std::logic_error.
std::string write_frame(const Json& header, std::string_view payload);

}  // namespace stowra::ipc_frame
