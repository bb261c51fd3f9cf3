// libFuzzer target for the host's frame reader: any byte string is either
// refused as invalid_request or split into a header record and its payload,
// and an accepted frame written again reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/command.h"
#include "ipc_frame/ipc_frame.h"
#include "support/bridge_doubles.h"

namespace {

using namespace stowra;

struct ContentHead {
  std::string kind;
  std::string media_type;
  static constexpr auto fields() {
    return std::tuple{field("kind", &ContentHead::kind), field("mediaType", &ContentHead::media_type)};
  }
};
struct SaveHead {
  std::string target;
  ContentHead content;
  std::optional<std::uint64_t> expected_revision;
  static constexpr auto fields() {
    return std::tuple{field("target", &SaveHead::target), field("content", &SaveHead::content),
                      field("expectedRevision", &SaveHead::expected_revision)};
  }
};

using bridge_doubles::NoEvents;
void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static StateRegistry states;
  static NoEvents events;
  static CommandServices services{states, events};
  std::string body(reinterpret_cast<const char*>(data), size);

  auto parts = ipc_frame::split_frame(body);
  if (parts) {
    check(parts->header.size() <= ipc_frame::kMaxHeaderBytes);
    check(4 + parts->header.size() + parts->payload.size() == body.size());
    if (auto header = ipc_frame::read_header_json(parts->header)) {
      std::string written = ipc_frame::write_frame(*header, parts->payload);
      auto again = ipc_frame::split_frame(written);
      check(again && again->payload == parts->payload);
      check(ipc_frame::read_header_json(again->header) == header);
    }
  }

  Context ctx("file_save", Context::BodyKind::frame, body, std::nullopt, services);
  auto frame = ipc_frame::read_frame<SaveHead>(ctx, ipc_frame::JsonBodyAnswer::framed_body_expected);
  if (!frame) {
    check(frame.error() == CommandError{ErrorCode::invalid_request});
  } else {
    check(parts.has_value());
    check(frame->payload == parts->payload);
  }
  return 0;
}
