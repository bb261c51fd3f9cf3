// command_table.cpp: name matching and the binding of names to module handlers.
#include "app/command_table.h"

#include <algorithm>

#include "cloud/ai_commands.h"
#include "cloud/cloud_commands.h"
#include "files/commands.h"
#include "host/close_commands.h"
#include "host/commands.h"
#include "menu/commands.h"
#include "recovery/commands.h"
#include "security/commands.h"
#include "update/commands.h"
#include "vault/vault_commands.h"

namespace stowra::app {
namespace {

// Names grouped by byte length, so a lookup is one index on the length and a
// few byte comparisons (at most eight, for the 13-character names).
constexpr std::size_t kMaxNameLength = 24;
constexpr std::size_t kMaxPerLength = 8;

struct LengthBuckets {
  std::array<std::array<std::uint8_t, kMaxPerLength>, kMaxNameLength + 1> index{};
  std::array<std::uint8_t, kMaxNameLength + 1> count{};
};

constexpr LengthBuckets make_buckets() {
  LengthBuckets b{};
  for (std::size_t i = 0; i < kCommandSpecs.size(); ++i) {
    auto len = kCommandSpecs[i].name.size();
    b.index[len][b.count[len]++] = static_cast<std::uint8_t>(i);
  }
  return b;
}

constexpr bool fits_buckets() {
  std::array<std::size_t, kMaxNameLength + 1> count{};
  for (const auto& spec : kCommandSpecs) {
    if (spec.name.size() > kMaxNameLength) return false;
    if (++count[spec.name.size()] > kMaxPerLength) return false;
  }
  return true;
}
static_assert(fits_buckets());
constexpr LengthBuckets kBuckets = make_buckets();

// Every module's table of handlers.
const std::span<const CommandEntry> kModuleTables[] = {
    host::host_commands(),
    files::file_commands(),
    vault::vault_commands(),
    security::secret_commands(),
    cloud::ai_commands(),
    cloud::cloud_commands(),
    recovery::recovery_commands(),
    host::close_commands(),
    update::update_commands(),
    menu::menu_commands(),
};

std::size_t spec_index(const CommandSpec* spec) { return static_cast<std::size_t>(spec - kCommandSpecs.data()); }

}  // namespace

const CommandSpec* find_command(std::string_view name) {
  if (name.size() > kMaxNameLength) return nullptr;
  auto len = name.size();
  for (std::size_t k = 0; k < kBuckets.count[len]; ++k) {
    const auto& spec = kCommandSpecs[kBuckets.index[len][k]];
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// Every module has landed: nothing answers "unsupported" any more.
std::span<const std::string_view> unsupported_commands() { return {}; }
std::span<const std::span<const CommandEntry>> module_tables() { return kModuleTables; }

Reply unsupported_command(Context&, const Json&) { return Reply::error({ErrorCode::unsupported}); }

CommandTable::CommandTable(std::span<const std::span<const CommandEntry>> modules, std::span<const Route> extra)
    : extra_(extra) {
  handlers_.fill(&unsupported_command);
  for (auto table : modules) {
    for (const auto& entry : table) {
      // A module entry for a name outside the 35 is ignored: the release
      // table offers exactly these names.
      if (const auto* spec = find_command(entry.name)) handlers_[spec_index(spec)] = entry.handler;
    }
  }
}

const CommandTable& CommandTable::release() {
  static const CommandTable table(kModuleTables);
  return table;
}

std::optional<Route> CommandTable::find(std::string_view name) const {
  if (const auto* spec = find_command(name)) return Route{spec, handlers_[spec_index(spec)]};
  for (const auto& route : extra_)
    if (route.spec->name == name) return route;
  return std::nullopt;
}

}  // namespace stowra::app
