// ipc_frame.cpp: frame layout checks and the host's frame writer.
#include "ipc_frame/ipc_frame.h"

#include <stdexcept>

namespace stowra::ipc_frame {

std::optional<FrameParts> split_frame(std::string_view body) {
  if (body.size() < kLengthBytes) return std::nullopt;
  // Read as unsigned: a length with the high bit set is large, never negative.
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < kLengthBytes; ++i)
    n |= static_cast<std::uint32_t>(static_cast<unsigned char>(body[i])) << (8 * i);
  if (n > kMaxHeaderBytes) return std::nullopt;
  if (body.size() - kLengthBytes < n) return std::nullopt;
  return FrameParts{body.substr(kLengthBytes, n), body.substr(kLengthBytes + n)};
}

std::optional<Json> read_header_json(std::string_view header) {
  auto doc = read_strict_json(header);
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

CommandError json_body_refusal(JsonBodyAnswer answer) {
  if (answer == JsonBodyAnswer::framed_body_expected)
    return CommandError{ErrorCode::invalid_request, "framed body expected"};
  return CommandError{ErrorCode::invalid_request};
}

std::string write_frame(const Json& header, std::string_view payload) {
  auto text = write_compact(header);
  if (!text) throw std::logic_error("contract DTOs always serialise");
  auto n = static_cast<std::uint32_t>(text->size());
  std::string frame;
  frame.reserve(kLengthBytes + text->size() + payload.size());
  for (std::size_t i = 0; i < kLengthBytes; ++i) frame.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  frame += *text;
  frame += payload;
  return frame;
}

}  // namespace stowra::ipc_frame
