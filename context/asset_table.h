// asset_table.h: the embedded web assets, Brotli-compressed at build time and
// found by exact path through a generated perfect-hash map.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace stowra::context {

struct AssetEntry {
  std::string_view path;          // begins with "/"
  std::string_view content_type;  // chosen by extension at build time
  std::uint32_t offset = 0;       // of the compressed stream inside the blob
  std::uint32_t compressed_size = 0;
  std::uint32_t size = 0;  // decompressed
};

inline constexpr std::uint32_t kEmptySlot = 0xffffffffu;

// The generated table. `displacements` has one entry per bucket, `slots` maps
// a slot to an entry index or kEmptySlot.
struct GeneratedAssets {
  std::uint64_t seed = 0;
  std::span<const std::uint32_t> displacements;
  std::span<const std::uint32_t> slots;
  std::span<const AssetEntry> entries;
  std::string_view blob;
  // "'sha256-<base64>'" of every script module, in path order.
  std::span<const std::string_view> script_hashes;
};

// The table compiled into this executable.
const GeneratedAssets& embedded_assets();

// Exact, case-sensitive lookup; nullptr when the path is not in the table.
const AssetEntry* find_asset(const GeneratedAssets& table, std::string_view path);
// The decompressed bytes; nullopt when the stream is damaged or does not end
// exactly at its stored size.
std::optional<std::string> decompress_asset(const GeneratedAssets& table, const AssetEntry& entry);
// The table's structural soundness: every entry reachable at its own slot,
// every stream inside the blob, the entry page present. Returns the first fault.
std::optional<std::string> check_asset_table(const GeneratedAssets& table);

}  // namespace stowra::context
