// recovery_bench.cpp: recovery_commit of 1, 10 and 50 MiB envelopes through
// the dispatcher, against one plain write and fsync of the same 50 MiB in the
// same run. Prints one JSON line; medians of 5 runs after a warm-up.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "common/reply.h"
#include "common/runtime.h"
#include "common/state_registry.h"
#include "recovery/store.h"
#include "support/bridge_doubles.h"

namespace {

using namespace stowra;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr std::size_t kMiB = 1024 * 1024;

using bridge_doubles::NoEvents;
using bridge_doubles::PromiseResponder;

// A plain workspace envelope of exactly `bytes` bytes.
std::string envelope_of(std::size_t bytes) {
  std::string head = R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,)"
                     R"("encryption":null,"data":{"filler":")";
  std::string tail = R"("}})";
  std::string filler(bytes - head.size() - tail.size(), 'x');
  for (std::size_t i = 0; i < filler.size(); i += 97) filler[i] = static_cast<char>('a' + i % 26);
  return head + filler + tail;
}

std::string frame_of(const std::string& header, const std::string& payload) {
  std::string frame(4, '\0');
  auto n = static_cast<std::uint32_t>(header.size());
  for (int i = 0; i < 4; ++i) frame[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return frame + header + payload;
}

double median(std::vector<double> xs) {
  std::sort(xs.begin(), xs.end());
  return xs.size() % 2 ? xs[xs.size() / 2] : (xs[xs.size() / 2 - 1] + xs[xs.size() / 2]) / 2;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double commit_median(const std::filesystem::path& dir, std::size_t bytes) {
  StateRegistry states;
  states.emplace<recovery::RecoveryStore>(dir);
  NoEvents events;
  Runtime runtime{RuntimeOptions{2, 8}};
  app::Dispatcher dispatcher{CommandServices{states, events, [&]() -> Runtime& { return runtime; }}};
  const std::string envelope = envelope_of(bytes);
  std::vector<double> times;
  for (int run = 0; run <= kRuns; ++run) {
    std::string header = R"({"record":{"fileName":"Bench.stowra","savedAt":"2025-03-01T10:00:00.000Z"})";
    if (run > 0) header += R"(,"expectedRevision":)" + std::to_string(run);
    header += "}";
    std::string body = frame_of(header, envelope);  // the page builds the frame before it calls
    std::promise<BridgeReply> promise;
    auto future = promise.get_future();
    auto start = Clock::now();
    dispatcher.invoke({"recovery_commit", kFrameContentType, std::move(body), "main"},
                      std::make_unique<PromiseResponder>(promise));
    BridgeReply reply = future.get();
    double elapsed = ms_since(start);
    if (reply.body != R"({"ok":true,"value":{"revision":)" + std::to_string(run + 1) + "}}")
      throw std::runtime_error("commit failed: " + reply.body);
    if (run > 0) times.push_back(elapsed);  // the first run warms up
  }
  return median(times);
}

double plain_write_median(const std::filesystem::path& dir, std::size_t bytes) {
  const std::string content = envelope_of(bytes);
  std::vector<double> times;
  for (int run = 0; run <= kRuns; ++run) {
    auto path = dir / ("plain-" + std::to_string(run));
    auto start = Clock::now();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create the plain file");
    std::string_view rest = content;
    while (!rest.empty()) {
      ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n <= 0) throw std::runtime_error("plain write failed");
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fsync(fd) != 0) throw std::runtime_error("plain fsync failed");
    ::close(fd);
    double elapsed = ms_since(start);
    if (run > 0) times.push_back(elapsed);
  }
  return median(times);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: recovery_bench WORK_DIR\n");
    return 2;
  }
  const std::filesystem::path work = argv[1];
  try {
    std::filesystem::create_directories(work / "plain");
    double commit1 = commit_median(work / "store-1", 1 * kMiB);
    double commit10 = commit_median(work / "store-10", 10 * kMiB);
    double commit50 = commit_median(work / "store-50", 50 * kMiB);
    double plain50 = plain_write_median(work / "plain", 50 * kMiB);
    auto round3 = [](double x) { return static_cast<double>(static_cast<long long>(x * 1000 + 0.5)) / 1000; };
    std::printf("{\"commit1MBMs\":%g,\"commit10MBMs\":%g,\"commit50MBMs\":%g,\"plainWrite50MBMs\":%g}\n",
                round3(commit1), round3(commit10), round3(commit50), round3(plain50));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "recovery bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
