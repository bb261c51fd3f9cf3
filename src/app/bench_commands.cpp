// bench_commands.cpp: the benchmark-only commands behind bench/bridge.
#include "app/bench_commands.h"

#if defined(STOWRA_BENCH_COMMANDS)
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#endif

namespace stowra::app {

#if defined(STOWRA_BENCH_COMMANDS)
namespace {

// Answers the request frame with itself: the page decodes it like any reply frame.
Reply bench_echo(Context& ctx, const Json&) {
  if (!ctx.body_is_frame()) return Reply::error({ErrorCode::invalid_request});
  return Reply::frame(ctx.take_raw_body());
}

// Holds a blocking-pool thread for `input` milliseconds.
Reply bench_block(Context& ctx, const Json& args) {
  auto ms = decode_input<std::uint32_t>(ctx, args);
  if (!ms) return ms.error();
  auto done = ctx.blocking([ms = *ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return Unit{};
  });
  return done ? Reply::unit() : Reply::error({ErrorCode::internal});
}

// The process's peak resident memory (VmHWM), in bytes.
Reply bench_stats(Context&, const Json&) {
  std::ifstream status("/proc/self/status");
  std::string line;
  std::uint64_t peak_kb = 0;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) peak_kb = std::stoull(line.substr(6));
  Json rec = Json::object();
  rec["peakRssBytes"] = peak_kb * 1024;
  return Reply::bare(rec);
}

constexpr CommandSpec kBenchSpecs[] = {
    {"bench_echo", ExecMode::task, BodyForm::frame, ReplyForm::frame},
    {"bench_block", ExecMode::task, BodyForm::json, ReplyForm::outcome},
    {"bench_stats", ExecMode::inline_call, BodyForm::json, ReplyForm::bare},
};
const Route kBenchRoutes[] = {
    {&kBenchSpecs[0], bench_echo},
    {&kBenchSpecs[1], bench_block},
    {&kBenchSpecs[2], bench_stats},
};
const std::string_view kBenchNames[] = {"bench_echo", "bench_block", "bench_stats"};

}  // namespace

std::span<const Route> bench_routes() { return kBenchRoutes; }
std::span<const std::string_view> bench_command_names() { return kBenchNames; }
#else
std::span<const Route> bench_routes() { return {}; }
std::span<const std::string_view> bench_command_names() { return {}; }
#endif

}  // namespace stowra::app
