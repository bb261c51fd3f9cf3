// bench_commands.h: commands that exist only in benchmark builds
// (STOWRA_BENCH_COMMANDS): a frame echo, a blocking-pool sleeper and the
// program's peak memory. The release table never holds them.
#pragma once

#include <span>
#include <string_view>

#include "app/command_table.h"

namespace stowra::app {

// Empty unless the build enables the benchmark commands.
std::span<const Route> bench_routes();
std::span<const std::string_view> bench_command_names();

}  // namespace stowra::app
