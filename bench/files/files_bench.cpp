// files_bench.cpp: a guarded file_save and a file_read of a 75 MiB workspace
// through the command dispatcher, the blocking pool and real files. Prints one
// JSON line: save75MiBMs, read75MiBMs (medians of 5 after a warm-up) and
// peakRssBytes: the resident size of the idle program plus the most one call
// needed (its request body and what the command added while it ran).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "common/json.h"
#include "common/runtime.h"
#include "common/state_registry.h"
#include "files/service.h"
#include "files/sha256.h"
#include "platform/headless/scripted_dialogs.h"
#include "support/bridge_doubles.h"

namespace {

using namespace stowra;

constexpr std::size_t kFileBytes = files::kWorkspaceFileLimit;  // 75 MiB

using bridge_doubles::NoEvents;
using bridge_doubles::PromiseResponder;

// A plain workspace envelope of exactly kFileBytes with many small records, as
// a large workspace has; `variant` changes the content.
std::string workspace_envelope(int variant) {
  std::string head = R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,)"
                     R"("encryption":null,"data":{"format":"vessora-workspace","variant":)" +
                     std::to_string(variant) + R"(,"rows":[)";
  std::string text = head;
  text.reserve(kFileBytes + 4 + 512);  // room for the frame header in front
  for (int i = 0; text.size() < kFileBytes - 256; ++i) {
    if (i) text += ',';
    text += R"({"id":"row-)" + std::to_string(i) +
            R"(","length":120.5,"width":80,"height":100,"massKg":250.25,"stackable":true})";
  }
  std::string tail = R"(],"pad":")";
  text += tail;
  text.append(kFileBytes - text.size() - 3, 'p');
  text += "\"}}";
  return text;
}

std::string with_frame_header(const std::string& header, std::string payload) {
  std::string prefix(4, '\0');
  auto n = static_cast<std::uint32_t>(header.size());
  for (int i = 0; i < 4; ++i) prefix[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  payload.insert(0, prefix + header);
  return payload;
}

std::uint64_t peak_rss_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// Resets the peak so that the next reading covers only what follows.
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Bench {
  platform::ScriptedDialogs dialogs;
  StateRegistry states;
  NoEvents events;
  files::FileService& service = states.emplace<files::FileService>(dialogs);
  app::Dispatcher dispatcher{CommandServices{states, events}};
  std::uint64_t peak = 0;

  // Runs one call; returns the milliseconds from hand-over to the reply.
  double call(const std::string& name, const char* content_type, std::string body, BridgeReply& out) {
    const std::uint64_t body_bytes = body.size();
    reset_peak_rss();
    const std::uint64_t before = peak_rss_bytes();
    std::promise<BridgeReply> promise;
    auto started = std::chrono::steady_clock::now();
    dispatcher.invoke({name, content_type, std::move(body), "main"}, std::make_unique<PromiseResponder>(promise));
    out = promise.get_future().get();
    auto ended = std::chrono::steady_clock::now();
    // What the program needs for this call: the body the transport hands
    // over and everything the command added while it ran. The bench's own
    // inputs and kept replies are not the program's.
    peak = std::max(peak, body_bytes + (peak_rss_bytes() - before));
    return std::chrono::duration<double, std::milli>(ended - started).count();
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

[[noreturn]] void stop(const std::string& why) {
  std::fprintf(stderr, "files bench: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace

int main() {
  const std::uint64_t idle = peak_rss_bytes();
  auto dir = std::filesystem::temp_directory_path() / ("stowra-files-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto path = dir / "large.stowra";
  std::string current = workspace_envelope(0);
  { std::ofstream(path, std::ios::binary) << current; }

  Bench bench;
  bench.dialogs.answer_open(path);
  BridgeReply reply;
  bench.call("file_open", "application/json",
             R"({"input":{"purpose":"workspace","accept":[{"description":"","extensions":["stowra"]}],"maxBytes":78643200}})",
             reply);
  auto opened = Json::parse(reply.body);
  if (!opened["ok"].get<bool>()) stop("file_open failed: " + reply.body);
  const std::string ref = opened["value"]["ref"];

  std::vector<double> saves, reads;
  for (int round = 0; round < 6; ++round) {
    std::string digest = files::digest_hex(files::sha256(current));
    std::string next = workspace_envelope(round + 1);
    std::string next_digest = files::digest_hex(files::sha256(next));
    std::string header = R"({"target":{"kind":"existing","ref":")" + ref + R"(","expectedDigest":")" + digest +
                         R"("},"content":{"kind":"text","mediaType":"application/json"}})";
    std::string body = with_frame_header(header, std::move(next));
    current.clear();
    current.shrink_to_fit();
    double save_ms = bench.call("file_save", "application/octet-stream", std::move(body), reply);
    if (reply.body.find(R"("ok":true)") == std::string::npos) stop("file_save failed: " + reply.body);

    double read_ms = bench.call("file_read", "application/json",
                                R"({"input":{"ref":")" + ref + R"(","expectedDigest":")" + next_digest +
                                    R"(","maxBytes":78643200}})",
                                reply);
    if (reply.body.size() < kFileBytes || reply.body.find(R"("ok":true)") == std::string::npos)
      stop("file_read failed");
    current = reply.body.substr(reply.body.size() - kFileBytes);
    reply = {};
    if (round > 0) {  // the first round warms up
      saves.push_back(save_ms);
      reads.push_back(read_ms);
    }
  }
  std::filesystem::remove_all(dir);
  std::printf("{\"save75MiBMs\":%.1f,\"read75MiBMs\":%.1f,\"peakRssBytes\":%llu}\n", median(saves), median(reads),
              static_cast<unsigned long long>(idle + bench.peak));
  return 0;
}
