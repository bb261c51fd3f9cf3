// asset_table.cpp: run-time lookup and decompression of the embedded assets.
#include "context/asset_table.h"

#include <brotli/decode.h>

#include "context/asset_hash.h"
#include "context/content_types.h"

namespace stowra::context {

const AssetEntry* find_asset(const GeneratedAssets& table, std::string_view path) {
  if (table.displacements.empty() || table.slots.empty()) return nullptr;
  auto bucket = asset_bucket(path, table.seed, table.displacements.size());
  auto slot = asset_slot(path, table.seed, table.displacements[bucket], table.slots.size());
  auto index = table.slots[slot];
  if (index == kEmptySlot || index >= table.entries.size()) return nullptr;
  const AssetEntry& entry = table.entries[index];
  return entry.path == path ? &entry : nullptr;
}

std::optional<std::string> decompress_asset(const GeneratedAssets& table, const AssetEntry& entry) {
  if (std::uint64_t{entry.offset} + entry.compressed_size > table.blob.size()) return std::nullopt;
  std::string out(entry.size, '\0');
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  size_t available_in = entry.compressed_size;
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(table.blob.data() + entry.offset);
  size_t available_out = out.size();
  auto* next_out = reinterpret_cast<std::uint8_t*>(out.data());
  BrotliDecoderResult result =
      BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
  // A sound stream finishes with every input byte consumed and the output
  // buffer exactly filled; more output wanted means the stored size is wrong.
  bool sound = result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0 && available_out == 0;
  BrotliDecoderDestroyInstance(state);
  if (!sound) return std::nullopt;
  return out;
}

std::optional<std::string> check_asset_table(const GeneratedAssets& table) {
  if (table.entries.empty()) return "the asset table is empty";
  if (table.displacements.empty() || table.slots.size() < table.entries.size())
    return "the asset table's hash map is too small";
  std::size_t scripts = 0;
  for (const auto& entry : table.entries) {
    if (entry.path.empty() || entry.path.front() != '/') return "asset path without leading slash";
    if (std::uint64_t{entry.offset} + entry.compressed_size > table.blob.size())
      return "asset stream outside the blob: " + std::string(entry.path);
    if (find_asset(table, entry.path) != &entry) return "asset not at its slot: " + std::string(entry.path);
    if (is_script_path(entry.path)) ++scripts;
  }
  for (auto index : table.slots)
    if (index != kEmptySlot && index >= table.entries.size()) return "asset slot out of range";
  if (scripts != table.script_hashes.size()) return "script hash count differs from the script modules";
  for (auto hash : table.script_hashes)
    if (!hash.starts_with("'sha256-") || !hash.ends_with("'") || hash.size() != 53)
      return "malformed script hash";
  if (find_asset(table, "/index.html") == nullptr) return "the entry page is missing";
  return std::nullopt;
}

}  // namespace stowra::context
