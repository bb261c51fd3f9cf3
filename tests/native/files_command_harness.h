// files_command_harness.h: calls the file commands the way the page does and
// decodes the replies, with scripted dialogs and a real blocking pool.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "files/service.h"
#include "platform/headless/scripted_dialogs.h"

namespace stowra::files::testing {

struct CallReply {
  int status = 0;
  std::string text;  // the body as text (a JSON reply or a refusal)
  Json json;         // the parsed JSON reply, when there is one
  std::optional<Json> frame_header;
  std::string frame_payload;
};

// Builds a request frame as the page's encoder does.
std::string encode_frame(std::string_view header, std::string_view payload);

class CommandHarness {
 public:
  CommandHarness();
  ~CommandHarness();

  platform::ScriptedDialogs dialogs;
  FileService& service();

  CallReply call_json(const std::string& name, const std::string& body);
  CallReply call_frame(const std::string& name, const std::string& header, std::string_view payload);
  CallReply call_raw(const std::string& name, std::string body);

 private:
  struct Parts;
  CallReply call(const std::string& name, const std::string& content_type, std::string body);
  std::unique_ptr<Parts> parts_;
};

}  // namespace stowra::files::testing
