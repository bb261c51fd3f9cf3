// open_batch.cpp: see open_batch.h.
#include "opening/open_batch.h"

#include <string>
#include <vector>

#include "common/json.h"
#include "files/descriptor.h"
#include "files/operations.h"

namespace stowra::opening {
namespace {
constexpr std::string_view kMainView = "main";
}  // namespace

void open_batch_blocking(files::FileService& service, EventEmitter& events, const OpenBatch& batch) {
  const std::vector<std::string> allowed{"stowra"};
  Json second_launch_files = Json::array();
  for (const auto& [path, source] : batch) {
    auto descriptor =
        files::open_path_handle(service, path, allowed, kMaxOpenedFileBytes, files::HandleClass::workspace);
    if (!descriptor) continue;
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
