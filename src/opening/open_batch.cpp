// open_batch.cpp: see open_batch.h.
#include "opening/open_batch.h"

#include <string>
#include <vector>

#include "common/error_code.h"
#include "common/json.h"
#include "files/descriptor.h"
#include "files/file_kind.h"
#include "files/operations.h"

namespace stowra::opening {
namespace {
constexpr std::string_view kMainView = "main";

// The page names the file and the reason in one notice; it never sees the path itself, only the
// last component, made valid UTF-8.
Json refusal_payload(const std::string& path, const CommandError& error, OpenSource source) {
  Json refused = Json::object();
  refused["name"] = files::file_name_text(path).value_or("");
  refused["code"] = std::string(error_code_text(error.code));
  if (error.detail) {
    if (auto limit = error.detail->find("limitBytes"); limit != error.detail->end()) refused["limitBytes"] = limit->second;
  }
  Json payload = Json::object();
  payload["refused"] = std::move(refused);
  payload["source"] = std::string(open_source_text(source));
  return payload;
}
}  // namespace

void open_batch_blocking(files::FileService& service, EventEmitter& events, const OpenBatch& batch) {
  const std::vector<std::string> allowed{"stowra"};
  Json second_launch_files = Json::array();
  for (const auto& [path, source] : batch) {
    auto descriptor =
        files::open_path_handle(service, path, allowed, kMaxOpenedFileBytes, files::HandleClass::workspace);
    if (!descriptor) {
      if (auto text = write_compact(refusal_payload(path, descriptor.error(), source)))
        events.emit(kMainView, "desktop:file-opened", std::move(*text));
      continue;
    }
    Json described = files::descriptor_json(*descriptor);
    if (source == OpenSource::second_instance) second_launch_files.push_back(described);
    Json payload = Json::object();
    payload["descriptor"] = std::move(described);
    payload["source"] = std::string(open_source_text(source));
    if (auto text = write_compact(payload)) events.emit(kMainView, "desktop:file-opened", std::move(*text));
  }
  if (second_launch_files.empty()) return;
  Json payload = Json::object();
  payload["files"] = std::move(second_launch_files);
  if (auto text = write_compact(payload)) events.emit(kMainView, "desktop:second-instance", std::move(*text));
}

OpenQueue::Dispatch blocking_batch_opener(Runtime& runtime, files::FileService& service, EventEmitter& events) {
  return [&runtime, &service, &events](OpenBatch batch) {
    if (batch.empty()) return;
    runtime.spawn_blocking([&service, &events, batch = std::move(batch)] {
      open_batch_blocking(service, events, batch);
      return Unit{};
    });
  };
}

}  // namespace stowra::opening
